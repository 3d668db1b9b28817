// The like button on the real core through the real bridge (the test runs
// beside libzevo_core.so, as libzevo_ui.so would): the first check, a like
// made elsewhere, a toggle the library refuses, two quick presses, the pop
// and the tooltips in both languages.
#include "ui/common/tracks/like_button.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/tracks/favourites.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kit::testing::FakePointer;
using kit::testing::pixelAt;

// The two colours sit far apart in red and green (255/32 against 32/224), so the thresholds in
// showsFilled and showsOutlined still tell them apart at blended edges.
constexpr std::uint32_t kLiked = 0xFFFF2040, kIdle = 0xFF20E060;
constexpr double kBox = 40;

// Each test passes its own id, because the whole suite shares one library and a like left by one
// test would change the start of another.
core::Track track(std::string id) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::move(id);
  t.title = "Night Drive " + t.id;
  t.artist = "Dawn Patrol";
  t.duration_sec = 185;
  t.url = "http://127.0.0.1:9/stream/" + t.id;
  return t;
}

// Runs the main context (core replies land there) until `done`, for at
// most 20 s of real time.
bool pumpUntil(const std::function<bool()>& done) {
  // Real time on purpose: the fixture replaces the toolkit's clock with a virtual one, which would
  // not move while the core works.
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // Nothing was waiting, so sleep 1 ms instead of spinning until the core replies.
    if (kit::drain_main_context() == 0) g_usleep(1000);
  }
  return true;
}

template <class T>
T await(kit::Task<T> task) {
  return kit::block_on(std::move(task));
}

// Collects the text of each paragraph in the render tree, parents before children; the tooltip
// test searches the result.
std::vector<std::string> texts(kit::RenderNode* n) {
  std::vector<std::string> out;
  std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* x) {
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(x)) out.push_back(p->textLayout().text());
    for (auto& c : x->children()) walk(c.get());
  };
  walk(n);
  return out;
}

// One core and one library serve the whole suite, while each test gets its own root, clock and
// button. Tests therefore start from whatever likes the earlier ones stored.
class LikeButtonOnCore : public ::testing::Test {
 public:
  // The order matters: the directories are redirected before the core starts, so that paths taken
  // from these variables land in the temporary directory, and the library is opened only once the
  // core runs.
  static void SetUpTestSuite() {
    dir_ = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, dir_->path().c_str(), 1);
    registerSourceTreeFonts();
    auto& core = native::NativeCore::instance();
    // The core is one instance for the process, so it is started only if nothing else has done so.
    if (!core.initialised()) {
      ASSERT_NO_THROW(await(core.init()));
    }
    // database() builds its path from this same "library" directory, so the two must change
    // together.
    await(native::initLibrary((dir_->path() / "library").string()));
  }
  static fs::path database() { return dir_->path() / "library" / "player.db"; }

  // Puts a new button on screen and draws its first frame. The track and the pop mode go into
  // members because the builder reads them through `this` whenever it runs, which may be after
  // this call has returned; `media` is copied into the builder for the same reason.
  void show(std::optional<core::Track> t, LikePop pop = LikePop::on, bool animations = true) {
    track_ = std::move(t);
    pop_ = pop;
    kit::MediaData media;
    media.size = {200, 120};
    media.disableAnimations = !animations;
    root_.setView(kit::navigator([this, media](kit::BuildContext&) {
      return kit::mediaScope(
          media, kit::align(kit::Alignment::topLeft(),
                            kit::sizedBox(kBox, kBox,
                                          kit::center(likeButton({.track = track_,
                                                                  .iconSize = 24,
                                                                  .buttonSize = kBox,
                                                                  .pop = pop_,
                                                                  .palette = {kLiked, kIdle}})))));
    }));
    frame();
  }
  // One frame at the virtual time, drawn.
  void frame() {
    // now_ counts milliseconds and the frame time microseconds, so 16 becomes 16000.
    root_.beginFrame(kit::FrameTime(std::int64_t(now_ * 1000)));
    // A fresh surface starts fully transparent, so no pixel of the previous frame can reach the
    // colour checks.
    img_ = kit::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120));
    kit::CairoContext cr(cairo_create(img_.get()));
    root_.render(cr.get(), {200, 120});
  }
  // Moves both notions of time together: the virtual clock, which runs the timers that fall due,
  // and the frame time, which drives animations. The clock goes first so that the frame already
  // shows what those timers did.
  void advance(double ms) {
    clock_.advance(std::chrono::microseconds(std::int64_t(ms * 1000)));
    now_ += ms;
    frame();
  }
  // Settles the icon swap and the pop (500 ms of frames).
  void settle() {
    // 32 frames of 16 ms make 512 ms, just past the 480 ms pop.
    for (int i = 0; i < 32; ++i) advance(16);
  }
  // Filled: the liked colour at the heart's centre; outlined: no colour
  // there, the idle colour on its outline.
  bool showsFilled() {
    const auto p = pixelAt(img_.get(), int(kBox / 2), int(kBox / 2 + 1));
    return p.a == 255 && p.r > 200 && p.g < 90;
  }
  // Scans the middle row from x 4 to 35. One liked pixel rejects the picture, so a heart halfway
  // through the swap does not pass, and at least one idle pixel is needed, so an empty picture
  // does not pass either.
  bool showsOutlined() {
    bool outline = false;
    for (int x = 4; x < kBox - 4; ++x) {
      const auto p = pixelAt(img_.get(), x, int(kBox / 2));
      if (p.r > 200 && p.g < 90) return false;
      outline = outline || (p.g > 150 && p.r < 90);
    }
    return outline;
  }
  // Taps the centre of the box and draws at the same virtual time, so the picture shows the effect
  // of the press before any animation has moved on.
  void press() {
    FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.tap({kBox / 2, kBox / 2});
    frame();
  }
  // Each poll plays 512 virtual ms and then looks, with core replies delivered between polls. It
  // returns at the first match, so a caller whose heart already looks right must first wait for
  // the replies by other means.
  bool settlesOn(bool filled) {
    return pumpUntil([&] {
      settle();
      return filled ? showsFilled() : showsOutlined();
    });
  }
  // Asks the library itself rather than the button, so a heart that merely looks right is not
  // enough.
  static bool storedFavourite(const core::Track& t) {
    return await(native::isFavorite(t.source, t.id));
  }

  static zevo::test::TempDir* dir_;
  // Declared before root_, and so destroyed after it: the widgets are taken down while the
  // override and its clock still exist.
  kit::VirtualClock clock_;
  kit::ClockOverride use_{clock_};
  kit::UiRoot root_;
  kit::CairoSurface img_;
  double now_ = 0;
  std::optional<core::Track> track_;
  LikePop pop_ = LikePop::on;
};
zevo::test::TempDir* LikeButtonOnCore::dir_ = nullptr;

// The steps form a chain on one track: each starts from the state the one before it left, so they
// cannot be reordered or run alone.
TEST_F(LikeButtonOnCore, FirstCheckThenPressesSettleOnTheLibrary) {
  struct Step {
    const char* what;
    std::function<void(LikeButtonOnCore&, const core::Track&)> act;
    bool filled;  // what the heart settles on
    bool stored;  // the library's state afterwards
  };
  const core::Track t = track("first-check");
  // Already a favourite before the button exists.
  ASSERT_TRUE(await(toggleFavourite(t)));
  const Step steps[] = {
      {"first check", [](LikeButtonOnCore& f, const core::Track& tr) { f.show(tr); }, true, true},
      {"press to unlike", [](LikeButtonOnCore& f, const core::Track&) { f.press(); }, false, false},
      {"press to like", [](LikeButtonOnCore& f, const core::Track&) { f.press(); }, true, true},
      {"unliked from a track menu",
       [](LikeButtonOnCore&, const core::Track& tr) {
         // Plays the part of the menu by hand: toggle in the library, then raise the revision,
         // which is what makes the button ask again.
         EXPECT_FALSE(await(toggleFavourite(tr)));
         auto& r = favouritesRevision();
         r.set(r.value() + 1);
       },
       false, false},
      {"two quick presses",
       [](LikeButtonOnCore& f, const core::Track&) {
         // The heart is outlined before this step and after it, so settlesOn alone could match too
         // early. Waiting for the revision to rise by two proves that both toggles were answered.
         const int before = favouritesRevision().value();
         f.press();
         f.press();
         // Both toggles answer, in whatever order the core's pool runs them.
         EXPECT_TRUE(pumpUntil([&] { return favouritesRevision().value() == before + 2; }));
       },
       false, false},
  };
  for (const Step& s : steps) {
    s.act(*this, t);
    EXPECT_TRUE(settlesOn(s.filled)) << s.what;
    EXPECT_EQ(storedFavourite(t), s.stored) << s.what;
  }
}

// The track is liked beforehand, so an outline in the first frame can only mean that the answer is
// still pending.
TEST_F(LikeButtonOnCore, ShowsTheOutlineUntilTheFirstAnswer) {
  const core::Track t = track("outline-first");
  ASSERT_TRUE(await(toggleFavourite(t)));
  show(t);
  // The answer needs the core's reply: the first frame cannot have it.
  EXPECT_TRUE(showsOutlined());
  EXPECT_TRUE(settlesOn(true));
}

TEST_F(LikeButtonOnCore, AFailedToggleGoesBackWithoutRaisingTheRevision) {
  const core::Track t = track("refused");
  // Without animations the swap is immediate, so the frame right after the
  // press shows what the press did before the core answers.
  show(t, LikePop::on, false);
  ASSERT_TRUE(settlesOn(false));
  // The library refuses every new favourite from now on.
  sqlite3* db = nullptr;
  // A second connection to the file the core has open. The busy timeout set below lets the
  // statements wait up to 5 s for a lock instead of failing at once.
  ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
  auto exec = [db](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
  sqlite3_busy_timeout(db, 5000);
  ASSERT_EQ(exec("CREATE TRIGGER refuse_likes BEFORE INSERT ON favorites BEGIN SELECT RAISE(ABORT, "
                 "'refused'); END"),
            SQLITE_OK);
  // Read before the press, so that the last check can show the refused toggle left it alone.
  const int revision = favouritesRevision().value();
  press();
  EXPECT_TRUE(showsFilled()) << "the press shows the new state at once";
  EXPECT_TRUE(settlesOn(false));
  EXPECT_FALSE(storedFavourite(t));
  EXPECT_EQ(favouritesRevision().value(), revision);
  // The library outlives this test, and later tests need to store likes again.
  EXPECT_EQ(exec("DROP TRIGGER refuse_likes"), SQLITE_OK);
  sqlite3_close(db);
}

// With no track there is nothing to toggle, so the press must leave both the heart and the
// revision as they were.
TEST_F(LikeButtonOnCore, WithoutATrackItIsDisabledAndOutlined) {
  show(std::nullopt);
  const int revision = favouritesRevision().value();
  press();
  settle();
  EXPECT_FALSE(showsFilled());
  EXPECT_EQ(favouritesRevision().value(), revision);
}

TEST_F(LikeButtonOnCore, LikingPopsUnlessThePopIsOff) {
  // The heart's drawn width.
  auto width = [&] {
    // With no opaque pixel at all these start values give -1 - 40 + 1 = -40, which fails the
    // comparisons below instead of passing for a width.
    int left = int(kBox), right = -1;
    for (int y = 0; y < kBox; ++y)
      for (int x = 0; x < kBox; ++x)
        if (pixelAt(img_.get(), x, y).a > 128) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    return right - left + 1;
  };
  for (LikePop pop : {LikePop::on, LikePop::off}) {
    // A separate id for each mode, so that both rounds start unliked.
    const core::Track t = track(pop == LikePop::on ? "pop-on" : "pop-off");
    show(t, pop);
    ASSERT_TRUE(settlesOn(false));
    const int rest = width();
    press();
    // 28 % of 480 ms in: the top of the pop (1.34) when it is on.
    advance(1);
    advance(134);
    const int top = width();
    if (pop == LikePop::on) {
      // The limit stays below 1.34 to allow for whole-pixel widths. With the pop off the swap from
      // outline to filled may still shift the edge slightly, hence 1.12 and not equality.
      EXPECT_GT(top, rest * 1.2);
    } else {
      EXPECT_LT(top, rest * 1.12);
    }
    EXPECT_TRUE(settlesOn(true));
    EXPECT_NEAR(width(), rest, 2) << "back to its size at rest";
  }
  // The scale is exactly 1 at both ends, so the heart neither jumps at the start nor stays
  // enlarged, and a value that is not a number also gives 1.
  EXPECT_EQ(likePopScale(0), 1);
  EXPECT_EQ(likePopScale(1), 1);
  EXPECT_NEAR(likePopScale(0.28), 1.34, 1e-9);
  EXPECT_EQ(likePopScale(std::nan("")), 1);
}

TEST_F(LikeButtonOnCore, TooltipsInRussianAndEnglish) {
  struct Case {
    const char* language;
    bool liked;
    const char* tip;
  } cases[] = {
      {"ru", false, "В любимые"},
      {"ru", true, "Убрать из любимого"},
      {"en", false, "Like"},
      {"en", true, "Remove from Liked"},
  };
  for (const Case& c : cases) {
    // Set before the button is built, so that its tooltip is made in this language.
    i18n::uiLanguage().set(c.language);
    const core::Track t = track(std::string("tip-") + c.language + (c.liked ? "-liked" : ""));
    if (c.liked) {
      ASSERT_TRUE(await(toggleFavourite(t)));
    }
    show(t);
    ASSERT_TRUE(settlesOn(c.liked));
    FakePointer mouse(root_, 2, kit::PointerDeviceKind::mouse);
    mouse.hover({kBox / 2, kBox / 2});
    // Long enough for the tooltip to open under a resting pointer.
    advance(520);
    auto all = texts(root_.renderRoot());
    EXPECT_EQ(std::count(all.begin(), all.end(), std::string(c.tip)), 1)
        << c.language << " " << c.liked;
    // Leaves the 40 px box, so that this tooltip is not left over for the next case.
    mouse.hover({150, 100});
    frame();
  }
  // The language is shared state that outlives the test.
  i18n::uiLanguage().set("ru");
}

}  // namespace
}  // namespace zevo::ui
