#pragma once
// How the host configures the engine before it starts: the UI's entry
// arguments, the renderer and UI-thread switches, and where the UI comes from.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zevo::kit {

struct UiEntry;

// Where UI code runs relative to the GTK main thread, numbered as the
// embedding's policy values.
enum class UiThreadPolicy : int {
  kDefault = 0,
  kRunOnPlatformThread = 1,
  kRunOnSeparateThread = 2,
};

// The UI's entry point when it is linked in rather than loaded; returns 0 on
// success.
using UiEntryPoint = std::function<int(UiEntry& entry)>;

class EngineProject {
 public:
  // The newer renderer option. Our engine has one renderer (Cairo on the GTK
  // main thread); the flag is recorded and handed to the UI only.
  void set_enable_impeller(bool on) { enable_impeller_ = on; }
  bool enable_impeller() const { return enable_impeller_; }

  // Recorded and handed to the UI; the UI always runs on the GTK main thread
  // here, because its whole event loop is the GLib main context.
  void set_ui_thread_policy(UiThreadPolicy policy) { ui_thread_policy_ = policy; }
  UiThreadPolicy ui_thread_policy() const { return ui_thread_policy_; }

  void set_entry_arguments(std::vector<std::string> args) { entry_arguments_ = std::move(args); }
  const std::vector<std::string>& entry_arguments() const { return entry_arguments_; }

  // The UI library to open; empty means the default (default_ui_library_path).
  void set_ui_library_path(std::filesystem::path path) { ui_library_path_ = std::move(path); }
  const std::filesystem::path& ui_library_path() const { return ui_library_path_; }

  // Runs this entry point instead of opening a library (a UI linked into the
  // same program, e.g. a test UI).
  void set_entry_point(UiEntryPoint entry) { entry_point_ = std::move(entry); }
  const UiEntryPoint& entry_point() const { return entry_point_; }

  // Applies "ZEVO_ENABLE_IMPELLER" and "ZEVO_MERGE_UI_THREAD": anything but
  // exactly "1" (a missing variable included) turns the newer renderer off
  // and asks for a UI thread of its own. `getenv` is injectable for tests.
  void apply_environment_switches(
      const std::function<const char*(const char*)>& getenv = nullptr);

 private:
  bool enable_impeller_ = true;
  UiThreadPolicy ui_thread_policy_ = UiThreadPolicy::kDefault;
  std::vector<std::string> entry_arguments_;
  std::filesystem::path ui_library_path_;
  UiEntryPoint entry_point_;
};

}  // namespace zevo::kit
