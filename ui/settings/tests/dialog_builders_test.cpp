// The four dialogs other screens open on the desktop shell, each through
// its opener in a large window and in a 500 × 600 one: the equaliser's own
// 560 × 680 frame (452 × 560 at most in the small window), the pages that
// size themselves, and what each opener answers once its dialog closes.
#include <glib.h>
#include <gtest/gtest.h>

#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "ui/base/i18n/translate.h"
#include "ui/downloads/action_scope.h"
#include "ui/home/wave_settings_sheet.h"
#include "ui/menus/add_to_playlist.h"
#include "ui/menus/track_actions.h"
#include "ui/player_screens/equalizer/equalizer_dialog.h"
#include "ui/player_screens/sleep_timer_sheet.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/tests/paragraphs.h"

namespace zevo::ui {
namespace {

// What an opener gives back: done once its dialog closed, with the opener's
// answer where it has one.
struct Opened {
  std::function<bool()> done;
  std::function<std::optional<bool>()> answer;
};

class DialogBuildersTest : public ::testing::Test {
 protected:
  DialogBuildersTest() {
    saved_ = trackActionDeps();
    auto& d = trackActionDeps();
    d.myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> {
      co_return std::vector<core::Playlist>{{"p1", "Road", {}}};
    };
    d.addTracksToPlaylist = [this](std::string id, std::vector<core::Track> t) -> kit::Task<void> {
      added.push_back(id + ":" + std::to_string(t.size()));
      co_return;
    };
    d.scheduleSync = [] {};
    actionScopeHooks().show = [](const std::string&) {};
  }
  ~DialogBuildersTest() override {
    trackActionDeps() = saved_;
    actionScopeHooks() = {};
  }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      h.pump();
    }
  }
  // What the dialog's route lays out: the outermost box around its title
  // that is smaller than the window (the route and its barrier fill it).
  std::optional<kit::Size> dialogAround(const std::string& title) {
    kit::RenderNode* n = test::paragraphShowing(h.root.renderRoot(), title);
    if (!n) return std::nullopt;
    kit::Size box = n->size();
    for (kit::RenderNode* up = n->parent(); up; up = up->parent()) {
      const kit::Size s = up->size();
      if (s.width >= h.size.width - 0.5 || s.height >= h.size.height - 0.5) break;
      box = s;
    }
    return box;
  }
  void tapText(const std::string& text) {
    kit::RenderNode* n = test::paragraphShowing(h.root.renderRoot(), text);
    ASSERT_NE(n, nullptr) << text;
    kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
    m.tap(n->rectIn(nullptr).center());
    settle();
  }

  // The add-to-playlist opener's answer, kept once it comes.
  static Opened addToPlaylist(kit::BuildContext& ctx) {
    auto answer = std::make_shared<std::optional<bool>>();
    kit::spawn([](kit::Task<bool> t, std::shared_ptr<std::optional<bool>> a) -> kit::Task<void> {
      *a = co_await std::move(t);
    }(showAddToPlaylistDialog(ActionScope::of(ctx), {core::Track{}}), answer));
    return Opened{[answer] { return answer->has_value(); }, [answer] { return *answer; }};
  }

  TrackActionDeps saved_;
  std::vector<std::string> added;
  test::ScreenHarness h;
};

TEST_F(DialogBuildersTest, EachBuildersSizeAndResult) {
  struct Case {
    const char* name;
    const char* title;
    std::function<Opened(kit::BuildContext&)> open;
    std::optional<kit::Size> frame;  // the dialog frame's request; none: the page sizes itself
    double widest;                   // across, in a large window
  };
  auto routeProbe = [](kit::RoutePtr r) {
    auto closed = std::make_shared<bool>(false);
    if (r) r->onComplete = [closed](const std::any& result) { *closed = !result.has_value(); };
    return Opened{[closed] { return *closed; }, [] { return std::optional<bool>(); }};
  };
  const Case cases[] = {
      {"equaliser", "Эквалайзер",
       [](kit::BuildContext& ctx) {
         showEqualizerDialog(ctx);  // answers nothing
         return Opened{[] { return true; }, [] { return std::optional<bool>(); }};
       },
       kit::Size{560, 680}, 560},
      {"sleep timer", "Таймер сна",
       [&](kit::BuildContext& ctx) { return routeProbe(showSleepTimerSheet(ctx)); }, std::nullopt,
       480},
      {"wave settings", "Моя волна",
       [](kit::BuildContext& ctx) {
         kit::Future<void> shown = kit::start(openWaveSettings(ctx, WaveSettingsDeps{}, [] {}));
         return Opened{[shown] { return shown.ready(); }, [] { return std::optional<bool>(); }};
       },
       kit::Size{680, 720}, 680},
      {"add to playlist", "Добавить в плейлист",
       [](kit::BuildContext& ctx) { return addToPlaylist(ctx); }, std::nullopt, 480},
  };
  // A dialog frame keeps 24 px to each side and 20 px above and below.
  const kit::Size frameInsets{48, 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const kit::Size window : {kit::Size{1280, 860}, kit::Size{500, 600}}) {
      h.root.setView(kit::sizedBox(0.0, 0.0));
      h.pump();
      h.show(kit::center(kit::text("Под диалогом")), window);
      Opened opened = c.open(*h.home);
      settle();
      std::optional<kit::Size> box = dialogAround(c.title);
      ASSERT_TRUE(box) << window.width;
      if (c.frame) *box = {box->width - frameInsets.width, box->height - frameInsets.height};
      if (window.width == 1280) {
        if (c.frame) {
          EXPECT_NEAR(box->width, c.widest, 0.5) << "the frame's own width";
          EXPECT_LE(box->height, c.frame->height + 0.5);
        } else {
          EXPECT_LE(box->width, c.widest + 0.5);
        }
      } else {
        // Narrowed and lowered to the window: less 48 across, 40 down.
        EXPECT_LE(box->width, 452.5);
        EXPECT_LE(box->height, 560.5);
      }
      kit::navigatorOf(*h.home)->pop();
      settle();
      EXPECT_FALSE(dialogAround(c.title)) << "closed";
      EXPECT_TRUE(h.shows("Под диалогом")) << "the screen below stays";
      EXPECT_TRUE(opened.done());
      EXPECT_EQ(opened.answer().value_or(false), false) << "closed without an answer";
    }
  }
  EXPECT_TRUE(added.empty());

  // The add-to-playlist opener answers true once the tracks went in.
  h.root.setView(kit::sizedBox(0.0, 0.0));
  h.pump();
  h.show(kit::center(kit::text("Под диалогом")), {1280, 860});
  Opened opened = addToPlaylist(*h.home);
  settle();
  tapText("Road");
  settle();
  EXPECT_EQ(added, (std::vector<std::string>{"p1:1"}));
  EXPECT_EQ(opened.answer(), std::optional(true));
  EXPECT_FALSE(dialogAround("Добавить в плейлист"));
}

}  // namespace
}  // namespace zevo::ui
