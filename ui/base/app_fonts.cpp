#include "ui/base/app_fonts.h"

#include <dlfcn.h>

#include <mutex>
#include <system_error>

#include "toolkit/ui/text/text_layout.h"

namespace zevo::ui {
namespace fs = std::filesystem;
namespace {

bool holdsFonts(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return false;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const auto ext = it->path().extension();
    if ((ext == ".ttf" || ext == ".otf") && it->is_regular_file(ec)) return true;
  }
  return false;
}

bool sameDirectory(const fs::path& a, const fs::path& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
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

namespace {

struct EarlyFonts {
  std::mutex mutex;
  std::optional<fs::path> dir;
};
EarlyFonts& earlyFonts() {
  static auto* early = new EarlyFonts();
  return *early;
}

}  // namespace

void startAppFontsEarly(const FontSearch& search) {
  fs::path found;
  if (auto dir = findAppFontDirectory(search); dir && kit::addProcessFontDirectory(dir->string()))
    found = *dir;
  {
    EarlyFonts& early = earlyFonts();
    std::lock_guard lock(early.mutex);
    if (early.dir) return;
    early.dir = found;
  }
  if (!found.empty()) kit::prepareTextStylesInBackground(firstFrameTextStyles());
}

std::optional<fs::path> earlyAppFontDirectory() {
  EarlyFonts& early = earlyFonts();
  std::lock_guard lock(early.mutex);
  return early.dir;
}

std::vector<kit::PreparedTextStyle> firstFrameTextStyles() {
  // In the order the first frame of the home page meets them: the thread that
  // loads them stops where the first text catches up with it, and every
  // style it has not reached is matched on the main thread, which waits for
  // fontconfig on a thread of Pango's each time.
  constexpr const char* kWords = "Главная Медиатека Ещё Aa 0123";
  constexpr const char* kIcons = "home search library_music person settings";
  std::vector<kit::PreparedTextStyle> out;
  auto text = [&](double size, int weight, const char* sample = nullptr) {
    out.push_back({kit::TextStyle{.size = size, .weight = weight}, sample ? sample : kWords});
  };
  // Icons as kit::icon shapes them: unfilled, filled for selected entries.
  auto icon = [&](double size, bool filled) {
    kit::TextStyle t{.family = kit::kIconFontFamily, .size = size, .weight = 400};
    t.variations = filled ? "FILL=1,wght=400" : "FILL=0,wght=400";
    out.push_back({t, kIcons});
  };
  icon(20, false);
  icon(22, false);
  icon(22, true);
  text(14, 700);
  // The search field's icon is drawn by its code point, without axes.
  out.push_back(
      {kit::TextStyle{.family = kit::kIconFontFamily, .size = 20, .weight = 400}, "\ue8b6"});
  text(14, 500);
  text(14, 400);
  icon(19, false);
  icon(25, false);
  text(17, 800);
  text(11, 700);
  text(13, 700);
  icon(18, false);
  text(15, 600);
  text(34, 800);
  text(20, 800);
  text(13.5, 700);
  icon(24, false);
  // The empty favourites hint shows a heart, which comes from the fallback.
  text(13.5, 400, "Жми ♥ в плеере Aa 0123");
  icon(42, false);
  text(13.8, 700);
  // Met after the first frame or in other states of it.
  text(11.8, 400);
  icon(28, true);
  return out;
}

}  // namespace zevo::ui
