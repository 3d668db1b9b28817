// The home tiles follow the app's animation quality from the context, and
// a mix page row's heart, on the real core (the test runs beside
// libzevo_core.so, as libzevo_ui.so would), is the app's one like button:
// a press likes the track in the library and raises favouritesRevision
// without any action of the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/tracks/favourites.h"
#include "ui/home/home_cards.h"
#include "ui/home/mix_track_row.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/home_palette.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

template <class T>
T await(kit::Task<T> task) {
  return kit::block_on(std::move(task));
}

// Drives the main context in real time, for answers from the real core. The limit uses the steady
// clock because the toolkit's clock may be overridden by a virtual one that stands still here. The
// 1 ms sleep applies only when nothing was pending, so waiting does not spin.
bool pumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (kit::drain_main_context() == 0) g_usleep(1000);
  }
  return true;
}

// The largest departure from rest of any transform under `n`.
double hoverMotion(kit::RenderNode* n) {
  double most = 0;
  if (auto* t = dynamic_cast<kit::RenderTransform*>(n); t && !t->children().empty()) {
    const kit::Transform2D m = t->childTransform(*t->children().front());
    // xx and yy are the scale, 1 at rest, and y0 the vertical shift in px, 0 at rest: a 2 px lift
    // counts as 2, a scale of 1.05 as 0.05. A sideways shift is not counted.
    most = std::max({std::abs(m.xx - 1), std::abs(m.yy - 1), std::abs(m.y0)});
  }
  for (auto& c : n->children()) most = std::max(most, hoverMotion(c.get()));
  return most;
}

// Hovered, the home tiles lift in the smooth quality only.
TEST(HomeTiles, TheyLiftOnHoverOnlyInTheSmoothQuality) {
  registerSourceTreeFonts();
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  theme.presetId = "obsidian_violet";
  const HomePalette p = homePalette(theme);
  Mix mix;
  mix.key = "daily";
  mix.title = "Плейлист дня";
  mix.icon = "auto_awesome";
  HomeTrackCardArgs track;
  track.track.source = "youtube";
  track.track.id = "c1";
  track.track.title = "Трек";
  track.track.artist = "Исполнитель";
  track.onTap = track.onPlayPause = track.onMenu = [] {};
  ArtistPick pick{"Кино", "Твой топ", std::nullopt, std::nullopt};
  const struct {
    const char* name;
    // A builder rather than a finished view, so that each quality gets a newly made tile.
    std::function<kit::ViewPtr()> card;
  } cards[] = {
      {"track card", [&] { return kit::sizedBox(158, 226, homeTrackCard(track, p)); }},
      {"mix card",
       [&] {
         return kit::sizedBox(180, 256,
                              homeMixCard(
                                  mix, [] {}, [] {}, p));
       }},
      {"artist card",
       [&] {
         return kit::sizedBox(132, 196,
                              homeArtistCard(
                                  pick, std::nullopt, [] {}, [] {}, p));
       }},
  };
  // Time moves only when run() advances it, so the hover animation gets the same time on a slow
  // machine as on a fast one.
  kit::VirtualClock clock;
  kit::ClockOverride use{clock};
  const kit::Size size{340, 320};
  // Declared outside the loops, so frame times keep rising from one root to the next.
  std::int64_t now = 0;
  for (const auto& c : cards) {
    for (const auto quality : {kit::AnimationQuality::smooth, kit::AnimationQuality::reduced,
                               kit::AnimationQuality::off}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(quality)));
      // A new root for each pair of tile and quality, so no hover or half-run animation carries
      // over.
      kit::UiRoot root;
      root.setView(animationQualityScope(
          quality, provideAppTheme(theme, kit::navigator([&](kit::BuildContext&) {
                                     return kit::padding(
                                         20, kit::align(kit::Alignment::topLeft(), c.card()));
                                   }))));
      // Moves the virtual clock and the frame time together, 16 ms or 16'000 us a frame, so timers
      // and animations agree on how much time has passed.
      auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
          clock.advance(16ms);
          root.beginFrame(kit::FrameTime(now += 16'000));
          kit::testing::pump(root, size);
        }
      };
      run(3);
      kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
      // The tiles start at 20, 20 and the smallest is 132 by 196, so this point lies inside all
      // three.
      mouse.hover({60, 60});
      // 30 frames are 480 ms, time for the lift to pass the 0.5 threshold below.
      run(30);
      if (quality == kit::AnimationQuality::smooth) {
        EXPECT_GT(hoverMotion(root.renderRoot()), 0.5) << "lifted by 1.5 or 2 px";
      } else {
        // Exactly zero: in the other qualities not even a small part of the movement may appear.
        EXPECT_EQ(hoverMotion(root.renderRoot()), 0);
      }
      // The view is taken down and one more frame run while the root and the clock override still
      // exist.
      root.setView(nullptr);
      run(1);
    }
  }
}

TEST(MixRowHeart, ThePressLikesTheTrackInTheLibraryAndTellsEveryPage) {
  zevo::test::TempDir dir;
  // Set before the core starts, so that paths it derives from these variables fall inside the
  // temporary directory.
  for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
    setenv(var, dir.path().c_str(), 1);
  registerSourceTreeFonts();
  auto& core = native::NativeCore::instance();
  // The core is a single instance for the process, so it may have been initialised before this
  // test.
  if (!core.initialised()) {
    ASSERT_NO_THROW(await(core.init()));
  }
  // A library in a new directory holds no likes, so the press adds one instead of taking one away.
  await(native::initLibrary((dir.path() / "library").string()));

  core::Track t;
  t.source = "soundcloud";
  t.id = "4242";
  t.title = "Night Drive";
  t.artist = "Dawn Patrol";
  t.duration_sec = 185;
  MixTrackRowArgs a;
  a.track = t;
  a.onTap = a.onPlayPause = a.onMore = [] {};
  kit::VirtualClock clock;
  kit::ClockOverride use{clock};
  kit::UiRoot root;
  const kit::Size size{600, 64};
  kit::MediaData media;
  media.size = size;
  // With animations off, the row's state shows without extra frames for transitions.
  media.disableAnimations = true;
  root.setView(kit::navigator([&](kit::BuildContext&) {
    return kit::mediaScope(media,
                           kit::align(kit::Alignment::topLeft(),
                                      kit::sizedBox(600, 64, mixTrackRow(a, HomePalette{}))));
  }));
  std::int64_t now = 0;
  auto frame = [&] {
    root.beginFrame(kit::FrameTime(now += 16'000));
    kit::testing::pump(root, size);
  };
  frame();
  // The starting value is read, not assumed to be 0, since the revision is shared by the whole
  // process; only a rise counts.
  const int revision = favouritesRevision().value();
  // The heart sits in the 70 px column before the 52 px durations, the 4 px
  // gap and the 34 px more button: its 34 px button ends 90 px from the
  // right edge.
  const kit::Offset heart{600 - 90 - 17, 32};
  kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
  // The pointer rests on the heart for a frame first, so that anything the row changes on hover is
  // in place before the tap.
  mouse.hover(heart);
  frame();
  mouse.tap(heart);
  frame();
  // The like passes through the real core, which the virtual clock does not drive, so the wait is
  // in real time while frames keep being pumped.
  ASSERT_TRUE(pumpUntil([&] {
    frame();
    return favouritesRevision().value() > revision;
  })) << "the press reached no library";
  // Asks the library itself; the raised revision alone would prove a notification, not a stored
  // like.
  EXPECT_TRUE(await(native::isFavorite(t.source, t.id)));
  root.setView(nullptr);
}

}  // namespace
}  // namespace zevo::ui
