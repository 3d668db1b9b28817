/*
 * Finds the directory with the app's fonts and registers it with the toolkit. The search starts
 * from the place this library was loaded from, turns it into an ordered list of candidates and
 * takes the first that holds a font file. When nothing is found, or registration fails, the caller
 * gets an empty result.
 */
#include "ui/app/app_fonts.h"

#include <dlfcn.h>

#include <system_error>

#include "toolkit/ui/text/text_layout.h"

namespace zevo::ui {
namespace fs = std::filesystem;
namespace {

bool holdsFonts(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  // A directory that cannot be read ends the loop and counts as one without fonts.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto ext = it->path().extension();
    if ((ext == ".ttf" || ext == ".otf") && it->is_regular_file(ec)) return true;
  }
  return false;
}

bool sameDirectory(const fs::path& a, const fs::path& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  // Comparing by file identity fails when a path does not exist; the spelling then decides, so
  // "/a/b/../c" still matches "/a/c".
  if (fs::equivalent(a, b, ec)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::vector<fs::path> appFontCandidates(const FontSearch& search) {
  std::vector<fs::path> out;
  if (!search.libraryDir.empty()) {
    out.push_back(search.libraryDir / "data" / "zevo_assets" / "fonts");
    out.push_back(search.libraryDir / "zevo_assets" / "fonts");
  }
  // The source tree's fonts count only when the library runs from the build's own output
  // directory.
  if (!search.sourceFontDir.empty() && sameDirectory(search.libraryDir, search.buildBinDir)) {
    out.push_back(search.sourceFontDir);
  }
  return out;
}

std::optional<fs::path> findAppFontDirectory(const FontSearch& search) {
  for (const auto& dir : appFontCandidates(search)) {
    if (holdsFonts(dir)) return dir;
  }
  return std::nullopt;
}

FontSearch currentFontSearch() {
  FontSearch s;
  Dl_info info{};
  // Any function of this library names the file it was loaded from.
  if (dladdr(reinterpret_cast<const void*>(&currentFontSearch), &info) && info.dli_fname) {
    std::error_code ec;
    fs::path lib = fs::canonical(info.dli_fname, ec);
    if (ec) lib = info.dli_fname;
    // A relative path leaves libraryDir empty, and then there are no candidates.
    if (lib.is_absolute()) s.libraryDir = lib.parent_path();
  }
#ifdef ZEVO_BUILD_BIN_DIR
  s.buildBinDir = ZEVO_BUILD_BIN_DIR;
#endif
#ifdef ZEVO_BUILD_FONT_DIR
  s.sourceFontDir = ZEVO_BUILD_FONT_DIR;
#endif
  return s;
}

std::optional<fs::path> registerAppFonts(const FontSearch& search) {
  auto dir = findAppFontDirectory(search);
  if (!dir || !kit::registerFontDirectory(dir->string())) return std::nullopt;
  return dir;
}

}  // namespace zevo::ui
