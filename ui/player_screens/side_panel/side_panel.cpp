/*
 * Builds the side panel as a three-tab switcher over the chosen tab's content and hooks it into
 * the shell. The navigation state is what drives it: a tap calls setSideTab, the panel listens to
 * the navigation and rebuilds, and the pill and the content both follow from the same shown mode.
 * The lyrics view comes from a process-wide builder, which also decides whether its tab is
 * enabled. Installation sets that builder before it fills the shell's slots.
 */
#include "ui/player_screens/side_panel/side_panel.h"

#include <chrono>
#include <memory>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/motion/animated_tile.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/lyrics/lyrics_panel.h"
#include "ui/player/player_controller.h"
#include "ui/player_screens/side_panel/panel_colors.h"
#include "ui/player_screens/side_panel/queue_actions.h"
#include "ui/player_screens/side_panel/queue_panel.h"
#include "ui/player_screens/side_panel/queue_row.h"
#include "ui/player_screens/side_panel/similar_cache.h"
#include "ui/player_screens/side_panel/similar_panel.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/social/room_session.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace std::chrono_literals;

// One builder for the process, empty until it is set; the reference serves both reading and
// writing. It is never deleted, so it stays valid even for code that runs during static
// destruction.
SideLyricsBuilder& lyricsBuilder() {
  static SideLyricsBuilder* b = new SideLyricsBuilder();
  return *b;
}

const kit::CurvePtr& easeOutCubic() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

// One segment of the switcher: its label over the sliding pill when
// selected; a faint hover tint otherwise; dimmed and inert when disabled.
class SideTabButton : public kit::StatefulView {
 public:
  SideTabButton(std::string l, bool s, bool e, std::function<void()> t)
      : label(std::move(l)), selected(s), enabled(e), onTap(std::move(t)) {}
  std::string label;
  bool selected = false, enabled = true;
  std::function<void()> onTap;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SideTabButtonState : public kit::State<SideTabButton> {
 public:
  ViewPtr build(kit::BuildContext& ctx) override {
    const SideTabButton& v = view();
    const PanelColors p = panelColorsOf(ctx);
    kit::Color colour = v.selected ? p.onPrimary : p.onSurfaceVariant;
    // Dimming comes after the choice of colour, so a tab that is both selected and disabled shows
    // onPrimary at 0.38.
    if (!v.enabled) colour = colour.withOpacity(0.38);
    // The animation can call its builder after this build has returned, so the lambda needs its
    // own copy of the label and not a reference into the view.
    const std::string label = v.label;
    ViewPtr text = kit::animatedValue<kit::Color>(
        colour, {.duration = 160ms, .curve = easeOutCubic()},
        [label](kit::BuildContext&, const kit::Color& c) {
          kit::TextStyle s;
          s.size = 12.5;
          s.weight = 700;
          s.color = c;
          return kit::center(kit::padding(kit::EdgeInsets::symmetric(6, 0),
                                          kit::text(label, s, {.maxLines = 1, .softWrap = false})));
        });
    kit::BoxDecoration d;
    // The enabled test matters even though a disabled tab gets no pointer region: hovered_ may
    // still be true from before it was disabled.
    d.color =
        hovered_ && !v.selected && v.enabled ? p.onSurface.withOpacity(0.06) : kit::kTransparent;
    d.borderRadius = kit::BorderRadius::circular(999);
    ViewPtr body = kit::decorated(d, text);
    // Returning here leaves out the tap, the hand cursor and the hover tracking in one step.
    if (!v.enabled) return body;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = v.onTap;
    return kit::mouseRegion({.onEnter =
                                 [weak = weakThis<SideTabButtonState>()](const kit::PointerEvent&) {
                                   if (auto s = weak.lock()) s->hover(true);
                                 },
                             .onExit =
                                 [weak = weakThis<SideTabButtonState>()](const kit::PointerEvent&) {
                                   if (auto s = weak.lock()) s->hover(false);
                                 },
                             .cursor = "pointer"},
                            kit::gestureDetector(std::move(g), body));
  }

 private:
  void hover(bool on) {
    if (on != hovered_ && mounted()) setState([&] { hovered_ = on; });
  }
  bool hovered_ = false;
};

std::unique_ptr<kit::StateBase> SideTabButton::createState() const {
  return std::make_unique<SideTabButtonState>();
}

ViewPtr sideTabs(DesktopNavState& nav, DesktopSideMode shown, kit::BuildContext& ctx) {
  const PanelColors p = panelColorsOf(ctx);
  // The callbacks outlive this call but hold a reference to the navigation object itself, which
  // outlives the view.
  auto select = [&nav](DesktopSideMode m) {
    return [&nav, m] {
      // Compares with the real mode and not the shown one. If sideMode is none and lastSideMode is
      // queue, the first tab looks selected, yet tapping it still calls setSideTab.
      if (nav.sideMode != m) nav.setSideTab(m);
    };
  };
  const int index = sideTabIndex(shown);
  // The order of the buttons must match sideTabIndex, and the count given below must match their
  // number; otherwise the pill sits under the wrong label.
  kit::Children buttons{
      kit::expanded(std::make_shared<SideTabButton>(translate("Далее"), index == 0, true,
                                                    select(DesktopSideMode::queue))),
      kit::expanded(std::make_shared<SideTabButton>(
          translate("Текст"), index == 1, sideLyricsAvailable(), select(DesktopSideMode::lyrics))),
      kit::expanded(std::make_shared<SideTabButton>(translate("Похожие"), index == 2, true,
                                                    select(DesktopSideMode::related)))};
  return segmentedTabs(
      {.selected = index,
       .count = 3,
       .pill = p.primary,
       .background = p.backgroundActive ? kit::kWhite.withOpacity(0.09) : p.surfaceContainerHigh,
       .height = 40,
       .inset = 3},
      kit::row(std::move(buttons), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
}

// The lyrics of the playing track, fresh for every song.
class SideLyricsHost : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SideLyricsHostState : public kit::State<SideLyricsHost> {
 public:
  // Without a controller there is nothing to listen to, and build shows the hint instead.
  void initState() override {
    if (PlayerController* c = playerController()) {
      sub_ = c->mediaSession().item.listen([this] {
        if (mounted()) setState();
      });
    }
  }
  // The listener captures a bare this, so the subscription has to end with the state.
  void dispose() override { sub_.cancel(); }
  ViewPtr build(kit::BuildContext& ctx) override {
    PlayerController* c = playerController();
    // No player and no current track both end up as nullopt.
    const std::optional<Track> t = c ? c->currentTrack() : std::nullopt;
    if (!t) return panelMessage(translate("Включи любой трек, чтобы увидеть текст"), 14, 400, ctx);
    const auto& make = lyricsBuilder();
    // The disabled tab blocks taps, but the navigation may hold the lyrics mode anyway, so an
    // unset builder must be handled before it is called.
    if (!make) return kit::sizedBox(0, 0);
    // A new track changes the key, so the toolkit drops the old lyrics state and starts afresh. A
    // repeated event for the same track gives the same key and keeps that state.
    const std::string key = "side_lyr_" + trackMatchKey(*t);
    return kit::keyed(kit::Key(key), make(*t, key));
  }

 private:
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> SideLyricsHost::createState() const {
  return std::make_unique<SideLyricsHostState>();
}

ViewPtr contentFor(DesktopSideMode mode, DesktopNavState& nav) {
  // No default case, so the compiler can warn when a mode is added. None falls through to the
  // queue exactly as in sideTabIndex, which keeps pill and content in step.
  switch (mode) {
    case DesktopSideMode::lyrics:
      return kit::keyed(kit::Key("side_lyrics"), std::make_shared<SideLyricsHost>());
    case DesktopSideMode::related:
      return kit::keyed(kit::Key("side_related"), similarPanel());
    case DesktopSideMode::queue:
    case DesktopSideMode::none:
      break;
  }
  return kit::keyed(kit::Key("side_queue"), queuePanel({.nav = &nav}));
}

}  // namespace

int sideTabIndex(DesktopSideMode mode) {
  switch (mode) {
    case DesktopSideMode::lyrics:
      return 1;
    case DesktopSideMode::related:
      return 2;
    case DesktopSideMode::queue:
    case DesktopSideMode::none:
      break;
  }
  return 0;
}

// Closing from the lyrics tab gives sideMode none and lastSideMode lyrics, so the result is
// lyrics, index 1, and the content does not jump to the queue. If both are none, the result is
// none and index 0.
DesktopSideMode shownSideMode(const DesktopNavState& nav) {
  return nav.sideMode != DesktopSideMode::none ? nav.sideMode : nav.lastSideMode;
}

// Notifies nobody: a panel already on screen sees the change at its next rebuild.
void setSideLyricsBuilder(SideLyricsBuilder builder) {
  lyricsBuilder() = std::move(builder);
}
bool sideLyricsAvailable() {
  return static_cast<bool>(lyricsBuilder());
}

ViewPtr sidePanel(DesktopNavState& nav) {
  return kit::listenableBuilder(nav, [&nav](kit::BuildContext& ctx) -> ViewPtr {
    // Read once per rebuild and used for the tabs, the tile index and the content, so the three
    // cannot disagree.
    const DesktopSideMode shown = shownSideMode(nav);
    return kit::column(
        {kit::padding(kit::EdgeInsets::only(12, 14, 12, 6), sideTabs(nav, shown, ctx)),
         kit::expanded(
             animatedTile({.index = sideTabIndex(shown), .duration = 135ms, .slideDistance = 14},
                          contentFor(shown, nav)))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  });
}

void installSidePanel(ShellSlots& slots) {
  // Inside a listening room the queue plays through the room's player.
  setListeningRoomTest([] { return roomSession().inRoom(); });
  // The lyrics tab; the panel keys it by the track ("side_lyr_" + its key).
  setSideLyricsBuilder([](const core::Track& track, const std::string&) -> kit::ViewPtr {
    // The key argument is ignored here because the host already wraps the result in it.
    return std::make_shared<LyricsPanel>(track, false);
  });
  // The slots are indexed by the mode's numeric value. All three get the same factory, since the
  // panel picks its tab from the navigation; none is left out, so its slot is not touched.
  for (DesktopSideMode m :
       {DesktopSideMode::queue, DesktopSideMode::lyrics, DesktopSideMode::related})
    slots.sidePanels[std::size_t(m)] = [](DesktopNavState& nav) { return sidePanel(nav); };
  // The cached lists follow what this user played.
  addUserStateReset([]() -> kit::Task<void> {
    // Nothing is awaited; the co_return below is what makes this lambda a coroutine that yields a
    // Task.
    similarTracksCache().clear();
    co_return;
  });
}

}  // namespace zevo::ui
