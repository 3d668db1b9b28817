// The week poster's texts, the poster itself (832 px wide at 2×), and where
// and how it is saved: a new file in the downloads folder (else $TMPDIR), a
// taken name followed by the time, and a planted link never followed.
#include "ui/stats/week_card.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/stats/poster_files.h"
#include "ui/stats/tests/page_view.h"
#include "ui/stats/tests/stats_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

// Gives the tests a private home, config, data and temporary folder under one TempDir, so that
// saving a poster can't touch the real user's files. No downloads folder is set up until a test
// calls withDownloads().
class WeekCard : public StatsFixture {
 protected:
  // The guards point the variables at folders that don't exist yet; the body creates them. The
  // language is set to Russian because the expected texts below are compared word for word.
  WeekCard()
      : home_("HOME", (dir_.path() / "home").string()),
        config_("XDG_CONFIG_HOME", (dir_.path() / "home" / ".config").string()),
        data_("XDG_DATA_HOME", (dir_.path() / "data").string()),
        tmp_("TMPDIR", (dir_.path() / "tmp").string()) {
    for (const char* d : {"home/.config", "data", "tmp"}) fs::create_directories(dir_.path() / d);
    registerSourceTreeFonts();
    i18n::uiLanguage().set("ru");
  }
  fs::path downloads() { return dir_.path() / "home" / "Загрузки"; }
  void withDownloads() {
    fs::create_directories(downloads());
    // $HOME is written literally, in the form user-dirs.dirs uses, so the code under test has to
    // expand it. The folder also has to exist, hence the create_directories() before it.
    std::ofstream(dir_.path() / "home" / ".config" / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n";
  }
  void show(kit::ViewPtr view, kit::Size s) { page.show(std::move(view), s); }
  bool showsPrefix(const std::string& prefix) { return page.showsPrefix(prefix); }
  void tapText(const std::string& text) { page.tapText(text); }
  static WeekSummary summary() { return posterWeek(); }

  // Must be declared before the guards: members are initialized in declaration order, and the
  // guards' values are built from dir_.path().
  zevo::test::TempDir dir_;
  zevo::test::EnvGuard home_, config_, data_, tmp_;
  PageView page;
};

TEST_F(WeekCard, PosterTexts) {
  const std::int64_t mar3 = 1772496000000;   // 2026-03-03 00:00 UTC
  const std::int64_t mar30 = 1774828800000;  // 2026-03-30 00:00 UTC
  // The end is the week's last day, six days after the first: 3 + 6 gives the 9th. From 30 March
  // the same step crosses into April, so both months are named.
  EXPECT_EQ(formatPosterWeekRange(mar3, mar3 + 6 * kDayMs), "3–9 мар");
  EXPECT_EQ(formatPosterWeekRange(mar30, mar30 + 6 * kDayMs), "30 мар – 5 апр");
  struct Hours {
    double h;
    const char* whole;
    const char* unit;
  } hours[] = {{12.34, "12", ",3 ч"}, {10.25, "10", ",3 ч"}, {7.96, "8", ",0 ч"}, {0, "0", ",0 ч"}};
  // Rounding to tenths happens before the split. 7.96 becomes 8.0, which carries into the whole
  // part, and the exact half 10.25 goes up to 10.3.
  for (const auto& c : hours)
    EXPECT_EQ(weekHoursParts(c.h), std::make_pair(std::string(c.whole), std::string(c.unit)));
  WeekSummary s = summary();
  EXPECT_EQ(weekComparisonLine(s), "59 треков · на 1,5 ч больше, чем на прошлой");
  // Equal to the rounded total, so the difference prints as 0,0 and still takes the "больше"
  // wording.
  s.previousWeekHours = 5;
  EXPECT_EQ(weekComparisonLine(s), "59 треков · на 0,0 ч больше, чем на прошлой");
  // A previous week that was longer switches the wording to "меньше"; the amount itself is printed
  // without a minus sign.
  s.previousWeekHours = 6.25;
  EXPECT_EQ(weekComparisonLine(s), "59 треков · на 1,2 ч меньше, чем на прошлой");
  // With no hours last week there is nothing to compare with, so that half of the line is dropped.
  s.previousWeekHours = 0;
  EXPECT_EQ(weekComparisonLine(s), "59 треков");
  EXPECT_EQ(weekPosterStem(s), "zevo-week-2026-03-11");
  // The same inputs now give English month order and a decimal point, so the formatters read the
  // language at each call.
  i18n::uiLanguage().set("en");
  EXPECT_EQ(formatPosterWeekRange(mar3, mar3 + 6 * kDayMs), "Mar 3–9");
  EXPECT_EQ(formatPosterWeekRange(mar30, mar30 + 6 * kDayMs), "Mar 30 – Apr 5");
  EXPECT_EQ(weekHoursParts(12.34).second, ".3 h");
  i18n::uiLanguage().set("ru");
}

// A new file never replaces a name that is taken, a link planted there
// included; a replacing write puts its own file in place of the name (the
// link itself, not what it points at) and leaves nothing beside it.
TEST_F(WeekCard, PosterWritesNeverFollowALinkUnderTheName) {
  const fs::path folder = dir_.path() / "out";
  fs::create_directories(folder);
  const std::vector<std::uint8_t> bytes{'n', 'e', 'w'};
  // Reads one whitespace-delimited word, which is enough for the single-word contents used here. A
  // file that can't be opened gives an empty string.
  auto contents = [](const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    in >> s;
    return s;
  };
  // Lies outside the folder, so it shows whether a write went through the link and stays out of
  // the file count below.
  const fs::path victim = dir_.path() / "victim";
  std::ofstream(victim) << "keep";
  std::ofstream(folder / "taken.png") << "mine";
  fs::create_symlink(victim, folder / "linked.png");
  // A taken name is an ordinary outcome reported as nullopt, so the caller can try another name; a
  // missing folder throws instead, as checked further down.
  EXPECT_EQ(writePosterNew(folder, "taken.png", bytes), std::nullopt);
  EXPECT_EQ(writePosterNew(folder, "linked.png", bytes), std::nullopt);
  EXPECT_EQ(contents(folder / "taken.png"), "mine");
  EXPECT_EQ(writePosterNew(folder, "free.png", bytes), folder / "free.png");
  EXPECT_EQ(contents(folder / "free.png"), "new");

  EXPECT_EQ(writePosterReplacing(folder, "linked.png", bytes), folder / "linked.png");
  // The link check is needed beside the contents check: had the write gone through the link,
  // reading linked.png would also give "new".
  EXPECT_FALSE(fs::is_symlink(folder / "linked.png"));
  EXPECT_EQ(contents(folder / "linked.png"), "new");
  EXPECT_EQ(contents(victim), "keep");
  EXPECT_EQ(writePosterReplacing(folder, "taken.png", bytes), folder / "taken.png");
  EXPECT_EQ(contents(folder / "taken.png"), "new");
  // The three are taken.png, linked.png and free.png. A temporary file left by a replacing write
  // would raise the count.
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 3u) << "no staged file is left beside them";
  // In the shared temporary folder a poster is the user's alone.
  const fs::path tmp = writePosterReplacing(posterTempFolder(), "zevo-week.png", bytes);
  // The mask drops the set-id and sticky bits, leaving the nine permission bits to compare with
  // owner read and write (0600).
  EXPECT_EQ(fs::status(tmp).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(writePosterReplacing(dir_.path() / "missing", "x.png", bytes), std::exception);
  EXPECT_THROW(writePosterNew(dir_.path() / "missing", "x.png", bytes), std::exception);
  // Empty bytes are refused with an exception, so an empty file isn't reported as a saved poster.
  EXPECT_THROW(writePosterReplacing(folder, "x.png", {}), std::exception);
}

// The fallback order is the configured downloads folder, then $TMPDIR, then /tmp. The same process
// gets a different answer after withDownloads(), so the folder must be looked up anew and not
// remembered from the first call.
TEST_F(WeekCard, PostersGoToDownloadsElseToTheTemporaryFolder) {
  EXPECT_EQ(posterFolder(), dir_.path() / "tmp");
  {
    // An unset and an empty TMPDIR must both mean /tmp; taking the empty value as it is would give
    // a relative path.
    zevo::test::EnvGuard unset("TMPDIR", std::nullopt);
    EXPECT_EQ(posterTempFolder(), "/tmp");
    zevo::test::EnvGuard empty("TMPDIR", std::string());
    EXPECT_EQ(posterTempFolder(), "/tmp");
  }
  withDownloads();
  EXPECT_EQ(posterFolder(), downloads());
}

// Saving twice on the same day makes two files, the second named with the
// time in milliseconds after the date; the notice names the path and its
// "Копировать" copies it.
TEST_F(WeekCard, ThePosterIn832PixelsAndASecondSaveOnTheDayCarriesTheTime) {
  // Has to come before the save, or the poster would go to the temporary folder.
  withDownloads();
  show(std::make_shared<WeekShareSheet>(summary()), {1280, 900});
  EXPECT_TRUE(showsPrefix("ТВОЯ НЕДЕЛЯ · 5–11 мар"));
  EXPECT_TRUE(showsPrefix("59 треков · на 1,5 ч больше"));
  tapText("Сохранить PNG");
  const fs::path first = downloads() / "zevo-week-2026-03-11.png";
  EXPECT_TRUE(showsPrefix("Сохранено: " + first.string()));
  // Read between the two saves, this is the lower bound for the time in the second name. It comes
  // from the system clock because the suffix does too, while the date in the name comes from the
  // summary.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  tapText("Сохранить PNG");
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(downloads())) files.push_back(e.path());
  // Directory order is unspecified. After sorting, the second save comes first, because '-' sorts
  // before '.' where the two names part.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u);
  const std::string second = files[0].filename().string();
  ASSERT_TRUE(second.starts_with("zevo-week-2026-03-11-") && second.ends_with(".png")) << second;
  // "zevo-week-2026-03-11-" is 21 characters and ".png" is 4, so size - 25 characters are left for
  // the milliseconds.
  const long long ms = std::stoll(second.substr(21, second.size() - 25));
  EXPECT_GE(ms, before);
  EXPECT_LE(ms, before + 60000);
  EXPECT_EQ(files[1], first);
  EXPECT_TRUE(fs::is_empty(dir_.path() / "tmp")) << "a save puts nothing in $TMPDIR";
  // Cairo returns an error surface and not null when the file can't be read, so the status is
  // checked before the width is.
  kit::CairoSurface png(cairo_image_surface_create_from_png(first.c_str()));
  ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png.get()), 832);
  EXPECT_TRUE(zevo::test::matches_golden(
      png.get(), fs::path(ZEVO_SOURCE_DIR) / "ui/stats/tests/golden/week_poster_ru.png",
      dir_.path(), {24, 600, {}}));
  EXPECT_TRUE(showsPrefix("Сохранено: " + files[0].string()));
  tapText("Копировать");
  // Filled through the callback and compared right after the request, so this relies on the
  // clipboard answering before requestText() returns.
  std::optional<std::string> copied;
  kit::focusManagerOf(*page.root.rootElement()).clipboard().requestText([&](auto t) {
    copied = t;
  });
  EXPECT_EQ(copied, files[0].string());
}

// Without a downloads folder the poster is saved in $TMPDIR and the notice
// names that path.
TEST_F(WeekCard, WithoutDownloadsTheSaveGoesToTheTemporaryFolder) {
  show(std::make_shared<WeekShareSheet>(summary()), {1280, 900});
  tapText("Сохранить PNG");
  const fs::path saved = dir_.path() / "tmp" / "zevo-week-2026-03-11.png";
  EXPECT_TRUE(fs::is_regular_file(saved));
  EXPECT_TRUE(showsPrefix("Сохранено: " + saved.string()));
}

TEST_F(WeekCard, AnEmptyWeekHasNothingToSave) {
  WeekSummary s = summary();
  // The play count alone makes the week empty here; the other figures stay those of the full
  // poster week.
  s.plays = 0;
  show(std::make_shared<WeekShareSheet>(s), {1280, 900});
  EXPECT_TRUE(showsPrefix("Пока мало прослушиваний — загляни через пару дней"));
  // The save button must be absent, not merely idle, when the sheet shows the empty text.
  EXPECT_FALSE(showsPrefix("Сохранить PNG"));
}

}  // namespace
}  // namespace zevo::ui::testing
