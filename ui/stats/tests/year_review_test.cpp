// The year in review: its texts, the page opened through openYearReview
// (the stories, their timing and controls, the empty state, the preview
// pill), the year poster at 2.5× and its saving, and the goldens of the
// seven stories, the empty state and the library's banner.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "toolkit/async/completer.h"
#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/stats/poster_files.h"
#include "ui/stats/tests/page_view.h"
#include "ui/stats/tests/stats_fixture.h"
#include "ui/stats/year_banner.h"
#include "ui/stats/year_card.h"
#include "ui/stats/year_review_page.h"
#include "ui/stats/year_texts.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

// A recap with every story filled. Tests lean on its numbers: 320 of 1234 plays is the 26% shown
// for the top artist, and topMonth counts from zero, so 11 is December.
YearRecap fullRecap() {
  YearRecap r;
  r.displayName = "Лиза";
  r.plays = 1234;
  r.hours = 86.4;
  r.yearTopArtists = {{"Dawn Patrol", 320}, {"Кино", 210},       {"Signal Fires", 96},
                      {"Nora", 40},         {"Tiny Lights", 12}, {"Sixth", 3}};
  // Tracks get ids "1" to "5", alternate between two artists and fall from 40 plays to 16 in steps
  // of six. "Signal" lands at index 2, which the tap test relies on.
  for (int i = 0; i < 5; ++i) {
    core::Track t = track(std::to_string(i + 1), i % 2 ? "Кино" : "Dawn Patrol");
    t.title = std::vector<std::string>{"Night Drive", "Группа крови", "Signal", "Ocean", "Дом"}[i];
    r.topTracks.emplace_back(t, 40 - i * 6);
  }
  r.dayPartShares = std::array<double, 4>{0.12, 0.18, 0.3, 0.4};
  r.dominantDayPart = 3;
  r.favouritesCount = 87;
  r.playlistsCount = 6;
  r.followedArtistsCount = 14;
  r.activeDays = 212;
  r.longestStreak = 19;
  r.topMonth = 11;
  r.archetype = archetypeById("curator");
  return r;
}

// Opens the page with every dependency replaced by a lambda that records into the fixture's
// members. The lambdas capture this, so a test steers the page by changing recap, open, saveFails
// or holdRecap, and reads the outcome from the counters and progress.
class YearReview : public StatsFixture {
 protected:
  YearReview()
      : home_("HOME", (dir_.path() / "home").string()),
        data_("XDG_DATA_HOME", (dir_.path() / "data").string()) {
    registerSourceTreeFonts();
    // Most tests find widgets by their Russian text, so the language is fixed here; tests that
    // need English switch it themselves.
    i18n::uiLanguage().set("ru");
    fs::create_directories(dir_.path() / "home");
    auto d = std::make_shared<YearReviewDeps>();
    // With holdRecap set, the task stays suspended until the test completes pendingRecap, which
    // makes the computing state observable. Otherwise recap is copied when the page asks, so a
    // test must change it before openReview().
    d->computeRecap = [this]() -> kit::Task<YearRecap> {
      if (holdRecap) co_return co_await pendingRecap.future();
      co_return recap;
    };
    d->artistPicture = [this](std::string name) -> kit::Task<std::optional<std::string>> {
      pictureAsks.push_back(name);
      co_return std::nullopt;
    };
    // Keeps just the queue's length and the start index, enough to tell which row was tapped.
    d->playQueue = [this](std::vector<core::Track> q, int i) {
      played = std::make_pair(q.size(), i);
    };
    // The count and the bytes are recorded before the failure is thrown, so a failed save still
    // counts in saves.
    d->savePoster = [this](const std::vector<std::uint8_t>& png) {
      ++saves;
      lastPng = png;
      if (saveFails) throw std::runtime_error("disk full");
      return writePosterReplacing(posters(), std::string(kYearPosterStem) + ".png", png).string();
    };
    d->sharePoster = [this](std::vector<std::uint8_t> png,
                            kit::Clipboard* clipboard) -> kit::Task<PosterShared> {
      ++shares;
      lastPng = png;
      if (saveFails) throw std::runtime_error("disk full");
      clipboard->setImage(png, "Мои итоги 2026 в Zevo Music");
      co_return PosterShared::clipboard;
    };
    d->reviewOpen = [this] { return open; };
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. Without
    // it the exception would leave the plain call itself rather than arise inside the task.
    d->markSeen = [this]() -> kit::Task<void> {
      ++seen;
      throw std::runtime_error("settings store gone");
      co_return;
    };
    d->onProgress = [this](const YearReviewProgress& p) { progress = p; };
    deps = d;
  }
  fs::path posters() {
    fs::create_directories(dir_.path() / "posters");
    return dir_.path() / "posters";
  }
  // Shows a launcher and opens the review over it.
  void openReview(kit::Size size = {1280, 820}) {
    // Reset on each call because the goldens open the review twice in one test.
    closed = false;
    page.show(kit::builder([this](kit::BuildContext& ctx) -> kit::ViewPtr {
                // openYearReview needs a context from inside the tree, so the launcher's builder
                // hands its own out. It is valid only after page.show() has built the launcher.
                launcher = &ctx;
                return kit::text("launcher");
              }),
              size);
    // The fixture is passed as a parameter, not captured: a coroutine keeps its parameters in its
    // frame, while the captures of this temporary lambda would be gone once the statement ends.
    kit::spawn([](YearReview* self) -> kit::Task<void> {
      co_await openYearReview(*self->launcher, self->deps);
      // Reached only when the awaited review has finished, so closed tells that the page was
      // really left.
      self->closed = true;
    }(this));
    page.pump();
  }
  void key(std::uint32_t k) { page.key(k); }
  kit::Task<void> openAgain(bool* done) {
    co_await openYearReview(*launcher, deps);
    *done = true;
  }

  // Must stay declared before home_ and data_, whose initialisers build their paths from it;
  // members are initialised in declaration order.
  zevo::test::TempDir dir_;
  zevo::test::EnvGuard home_, data_;
  PageView page;
  kit::BuildContext* launcher = nullptr;
  std::shared_ptr<const YearReviewDeps> deps;
  YearRecap recap = fullRecap();
  bool holdRecap = false;
  kit::Completer<YearRecap> pendingRecap;
  std::vector<std::string> pictureAsks;
  std::optional<std::pair<std::size_t, int>> played;
  int saves = 0, shares = 0, seen = 0;
  bool saveFails = false, open = true, closed = false;
  std::vector<std::uint8_t> lastPng;
  YearReviewProgress progress;
};

TEST_F(YearReview, Texts) {
  struct Case {
    double hours;
    const char* lang;
    const char* figure;
    const char* unit;
    const char* shortUnit;
  };
  // The decimal is decided before rounding: 9.96 is under ten and reads "10,0", while 12.4 reads
  // "12". The short unit differs from the long one only in the English rows.
  for (const Case& c :
       {Case{9.96, "ru", "10,0", "часов", "часов"}, Case{12.4, "ru", "12", "часов", "часов"},
        Case{1.2, "ru", "1,2", "час", "час"}, Case{3.0, "en", "3.0", "hours", "hrs"},
        Case{0.6, "en", "0.6", "hour", "hr"}}) {
    i18n::uiLanguage().set(c.lang);
    EXPECT_EQ(recapHoursText(c.hours), c.figure);
    EXPECT_EQ(recapHoursUnit(c.hours, false), c.unit);
    EXPECT_EQ(recapHoursUnit(c.hours, true), c.shortUnit);
  }
  i18n::uiLanguage().set("ru");
  // 36 hours over 24 give 1.5 days. Shorter times are compared with films, and even 0.4 hours
  // gives one film, not zero.
  EXPECT_EQ(recapComparison(36), "Это 1,5 полных суток музыки без остановки");
  EXPECT_EQ(recapComparison(0.4), "Столько же длится 1 полнометражных фильмов");
  EXPECT_EQ(recapComparison(7), "Столько же длится 4 полнометражных фильмов");
  YearRecap r;
  r.hours = 2.5;
  r.plays = 42;
  // 2.5 hours times 60 are 150 minutes. The recap has no active days, streak or top month yet, so
  // there are no chips.
  EXPECT_EQ(recapMinutesLine(r), "150 минут · 42 прослушивания");
  EXPECT_TRUE(recapChips(r).empty());
  r.activeDays = 21;
  // A streak of one day earns no chip; three days do. The month index 13 lies past the last month
  // and is still shown as December.
  r.longestStreak = 1;
  EXPECT_EQ(recapChips(r), std::vector<std::string>{"21 день с музыкой"});
  r.longestStreak = 3;
  r.topMonth = 13;
  EXPECT_EQ(recapChips(r),
            (std::vector<std::string>{"21 день с музыкой", "Серия: 3 дня", "Пик: Декабрь"}));
  // 3 of 1000 plays is 0.3 %, yet a share above zero shows as at least 1. A total of zero gives 0
  // instead of dividing.
  EXPECT_EQ(recapArtistShare(3, 1000), 1);
  EXPECT_EQ(recapArtistShare(3, 0), 0);
  EXPECT_EQ(recapArtistShare(30, 40), 75);
  // 1 of 50 would be a bar of 0.02, so the least length 0.08 applies; 25 of 50 is taken as it is.
  EXPECT_DOUBLE_EQ(recapArtistBar(1, 50), 0.08);
  EXPECT_DOUBLE_EQ(recapArtistBar(25, 50), 0.5);
  i18n::uiLanguage().set("en");
  EXPECT_EQ(recapMonthName(0), "January");
  EXPECT_EQ(recapComparison(48), "That's 2.0 full days of nonstop music");
  EXPECT_EQ(recapMinutesLine(r), "150 minutes · 42 plays");
}

TEST_F(YearReview, StoriesAdvanceEverySevenSecondsAndStopAtTheCard) {
  // Holding the recap back lets the test see the page before there is a story to show.
  holdRecap = true;
  openReview();
  EXPECT_EQ(seen, 1);  // asked once; its failure changes nothing
  EXPECT_TRUE(progress.computing);
  EXPECT_FALSE(page.shows("ИТОГИ ГОДА 2026"));
  pendingRecap.complete(recap);
  page.pump();
  EXPECT_FALSE(progress.computing);
  EXPECT_TRUE(page.shows("ИТОГИ ГОДА 2026"));
  EXPECT_TRUE(page.shows("Zevo Music · 2026"));
  EXPECT_TRUE(page.shows("1 / 7"));
  EXPECT_FALSE(page.shows("Предпросмотр"));
  // Of the six artists, the page has asked for the picture of the top one alone.
  EXPECT_EQ(pictureAsks, std::vector<std::string>{"Dawn Patrol"});
  // Each story takes its 7 s (the first began a pump ago).
  for (int story = 1; story <= 6; ++story) {
    double waited = 0;
    // Time moves in steps of 250 ms, and the 9 s limit makes a timer that never fires fail the
    // assertion below rather than loop forever.
    while (progress.story < story && waited < 9000) {
      page.advance(250);
      waited += 250;
    }
    ASSERT_EQ(progress.story, story);
    if (story > 1) {
      // The bounds are 7000 ms less one step and plus two, as the change is only noticed at a
      // step's end.
      EXPECT_GE(waited, 6750);
      EXPECT_LE(waited, 7500);
    }
  }
  // Longer than a whole story, to prove that the last one fills its bar and then stays.
  page.advance(8000);
  EXPECT_EQ(progress.story, 6);
  EXPECT_DOUBLE_EQ(progress.timer, 1.0);
  EXPECT_TRUE(page.shows("Сохранить PNG"));
  EXPECT_FALSE(page.shows("Дальше"));
  key(kit::keys::kRight);  // nothing past the card
  EXPECT_EQ(progress.story, 6);
  key(kit::keys::kEscape);
  page.pump();
  EXPECT_TRUE(closed);
}

TEST_F(YearReview, KeysStepPauseAndReplayWaits) {
  openReview();
  key(kit::keys::kLeft);  // story 0 again, its bar restarted
  EXPECT_EQ(progress.story, 0);
  EXPECT_LT(progress.timer, 0.5);
  key(kit::keys::kRight);
  key(kit::keys::kRight);
  EXPECT_EQ(progress.story, 2);
  EXPECT_TRUE(page.shows("АРТИСТ ГОДА"));
  EXPECT_TRUE(page.shows("320 раз · 26%"));
  key(' ');
  EXPECT_TRUE(progress.paused);
  const double held = progress.timer;
  // Nine seconds would carry a running review past this story's seven, so an unchanged story and
  // timer prove the pause.
  page.advance(9000);
  EXPECT_EQ(progress.story, 2);
  EXPECT_DOUBLE_EQ(progress.timer, held);
  key(kit::keys::kRight);  // paused: the next story waits with an empty bar
  EXPECT_EQ(progress.story, 3);
  EXPECT_DOUBLE_EQ(progress.timer, 0);
  for (int i = 0; i < 3; ++i) key(kit::keys::kRight);
  EXPECT_EQ(progress.story, 6);
  key(' ');  // flips the flag, starts nothing
  EXPECT_FALSE(progress.paused);
  key(' ');
  EXPECT_TRUE(progress.paused);
  // Replay goes back to the first story but leaves the pause on, so eight seconds later its bar is
  // still empty.
  page.tapText("Посмотреть ещё раз");
  EXPECT_EQ(progress.story, 0);
  page.advance(8000);
  EXPECT_EQ(progress.story, 0);
  EXPECT_DOUBLE_EQ(progress.timer, 0);
  key(' ');
  // Once resumed, 7.5 s is enough for one story and too short for a second.
  page.advance(7500);
  EXPECT_EQ(progress.story, 1);
}

TEST_F(YearReview, TapsOnTheCardAndItsButtons) {
  openReview();
  page.tapText("Дальше");
  EXPECT_EQ(progress.story, 1);
  // The right of the card goes on, its left 35 % back.
  const auto label = page.boundsOfText("ВРЕМЯ В МУЗЫКЕ");
  // The heading's bounds serve as an anchor for positions on the card: 300 to its right falls in
  // the forward part, 10 in the back part.
  ASSERT_TRUE(label);
  kit::testing::FakePointer m(page.root, 1, kit::PointerDeviceKind::mouse);
  m.tap({label->left + 300, label->top + 250});
  page.pump();
  EXPECT_EQ(progress.story, 2);
  m.tap({label->left + 10, label->top + 250});
  page.pump();
  EXPECT_EQ(progress.story, 1);
  key(kit::keys::kRight);
  key(kit::keys::kRight);
  ASSERT_TRUE(page.shows("Нажми на трек, чтобы включить"));
  page.tapText("Signal");
  // The tap passes all five tracks as the queue, starting at the tapped row's index.
  EXPECT_EQ(played, std::make_pair(std::size_t(5), 2));
  EXPECT_EQ(progress.story, 3);  // a row's tap is its own
  EXPECT_FALSE(closed);
}

TEST_F(YearReview, EmptyRecapShowsTheEmptyStateAndUnderstoodCloses) {
  // A default recap has nothing in it, which the page must tell apart from one that is still
  // computing.
  recap = YearRecap{};
  openReview();
  EXPECT_TRUE(progress.empty);
  EXPECT_TRUE(page.shows("Итоги года 2026"));
  EXPECT_FALSE(page.shows("1 / 7"));
  EXPECT_TRUE(pictureAsks.empty());
  page.advance(8000);
  EXPECT_EQ(progress.story, 0);
  page.tapText("Понятно");
  page.pump();
  EXPECT_TRUE(closed);
}

TEST_F(YearReview, ASecondOpenWhileOneShowsOpensNothing) {
  openReview();
  bool second = false;
  kit::spawn(openAgain(&second));
  page.pump();
  // The second call completes at once although the first review is still up, and seen stays at 1,
  // so nothing was marked again.
  EXPECT_TRUE(second);
  EXPECT_EQ(seen, 1);
  key(kit::keys::kEscape);
  page.advance(500);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(page.shows("1 / 7"));
  EXPECT_TRUE(page.shows("launcher"));
}

TEST_F(YearReview, OutsideTheWindowItIsAPreview) {
  open = false;
  openReview();
  EXPECT_TRUE(page.shows("Предпросмотр"));
}

// "Сохранить PNG" writes the same file each time (saving twice shows the
// same path); "Поделиться" hands the poster to the share facility, which
// here puts it on the clipboard, and says so.
TEST_F(YearReview, ThePosterIsSavedAtTwoAndAHalfOverTheLastAndSharedApart) {
  openReview();
  // Six steps lead from story 0 to story 6, the card that carries the two buttons.
  for (int i = 0; i < 6; ++i) key(kit::keys::kRight);
  const std::string saved = "Сохранено: " + (posters() / "zevo-music-2026.png").string();
  for (int round = 0; round < 2; ++round) {
    page.tapText("Сохранить PNG");
    page.pump();
    ASSERT_EQ(saves, round + 1);
    EXPECT_TRUE(page.showsPrefix(saved)) << round;
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(posters())) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"zevo-music-2026.png"});
  // The pair is a read cursor, the next byte and the bytes left, that the callback moves along as
  // cairo asks for data.
  std::pair<const std::uint8_t*, std::size_t> reading(lastPng.data(), lastPng.size());
  kit::CairoSurface png(cairo_image_surface_create_from_png_stream(
      +[](void* closure, unsigned char* data, unsigned int length) {
        auto* in = static_cast<std::pair<const std::uint8_t*, std::size_t>*>(closure);
        // Refusing a read longer than what is left turns a truncated PNG into a cairo error status
        // instead of a read past the buffer.
        if (in->second < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, in->first, length);
        in->first += length;
        in->second -= length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reading));
  ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png.get()), 990);  // 396 at 2.5
  page.tapText("Поделиться");
  page.pump();
  EXPECT_EQ(saves, 2) << "sharing saves nothing into the downloads";
  EXPECT_EQ(shares, 1);
  EXPECT_TRUE(page.shows("Картинка скопирована — вставьте её, куда хотите"));
  auto* clipboard = dynamic_cast<kit::MemoryClipboard*>(&page.root.focusManager().clipboard());
  ASSERT_NE(clipboard, nullptr);
  EXPECT_EQ(clipboard->image(), lastPng);
  // Both buttons now throw inside their dependency. Each must show the same message, and busy must
  // be cleared so that the buttons work again.
  saveFails = true;
  page.tapText("Поделиться");
  page.pump();
  EXPECT_TRUE(page.shows("Не удалось сохранить карточку"));
  page.tapText("Сохранить PNG");
  page.pump();
  EXPECT_TRUE(page.shows("Не удалось сохранить карточку"));
  EXPECT_FALSE(progress.busy);
}

class YearReviewGoldens : public YearReview, public ::testing::WithParamInterface<const char*> {};

TEST_P(YearReviewGoldens, SevenStoriesEmptyStateAndBanner) {
  const std::string lang = GetParam();
  i18n::uiLanguage().set(lang);
  // No artwork: the goldens never wait on images.
  recap.artworks.clear();
  openReview();
  // Paused, so that the 600 ms before each picture cannot move the story on and its bar stays
  // empty.
  key(' ');
  for (int story = 0; story < 7; ++story) {
    page.advance(600);
    EXPECT_TRUE(page.golden("year_story_" + std::to_string(story) + "_" + lang, dir_.path()));
    // After the last picture this press has no effect, since nothing follows the card.
    key(kit::keys::kRight);
  }
  key(kit::keys::kEscape);
  recap = YearRecap{};
  openReview();
  page.advance(600);
  EXPECT_TRUE(page.golden("year_empty_" + lang, dir_.path()));
  page.show(kit::padding(24, kit::column({yearReviewBanner(), kit::sizedBox(std::nullopt, 16),
                                          yearReviewBanner({.compact = true})},
                                         {.mainAxisSize = kit::MainAxisSize::min})),
            {720, 260});
  EXPECT_TRUE(page.golden("year_banner_" + lang, dir_.path()));
}

// The library shows its banner only while the review is open to everybody.
TEST_F(YearReview, TheLibraryBannerFollowsTheWindow) {
  // Checks both edges: closed on 30 December, open on the 31st, and closed again on 16 January of
  // the next year.
  now = localDateMs(2026, 12, 30);
  EXPECT_FALSE(libraryYearBanner());
  now = localDateMs(2026, 12, 31);
  EXPECT_TRUE(libraryYearBanner());
  now = localDateMs(2027, 1, 16);
  EXPECT_FALSE(libraryYearBanner());
}

INSTANTIATE_TEST_SUITE_P(Languages, YearReviewGoldens, ::testing::Values("ru", "en"));

}  // namespace
}  // namespace zevo::ui::testing
