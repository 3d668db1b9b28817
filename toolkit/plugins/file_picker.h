#pragma once
// Native open/save dialogs (GtkFileChooserNative: the XDG desktop portal
// where present, else GTK's own dialog). Main thread, GTK initialised.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"

namespace zevo::kit {

struct FileFilter {
  std::string name;                   // "Images"
  std::vector<std::string> patterns;  // "*.png"
};

struct FilePickerOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::string suggested_name;  // save dialogs
  std::optional<std::filesystem::path> folder;
};

enum class FilePickerMode { open, save, folder };

// The chosen path, or none when the user cancelled.
Task<std::optional<std::filesystem::path>> pick_file(FilePickerMode mode, FilePickerOptions options = {});

}  // namespace zevo::kit
