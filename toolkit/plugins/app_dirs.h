#pragma once
// Where the program keeps its files, by the XDG base directory rules.

#include <filesystem>
#include <optional>
#include <string>

namespace zevo::kit {

inline constexpr const char* kAppId = "com.quorvan.zevo_music";

struct AppDirs {
  // $XDG_DATA_HOME/<app id>: the database and the application support files.
  static std::filesystem::path data();
  static std::filesystem::path support() { return data(); }
  // $XDG_CONFIG_HOME/<app id>.
  static std::filesystem::path config();
  // $XDG_CACHE_HOME/<app id>.
  static std::filesystem::path cache();
  // A private 0700 folder for this program's caches: created when missing.
  // Throws PluginError when it cannot be made.
  static std::filesystem::path ensure_private(const std::filesystem::path& dir);
  // Creates the folders of `dir` that are missing, each 0700 (the XDG rule),
  // so the app's own folder is never left open to others by the first
  // sub-folder made in it. Folders already there keep their mode.
  static void create_private_dirs(const std::filesystem::path& dir);

  // What xdg-user-dir answers (it gives $HOME for a folder not set up);
  // none when it cannot run or answers no absolute path.
  static std::optional<std::filesystem::path> downloads();
  static std::optional<std::filesystem::path> documents();
  // The user-visible music folder: $HOME/Music, or none without HOME.
  static std::optional<std::filesystem::path> music();

  // Runs xdg-user-dir with one folder name (DOWNLOAD, DOCUMENTS, MUSIC).
  static std::optional<std::filesystem::path> xdg_user_dir(const std::string& name);
};

}  // namespace zevo::kit
