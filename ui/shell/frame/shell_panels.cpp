#include "ui/shell/frame/shell_panels.h"

#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/tracks/like_button.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// The page title's style; sidePanelFrame starts from it and replaces only the size and the letter
// spacing.
kit::TextStyle titleStyle(const ShellColors& c) {
  kit::TextStyle t;
  t.size = 28;
  t.weight = 800;
  t.letterSpacing = -0.6;
  t.color = argb(c.onSurface);
  return t;
}

// A failed play or pause ends here without a message; the button keeps showing what the controller
// reports.
kit::Task<void> ignoringFailure(kit::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

class PlayerBarSlot : public kit::StatefulView {
 public:
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Holds nothing of the track itself, only which controller it follows and the subscription to it.
class PlayerBarSlotState : public kit::State<PlayerBarSlot> {
 public:
  void initState() override { attach(); }
  // The subscription's callback captures this state, so it has to end before the state goes away.
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext& ctx) override {
    // Repeated in every build because the controller may have appeared since the last one; with
    // the same controller it does nothing.
    attach();
    const ShellColors& c = shellColorsOf(ctx);
    ShellPlayback* p = playerControllerOrNull();
    std::string title = p ? p->title() : std::string();
    const std::string artist = p ? p->artist() : std::string();
    const bool playing = p && p->playing();
    // Covers both a missing controller and a controller whose title is empty.
    if (title.empty()) title = translate("Ничего не играет");

    kit::TextStyle t;
    t.size = 15;
    t.weight = 700;
    t.color = argb(c.onSurface);
    kit::TextStyle a;
    a.size = 13;
    a.weight = 500;
    a.color = argb(c.onSurfaceVariant);
    kit::Children lines{kit::text(title, t, {.maxLines = 1, .softWrap = false})};
    // An empty artist adds no line at all, so the title stands alone in the vertical centre of the
    // bar.
    if (!artist.empty()) lines.push_back(kit::text(artist, a, {.maxLines = 1, .softWrap = false}));

    kit::BoxDecoration coverBox;
    coverBox.color = argb(c.surfaceContainerHighest);
    coverBox.borderRadius = kit::BorderRadius::circular(12);
    // Used twice: as the cover when the track has no artwork address, and as the picture shown
    // when its artwork fails to load.
    ViewPtr glyph = kit::decorated(coverBox, kit::center(shellIcon("music_note", 26, argb(c.onSurfaceVariant))));
    const auto art = p ? p->artworkUrl() : std::nullopt;
    ViewPtr cover = kit::sizedBox(
        56, 56,
        art ? kit::clipRRect(kit::BorderRadius::circular(12), networkArtwork(*art, {.size = 56, .errorView = glyph}))
            : glyph);

    kit::BoxDecoration disc;
    // The outline colour marks a button that has no controller behind it; a tap on it then does
    // nothing.
    disc.color = argb(p ? c.onSurface : c.outline);
    disc.shape = kit::BoxShape::circle;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;
    g.onTap = [] {
      // Looked up again at the tap instead of captured from the build, so the tap reaches the
      // controller of that moment and its current playing state.
      ShellPlayback* pb = playerControllerOrNull();
      if (!pb) return;
      kit::spawn(ignoringFailure(pb->playing() ? pb->pause() : pb->play()));
    };
    ViewPtr button = kit::tooltip(
        translate(playing ? "Пауза" : "Играть"),
        kit::mouseRegion({.cursor = "pointer"},
                         kit::gestureDetector(std::move(g),
                                              kit::sizedBox(46, 46, kit::decorated(disc, kit::center(shellIcon(playing ? "pause" : "play_arrow", 26, argb(c.surface))))))));

    // The playing track's heart; disabled while nothing is current.
    ViewPtr heart = likeButton({.track = p ? p->currentTrack() : std::nullopt,
                                .palette = likeButtonPalette(themeContextOf(ctx))});

    kit::BoxDecoration bar;
    bar.color = argb(c.surfaceContainer);
    bar.borderRadius = kit::BorderRadius::circular(22);
    bar.border = kit::BorderSide{withAlpha(c.outlineVariant, 0.6), 1};
    // Only the height is fixed; the width comes from the parent, and the expanded text column
    // takes what the cover, heart and button leave.
    return kit::sizedBox(
        std::nullopt, kPlayerBarHeight,
        kit::decorated(bar, kit::padding(kit::EdgeInsets::symmetric(12, 0),
                                         kit::row({cover, kit::sizedBox(14, std::nullopt),
                                                   kit::expanded(kit::column(std::move(lines),
                                                                             {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                                                              .crossAxisAlignment = kit::CrossAxisAlignment::start})),
                                                   heart, kit::sizedBox(10, std::nullopt), button,
                                                   kit::sizedBox(6, std::nullopt)},
                                                  {.crossAxisAlignment = kit::CrossAxisAlignment::center}))));
  }

 private:
  // Follows the controller once it exists (it is made in the start-up's
  // audio phase, which may end after the first build).
  void attach() {
    ShellPlayback* p = playerControllerOrNull();
    // Compares identity only, which lets initState and each build call this freely without
    // subscribing twice.
    if (p == attached_) return;
    attached_ = p;
    // The old controller is let go first, so a change to null also leaves no callback behind.
    sub_.cancel();
    if (p) sub_ = p->onChanged([this] { setState(); });
  }
  ShellPlayback* attached_ = nullptr;
  kit::Subscription sub_;
};

std::unique_ptr<kit::StateBase> PlayerBarSlot::createState() const {
  return std::make_unique<PlayerBarSlotState>();
}

}  // namespace

std::string pageTitle(const DesktopNavState& nav) {
  switch (nav.tab) {
    case DesktopNavTab::home: return translate("Главная");
    case DesktopNavTab::search: return translate("Поиск");
    case DesktopNavTab::library: return translate("Медиатека");
    case DesktopNavTab::favorites: return translate("Избранное");
    case DesktopNavTab::week: return translate("Моя неделя");
    case DesktopNavTab::history: return translate("История");
    case DesktopNavTab::profile: return translate("Профиль");
    case DesktopNavTab::settings: return translate("Настройки");
    case DesktopNavTab::account: return translate("Аккаунт");
    case DesktopNavTab::notifications: return translate("Уведомления");
    case DesktopNavTab::together: return translate("Слушать вместе");
    case DesktopNavTab::player: return translate("Сейчас играет");
    case DesktopNavTab::userProfile:
      // The handle "dj" gives "@dj"; a missing or empty one gives the general profile title.
      return nav.userHandle && !nav.userHandle->empty() ? "@" + *nav.userHandle : translate("Профиль");
    case DesktopNavTab::artist:
      return nav.artistName && !nav.artistName->empty() ? *nav.artistName : translate("Исполнитель");
    case DesktopNavTab::sharedPlaylist: return translate("Плейлист");
    case DesktopNavTab::album:
      // The same test as in shellPage: with neither a track nor an album the home page is shown,
      // so its title is used too. The mix below follows the same rule.
      if (!nav.albumTrack && !nav.album.has_value()) return translate("Главная");
      return translate("Альбом");
    case DesktopNavTab::collection:
      return nav.collection.has_value() ? translate("Плейлист") : translate("Главная");
  }
  // Reached only by a value outside the listed tabs.
  return "";
}

std::string sideModeTitle(DesktopSideMode mode) {
  switch (mode) {
    case DesktopSideMode::queue: return translate("Очередь");
    case DesktopSideMode::lyrics: return translate("Текст");
    case DesktopSideMode::related: return translate("Похожие");
    // `none` leaves the switch and yields an empty title, so its frame shows a bare panel.
    case DesktopSideMode::none: break;
  }
  return "";
}

ViewPtr pageFrame(std::string title) {
  // The closure owns the title because it runs after this call has returned, and may run again on
  // a rebuild; for that reason the text is passed on without being moved out.
  return kit::builder([title = std::move(title)](kit::BuildContext& ctx) -> ViewPtr {
    const ShellColors& c = shellColorsOf(ctx);
    return kit::padding(kit::EdgeInsets::only(28, 8, 28, 0),
                        kit::align(kit::Alignment::topLeft(),
                                   kit::text(title, titleStyle(c), {.maxLines = 1, .softWrap = false})));
  });
}

ViewPtr sidePanelFrame(DesktopSideMode mode) {
  // The mode is captured rather than its title, so the title is translated anew at each build,
  // unlike pageFrame's, which is fixed by its caller.
  return kit::builder([mode](kit::BuildContext& ctx) -> ViewPtr {
    const ShellColors& c = shellColorsOf(ctx);
    // A copy to change: 28 becomes 18 and the spacing -0.6 becomes -0.3, while the weight of 800
    // and the colour stay.
    kit::TextStyle t = titleStyle(c);
    t.size = 18;
    t.letterSpacing = -0.3;
    kit::BoxDecoration panel;
    panel.color = argb(c.surfaceContainerLow);
    panel.borderRadius = kit::BorderRadius::circular(20);
    return kit::decorated(panel, kit::padding(kit::EdgeInsets::only(18, 16, 18, 0),
                                              kit::align(kit::Alignment::topLeft(),
                                                         kit::text(sideModeTitle(mode), t, {.maxLines = 1}))));
  });
}

// Takes no arguments, since the bar finds its controller by itself; shellPlayerBarSlot uses it
// when the slot gives no view.
ViewPtr shellPlayerBar() { return std::make_shared<PlayerBarSlot>(); }

}  // namespace zevo::ui
