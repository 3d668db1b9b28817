// PlayerLyricsView headless inside a scroll view like the player tabs', at
// 340 px (18 pt lines) and 420 px with its published options bar drawn
// over the bottom right corner, in Russian and English (ZEVO_UPDATE_GOLDENS=1
// rewrites the goldens); the bar is withdrawn for a message and a newer
// view's bar survives an older view going away.
#include "ui/lyrics/lyrics_player_view.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/lyrics/tests/lyrics_fixture.h"
#include "ui/lyrics/tests/scripted_playback.h"

namespace zevo::ui::testing {
namespace {

class PlayerLyricsViewTest : public LyricsTest {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  PlayerLyricsViewTest() { installLyricsPlayback(&player_); }
  ~PlayerLyricsViewTest() override {
    root_.reset();
    installLyricsPlayback(nullptr);
    i18n::uiLanguage().set("ru");
  }
  // The tabs' scroll view with the view, and the bar the page shows.
  void show(const core::Track& t, kit::Size size) {
    size_ = size;
    root_ = std::make_unique<kit::UiRoot>();
    LyricsBarNotifier* bar = &bar_;
    root_->setView(animationQualityScope(
        kit::AnimationQuality::smooth, kit::navigator([t, bar](kit::BuildContext&) {
          return kit::colored(
              kit::Color::fromARGB(0xFF0E0E15),
              kit::stack({kit::fill(kit::scrollView(kit::padding(12, playerLyricsView(t, bar)))),
                          kit::positioned(
                              {.right = 12, .bottom = 12},
                              kit::listenableBuilder(*bar,
                                                     [bar](kit::BuildContext& ctx) -> kit::ViewPtr {
                                                       auto b = bar->current();
                                                       return b ? (*b)(ctx) : kit::sizedBox(0, 0);
                                                     }))},
                         kit::Alignment::topLeft(), kit::StackFit::expand));
        })));
    frame(0);
  }
  kit::CairoSurface frame(double ms) {
    clock_.advance(std::chrono::microseconds(std::int64_t(ms * 1000)));
    now_ += std::chrono::microseconds(std::int64_t(ms * 1000));
    root_->beginFrame(now_);
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_->render(cr.get(), size_);
    return img;
  }
  kit::CairoSurface settle() {
    kit::CairoSurface last = frame(16);
    for (int i = 0; i < 60; ++i) last = frame(16);
    return last;
  }
  core::Track songWith(const std::string& title, std::optional<core::Lyrics> lyrics) {
    if (lyrics) core_.engine[title] = *lyrics;
    core::Track t = song(title);
    player_.track = t;
    return t;
  }

  ScriptedPlayback player_;
  LyricsBarNotifier bar_;
  std::unique_ptr<kit::UiRoot> root_;
  kit::Size size_{340, 520};
  kit::FrameTime now_{1000000};
  zevo::test::TempDir tmp_;
};

TEST_F(PlayerLyricsViewTest, NarrowAndWideWithTheOptionsBar) {
  for (const char* lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (double width : {340.0, 420.0}) {
      resetLyricsCaches();
      resetLyricsTimingForTest();
      const kit::Size size{width, 520};
      LyricsSheet sheet(size, 3);
      player_.position = 21.5;
      const core::Track t = songWith("Karaoke", karaokeLyrics());
      await(setLyricsOffset(trackMatchKey(t), 0.5));
      show(t, size);
      sheet.add(settle());
      EXPECT_TRUE(bar_.current()) << "synced lines publish the bar";
      show(songWith("Plain", core::Lyrics{"Первая строка\nВторая строка", {}, false}), size);
      sheet.add(settle());
      show(songWith("Missing", std::nullopt), size);
      sheet.add(settle());
      EXPECT_FALSE(bar_.current()) << "a message withdraws it";
      EXPECT_TRUE(sheet.matches(std::string("player_") + lang + "_" + std::to_string(int(width)),
                                tmp_.path()));
    }
  }
}

TEST_F(PlayerLyricsViewTest, ATapSeeksWithoutTheEndLimit) {
  player_.duration = 30;
  show(songWith("Karaoke", karaokeLyrics()), {420, 520});
  settle();
  // The last line at 29 s on a 30 s track: no limit in this view.
  kit::PointerEvent down;
  down.phase = kit::PointerPhase::down;
  down.buttons = 1;
  // Lines are about 40 px apart from the top padding of 12.
  for (double y = 500; y > 12 && player_.seeks.empty(); y -= 10) {
    down.position = {60, y};
    root_->dispatch(down);
    kit::PointerEvent up = down;
    up.phase = kit::PointerPhase::up;
    up.buttons = 0;
    root_->dispatch(up);
    frame(16);
  }
  ASSERT_FALSE(player_.seeks.empty());
  EXPECT_EQ(player_.seeks.front(), 29000);
}

}  // namespace
}  // namespace zevo::ui::testing
