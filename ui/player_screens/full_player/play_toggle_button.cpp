/*
 * Draws the round play and pause button and keeps it in step with the player. The state holds its
 * own copies of the playing and loading flags: `initState` fills them from the player, then two
 * subscriptions renew them, and `build` draws from the copies alone. A tap changes neither flag
 * itself. It asks the controller to pause or play, and the button changes face once the playing
 * stream reports the result.
 */
#include "ui/player_screens/full_player/play_toggle_button.h"

#include <chrono>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/screen_style.h"
#include "ui/player_screens/side_panel/panel_colors.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
using namespace std::chrono_literals;

class PlayToggle : public kit::StatefulView {
 public:
  explicit PlayToggle(double s) : size(s) {}
  double size;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class PlayToggleState : public kit::State<PlayToggle> {
 public:
  void initState() override {
    // Without a controller at this moment nothing is subscribed, so the button keeps the idle play
    // face. `initState` runs once per state, so a controller that appears later is not followed,
    // although `onTap` looks it up afresh.
    if (PlayerController* c = playerController()) {
      playing_ = c->activePlayerView().playing();
      loading_ = isLoading(c->activePlayerView().processingState());
      sub_ = c->playingStream().listen([this](const bool& on) {
        if (mounted()) setState([&] { playing_ = on; });
      });
      // The playback state comes with every position; only a change of its
      // loading flag matters here.
      stateSub_ = c->mediaSession().state.listen([this, c] {
        // The flag is read from the player again, as the listener gets no value. Comparing it
        // first keeps the frequent position updates from rebuilding the button.
        const bool loading = isLoading(c->activePlayerView().processingState());
        if (mounted() && loading != loading_) setState([&] { loading_ = loading; });
      });
    }
  }
  void dispose() override {
    sub_.cancel();
    stateSub_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const PanelColors p = panelColorsOf(ctx);
    const double size = view().size;
    // Playing wins over loading: buffering in the middle of a track keeps the pause icon, and the
    // spinner shows just before playback starts.
    const bool loading = loading_ && !playing_;
    ViewPtr content = loading ? kit::sizedBox(0.4 * size, 0.4 * size, spinner(p.onPrimary, 2.5))
                              : kit::icon(playing_ ? "pause" : "play_arrow",
                                          {.size = 0.5 * size, .color = p.onPrimary});
    // One key per face: the switcher fades when the key changes, while a rebuild with the same
    // face, such as a press, keeps its key and does not fade.
    content = kit::animatedSwitcher(kit::keyed(kit::Key(loading    ? "l"
                                                        : playing_ ? "p"
                                                                   : "s"),
                                               content),
                                    {.duration = 180ms});
    const bool playing = playing_;
    const kit::Color fill = p.primary;
    // The animated value is the corner radius as a share of the size. At 70 px it runs from 0.5
    // (35 px, a full circle) to 0.3 (21 px) when playback starts. The glow depends on the captured
    // `playing`, so it switches at once while the corners take 240 ms.
    ViewPtr box = kit::animatedValue<double>(
        playing ? 0.3 : 0.5, {.duration = 240ms, .curve = easeOutCubic()},
        [size, fill, playing, content](kit::BuildContext&, const double& ratio) -> ViewPtr {
          kit::BoxDecoration d;
          d.color = fill;
          d.borderRadius = kit::BorderRadius::circular(ratio * size);
          if (size >= 70)
            d.boxShadow = {kit::BoxShadow{
                fill.withOpacity(playing ? 0.30 : 0.14), {0, 6}, playing ? 20.0 : 10.0, 0}};
          return kit::sizedBox(size, size, kit::decorated(d, kit::center(content)));
        });
    box = kit::animatedScale(pressed_ ? 0.92 : 1.0, box,
                             {.duration = 130ms, .curve = easeOutCubic()});
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTapDown = [this](const kit::TapDetails&) { setPressed(true); };
    // A press that ends without a tap must also reset the flag, or the button would stay shrunk.
    g.onTapCancel = [this] { setPressed(false); };
    g.onTap = [this] {
      setPressed(false);
      if (PlayerController* pc = playerController())
        kit::spawn(quietly(playing_ ? pc->pause() : pc->play()));
    };
    return kit::tooltip(
        i18n::translate(playing_ ? "Пауза" : "Играть"),
        kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), box)));
  }

 private:
  void setPressed(bool on) {
    if (on != pressed_ && mounted()) setState([&] { pressed_ = on; });
  }

  static bool isLoading(ProcessingState st) {
    return st == ProcessingState::loading || st == ProcessingState::buffering;
  }

  kit::Subscription sub_, stateSub_;
  bool playing_ = false, loading_ = false, pressed_ = false;
};

std::unique_ptr<kit::StateBase> PlayToggle::createState() const {
  return std::make_unique<PlayToggleState>();
}

}  // namespace

kit::ViewPtr playToggleButton(double size) {
  return std::make_shared<PlayToggle>(size);
}

}  // namespace zevo::ui
