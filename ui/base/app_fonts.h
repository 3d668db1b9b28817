#pragma once
// Finds and registers the app's bundled fonts ("Onest" and the icon font)
// before the first frame. The folder is looked up from the directory of the
// UI library itself, never from the working directory. Main thread only,
// but for startAppFontsEarly and earlyAppFontDirectory.

#include <filesystem>
#include <optional>
#include <vector>

#include "toolkit/ui/text/text_layout.h"

namespace zevo::ui {

// Where an installed or built program keeps its fonts.
struct FontSearch {
  std::filesystem::path libraryDir;  // the directory of libzevo_ui.so
  // The build tree's binary directory and the source tree's font folder: the
  // source folder is used only by a library that sits in that binary
  // directory, so an installed copy never reads a stale source tree.
  std::filesystem::path buildBinDir;
  std::filesystem::path sourceFontDir;
};

// The folders to try, in order.
std::vector<std::filesystem::path> appFontCandidates(const FontSearch& search);
// The first candidate that holds at least one .ttf or .otf file.
std::optional<std::filesystem::path> findAppFontDirectory(const FontSearch& search);
// The search of this process: the library's own directory and the build
// tree it was built in.
FontSearch currentFontSearch();
// Finds and registers the fonts; the folder used, or none when no folder was
// found or fontconfig refused it (text then falls back to system fonts).
std::optional<std::filesystem::path> registerAppFonts(const FontSearch& search);
// For the thread that preloads the UI library, before the main thread's
// first text: finds the fonts, adds them for the whole process and starts
// loading the first frame's text styles, so that they load while the host
// goes on starting. Once; the main thread's start-up then takes up what it
// found (earlyAppFontDirectory) instead of looking again.
void startAppFontsEarly(const FontSearch& search);
// What startAppFontsEarly found: nothing when it has not run, an empty path
// when it found no fonts or fontconfig refused them.
std::optional<std::filesystem::path> earlyAppFontDirectory();
// The text styles the shell's first frame shapes (sidebar, top bar, home
// page, player bar, icons), for start-up to load while it waits on the core.
// A style missing here only costs its loading in that frame.
std::vector<kit::PreparedTextStyle> firstFrameTextStyles();

}  // namespace zevo::ui
