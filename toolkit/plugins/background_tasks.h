#pragma once
// The background-task scheduler's Linux layer: systemd user units. The
// program schedules no background task on Linux, so this holds only the
// programs and folders such tasks would use; scheduling answers Unavailable.

#include <filesystem>
#include <string>

namespace zevo::kit {

struct BackgroundTaskScheduler {
  std::string systemctl = "systemctl";
  std::string systemd_run = "systemd-run";
  std::filesystem::path executable;  // the running program (/proc/self/exe)
  std::filesystem::path unit_dir;    // $XDG_CONFIG_HOME or $HOME/.config, then /systemd/user
  std::filesystem::path payload_dir; // $XDG_DATA_HOME or $HOME/.local/share, then /<interface>/payloads

  // From the environment now; without HOME the working directory stands in.
  static BackgroundTaskScheduler from_environment();

  static bool available() { return false; }
  // Throws Unavailable: nothing is scheduled on this platform.
  void register_task(const std::string& name) const;
};

}  // namespace zevo::kit
