/*
 * Builds the tiles, cards and covers of the home page as view trees. The hover-aware cards share
 * one shape: a hoverScale around a cached raster around a hoverBuilder, whose closure makes the
 * card's content for a given hover state. Those closures run after the function has returned, so
 * they capture their item, actions and palette by value. Pictures pass through artwork() with the
 * card's own placeholder as fallback, and mixCoverUrls() decides which pictures a mix shows.
 * homeArtistCardLooking() adds state of its own: it shows homeArtistCard() at once and again when
 * an awaited avatar lookup brings an address.
 */
#include "ui/home/home_cards.h"

#include <algorithm>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/home/home_view_helpers.h"
#include "ui/service/text_util.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;
constexpr kit::Color kDarkGround = kit::Color::fromARGB(0xFF2B292F);

kit::Gradient diagonal(kit::Color a, kit::Color b) {
  kit::LinearGradient g;
  g.begin = kit::Alignment::topLeft();
  g.end = kit::Alignment::bottomRight();
  g.colors = {a, b};
  return g;
}

// `top` over `under` (source-over, straight alpha).
kit::Color over(kit::Color top, kit::Color under) {
  // With `top` at 0.24 over an opaque colour, a = 0.24 + 1 * 0.76 = 1 and each channel becomes
  // 0.24 * t + 0.76 * u.
  const double a = top.a + under.a * (1 - top.a);
  // Two fully transparent colours give a = 0, and the channels below divide by a.
  if (a <= 0) return kit::kTransparent;
  auto ch = [&](double t, double u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}

// A picture that cannot be loaded (offline, gone) shows `placeholder`, the
// same one the card shows without an address.
ViewPtr artwork(const std::string& url, double size, ViewPtr placeholder) {
  NetworkArtworkOptions o;
  o.size = size;
  o.errorView = std::move(placeholder);
  return networkArtwork(url, o);
}

ViewPtr roundIconButton(double size, const char* iconName, kit::Color fill, kit::Color fg,
                        double iconSize, HomeAction onTap) {
  kit::BoxDecoration d;
  d.color = fill;
  d.shape = kit::BoxShape::circle;
  return homeTap(
      std::move(onTap),
      kit::sizedBox(
          size, size,
          kit::decorated(d, kit::center(kit::icon(
                                iconName, {.size = iconSize, .color = fg, .filled = true})))));
}

// The initial drawn on a card without a portrait: the first character in upper case, or "?" for an
// empty name. The length comes from the UTF-8 lead byte: "иван" starts with 0xD0, which is at
// least 0xC0 and below 0xE0, so n = 2 and the result is "И".
std::string firstLetter(const std::string& name) {
  if (name.empty()) return "?";
  // One UTF-8 character, upper-cased.
  std::size_t n = 1;
  // Plain char may be signed; without the cast a byte such as 0xD0 would compare as negative and
  // count as a character of one byte.
  const unsigned char c = static_cast<unsigned char>(name[0]);
  if (c >= 0xF0)
    n = 4;
  else if (c >= 0xE0)
    n = 3;
  else if (c >= 0xC0)
    n = 2;
  std::string s = name.substr(0, n);
  gchar* up = g_utf8_strup(s.c_str(), static_cast<gssize>(s.size()));
  std::string out = up ? up : s;
  g_free(up);
  return out;
}

// A card keeps its own raster inside its hover scaling: a scroll of the
// page or of its row moves it without painting it again, and the lift and
// press move the raster rather than cutting it.
ViewPtr cardRaster(ViewPtr card) {
  return kit::repaintBoundary(std::move(card));
}

}  // namespace

// `pause` picks only the glyph; the same onTap runs either way, so the caller's action must handle
// both states. The glyph is 0.55 of the disc: 24.2 on a 44 button.
ViewPtr roundPlayButton(double size, bool pause, HomeAction onTap, const HomePalette& p) {
  return roundIconButton(size, pause ? "pause" : "play_arrow", p.primary, p.onPrimary, size * 0.55,
                         std::move(onTap));
}

// Picks the addresses in order of preference: the tracks passed in, then the mix's own cover list,
// then the mix's own tracks. The choice falls on the first source that is not empty, and loadable
// addresses are filtered from it afterwards. The cover list is not cut to four here; mixCover()
// reads only the first four.
std::vector<std::string> mixCoverUrls(const Mix& mix, const std::vector<Track>& tracks) {
  std::vector<std::string> candidates = distinctArtworkUrls(tracks, 4);
  if (candidates.empty())
    candidates = !mix.coverUrls.empty() ? mix.coverUrls : distinctArtworkUrls(mix.tracks, 4);
  std::vector<std::string> out;
  for (auto& u : candidates)
    if (isLoadableImageUrl(u)) out.push_back(u);
  return out;
}

// Draws one of three covers by the number of addresses: none gives the icon on the gradient, one
// to three give the first picture at full size, four or more give a two-by-two grid.
ViewPtr mixCover(const Mix& mix, const std::vector<Track>& tracks, double size, double radius,
                 const HomePalette& p) {
  const std::vector<std::string> urls = mixCoverUrls(mix, tracks);
  auto gradient = [&](double corners) {
    kit::BoxDecoration d;
    d.gradient = diagonal(p.surfaceVariant, over(p.primary.withOpacity(0.24), p.surfaceHighest));
    if (corners > 0) d.borderRadius = kit::BorderRadius::circular(corners);
    return d;
  };
  // The icon grows with the cover within limits: 180 gives 50.4, held to 42; 100 gives 28; 58
  // gives 16.24, raised to 20.
  const double iconSize = std::clamp(0.28 * size, 20.0, 42.0);
  auto iconOnGradient = [&](double corners) {
    return kit::decorated(
        gradient(corners),
        kit::center(kit::icon(mix.icon, {.size = iconSize, .color = p.onSurfaceVariant})));
  };
  ViewPtr content;
  if (urls.empty()) {
    // The gradient takes the corners itself: a rounded clip would cost a
    // mask for every card of the row on every paint.
    return kit::sizedBox(size, size, iconOnGradient(radius));
  }
  // Two or three pictures cannot fill the four cells, so only the first is used.
  if (urls.size() < 4) {
    content = artwork(urls[0], size, iconOnGradient(0));
  } else {
    // `half` is the size asked of each picture; the layout itself leaves (size - 1.5) / 2 per
    // cell, so a 180 cover asks for 90 and shows 89.25.
    const double half = size / 2;
    auto cell = [&](int i) {
      return kit::expanded(artwork(urls[std::size_t(i)], half, kit::decorated(gradient(0))));
    };
    kit::FlexOptions r{.spacing = 1.5};
    kit::FlexOptions c{.direction = kit::Axis::vertical, .spacing = 1.5};
    content = kit::column({kit::expanded(kit::row({cell(0), cell(1)}, r)),
                           kit::expanded(kit::row({cell(2), cell(3)}, r))},
                          c);
  }
  // Pictures have square corners, so here the clip is needed. surfaceContainer lies beneath them
  // and shows through the 1.5 gaps of the grid.
  return kit::sizedBox(size, size,
                       kit::clipRRect(kit::BorderRadius::circular(radius),
                                      kit::decorated(homeBox(p.surfaceContainer, 0), content)));
}

// The picture is asked for at 58, the side of the box in which quickAccessTile() places an item's
// visual. The placeholder is given no size here, so whoever shows it must bound it.
ViewPtr playlistTileVisual(const std::optional<std::string>& url, const HomePalette& p) {
  kit::BoxDecoration d;
  d.gradient = diagonal(p.surfaceVariant, over(p.primary.withOpacity(0.24), p.surfaceHighest));
  ViewPtr placeholder = kit::decorated(
      d, kit::center(kit::icon("queue_music", {.size = 24, .color = p.onSurfaceVariant})));
  if (url) return artwork(*url, 58, placeholder);
  return placeholder;
}

// Hovering neither scales nor lifts the tile, since hoverScale is 1 and hoverLift 0; the border,
// the fill and an added play button show it instead. Pressing shrinks the tile to 0.985.
ViewPtr quickAccessTile(const QuickAccessItem& item, const HomePalette& p) {
  return hoverScale(
      {.pressedScale = 0.985, .hoverScale = 1, .hoverLift = 0},
      cardRaster(hoverBuilder(
          [item, p](bool hovered) -> ViewPtr {
            kit::BorderSide border{hovered
                                       ? p.primary.withOpacity(0.28)
                                       : (p.backgroundActive ? kit::kWhite.withOpacity(0.08)
                                                             : p.outlineVariant.withOpacity(0.22)),
                                   1};
            kit::TextStyle t = homeText(13.5, 700, p.onSurface);
            t.height = 1.18;
            // Only the picture is clipped, to the tile's left corners: a
            // rounded clip over the whole tile costs a mask for everything
            // drawn in it, and the fill takes the corners itself.
            ViewPtr body = kit::row({kit::clipRRect(kit::BorderRadius::only(14, 0, 0, 14),
                                                    kit::sizedBox(58, 58, item.visual)),
                                     kit::sizedBox(12, std::nullopt),
                                     kit::expanded(kit::text(item.title, t, {.maxLines = 2})),
                                     kit::sizedBox(hovered ? 48 : 12, std::nullopt)});
            // Order is depth: the fill lies at the bottom, the body above it and the play button,
            // if there is one, on top. The fill's colour fades over 200 ms, while the border
            // changes at once.
            std::vector<ViewPtr> layers{
                kit::fill(kit::animatedValue<kit::Color>(
                    hovered ? p.card : p.glass, {.duration = std::chrono::milliseconds(200)},
                    [](kit::BuildContext&, const kit::Color& c) {
                      return kit::decorated(homeBox(c, 14), nullptr);
                    })),
                body};
            // The button stands centred in the tile's height, 11 + 36 + 11 = 58. It reaches 47 in
            // from the right edge, which is why the body's right gap widens from 12 to 48 on
            // hover: the title then wraps before it.
            if (hovered)
              layers.push_back(kit::positioned({.top = 11, .right = 11},
                                               roundPlayButton(36, false, item.onPlay, p)));
            ViewPtr tile = kit::sizedBox(
                std::nullopt, 58, kit::stack(std::move(layers), kit::Alignment::centerLeft()));
            return homeTap(item.onOpen, kit::decorated(homeBox(std::nullopt, 14, border), tile));
          },
          "pointer")));
}

// A track card 158 wide. Two flags decide what is on show: hovering adds both buttons, while
// isCurrent keeps the play button, tints the title and thickens the border without a hover.
ViewPtr homeTrackCard(const HomeTrackCardArgs& a, const HomePalette& p) {
  return hoverScale(
      {.pressedScale = 0.97, .hoverScale = 1, .hoverLift = -2},
      cardRaster(hoverBuilder(
          [a, p](bool hovered) -> ViewPtr {
            const bool hasArt = a.track.artwork && !a.track.artwork->empty();
            auto placeholder = [&](double corners) {
              return kit::decorated(
                  homeBox(p.surfaceVariant, corners),
                  kit::center(kit::icon("music_note", {.size = 40, .color = p.onSurfaceVariant})));
            };
            // Only a picture needs the rounded clip; the placeholder's box
            // takes the corners itself.
            ViewPtr cover =
                hasArt
                    ? kit::clipRRect(kit::BorderRadius::circular(20),
                                     kit::decorated(homeBox(kDarkGround, 0),
                                                    artwork(*a.track.artwork, 158, placeholder(0))))
                    : placeholder(20);
            kit::BorderSide border = a.isCurrent ? kit::BorderSide{p.primary, 2}
                                     : hovered   ? kit::BorderSide{p.primary.withOpacity(0.45), 1}
                                               : kit::BorderSide{kit::kWhite.withOpacity(0.08), 1};
            // The border is a layer of its own above the cover, as a picture would hide a border
            // drawn beneath it.
            std::vector<ViewPtr> layers{kit::fill(cover),
                                        kit::fill(kit::decorated(homeBox(std::nullopt, 20, border)))};
            // Without an onMore the button runs onMenu.
            if (hovered)
              layers.push_back(kit::positioned(
                  {.top = 8, .right = 8},
                  kit::keyed(kit::Key("home_card_more"),
                             roundIconButton(32, "more_horiz", kit::kBlack.withOpacity(0.7),
                                             kit::kWhite, 18, a.onMore ? a.onMore : a.onMenu))));
            // isPlaying chooses the glyph, so a current but paused track keeps a visible button
            // with the play arrow.
            if (hovered || a.isCurrent)
              layers.push_back(
                  kit::positioned({.right = 8, .bottom = 8},
                                  kit::keyed(kit::Key("home_card_play"),
                                             roundPlayButton(44, a.isPlaying, a.onPlayPause, p))));
            kit::TextStyle title = homeText(13.5, 600, a.isCurrent ? p.primary : p.onSurface);
            const std::string artist = a.track.artist.empty() ? "Неизвестный" : a.track.artist;
            ViewPtr body = kit::column(
                {kit::sizedBox(158, 158, kit::stack(std::move(layers))),
                 kit::sizedBox(std::nullopt, 8), kit::text(a.track.title, title, {.maxLines = 1}),
                 kit::text(artist, homeText(12, 400, p.onSurfaceVariant), {.maxLines = 1})},
                {.direction = kit::Axis::vertical,
                 .crossAxisAlignment = kit::CrossAxisAlignment::start,
                 .mainAxisSize = kit::MainAxisSize::min});
            return homeTap(a.onTap, kit::sizedBox(158, std::nullopt, body), nullptr, a.onMenu);
          },
          "pointer")));
}

// The mix's own tracks go to mixCover(), so their artwork is preferred and the mix's cover list
// serves when they have none.
ViewPtr homeMixCard(const Mix& mix, HomeAction onOpen, HomeAction onPlay, const HomePalette& p) {
  return hoverScale(
      {.pressedScale = 0.97, .hoverScale = 1, .hoverLift = -2},
      cardRaster(hoverBuilder(
          [mix, onOpen, onPlay, p](bool hovered) -> ViewPtr {
            kit::BorderSide border{
                hovered ? p.primary.withOpacity(0.45) : kit::kWhite.withOpacity(0.08), 1};
            std::vector<ViewPtr> layers{
                mixCover(mix, mix.tracks, 180, 20, p),
                kit::fill(kit::decorated(homeBox(std::nullopt, 20, border)))};
            if (hovered)
              layers.push_back(kit::positioned({.right = 8, .bottom = 8},
                                               roundPlayButton(44, false, onPlay, p)));
            kit::TextStyle sub = homeText(11.8, 400, p.onSurfaceVariant);
            sub.height = 1.22;
            ViewPtr body = kit::column(
                {kit::sizedBox(180, 180, kit::stack(std::move(layers))),
                 kit::sizedBox(std::nullopt, 8),
                 kit::text(mix.title, homeText(13.8, 700, p.onSurface), {.maxLines = 1}),
                 kit::text(mix.subtitle, sub, {.maxLines = 2})},
                {.direction = kit::Axis::vertical,
                 .crossAxisAlignment = kit::CrossAxisAlignment::start,
                 .mainAxisSize = kit::MainAxisSize::min});
            return homeTap(onOpen, kit::sizedBox(180, std::nullopt, body));
          },
          "pointer")));
}

// The portrait comes from `avatarUrl` alone; pick.avatarUrl is not read here. That lets the
// stateful card below pass in an address it has found itself.
ViewPtr homeArtistCard(const ArtistPick& pick, const std::optional<std::string>& avatarUrl,
                       HomeAction onOpen, HomeAction onPlay, const HomePalette& p) {
  return hoverScale(
      {.pressedScale = 0.97, .hoverScale = 1, .hoverLift = -2},
      cardRaster(hoverBuilder(
          [pick, avatarUrl, onOpen, onPlay, p](bool hovered) -> ViewPtr {
            kit::BoxDecoration d;
            d.shape = kit::BoxShape::circle;
            d.gradient =
                diagonal(p.surfaceVariant, over(p.primary.withOpacity(0.22), p.surfaceHighest));
            // The disc with the initial is built in either case: it is the whole face without a
            // loadable address and the picture's fallback with one.
            ViewPtr face = kit::decorated(
                d, kit::center(kit::text(firstLetter(pick.name), homeText(38, 800, p.onSurface))));
            if (isLoadableImageUrl(avatarUrl)) {
              face = kit::clipRRect(
                  kit::BorderRadius::circular(62),
                  kit::decorated(homeBox(kDarkGround, 0), artwork(*avatarUrl, 124, face)));
            }
            kit::BoxDecoration ring;
            ring.shape = kit::BoxShape::circle;
            ring.border = hovered ? kit::BorderSide{p.primary.withOpacity(0.65), 2}
                                  : kit::BorderSide{kit::kWhite.withOpacity(0.10), 1};
            std::vector<ViewPtr> layers{kit::fill(face), kit::fill(kit::decorated(ring))};
            if (hovered)
              layers.push_back(kit::positioned(
                  {.right = 2, .bottom = 2},
                  kit::tooltip(i18n::translate("Волна артиста"),
                               roundPlayButton(40, false, onPlay, p))));
            ViewPtr body =
                kit::column({kit::sizedBox(124, 124, kit::stack(std::move(layers))),
                             kit::sizedBox(std::nullopt, 10),
                             kit::text(pick.name, homeText(13.5, 700, p.onSurface),
                                       {.align = kit::TextAlign::center, .maxLines = 1}),
                             kit::text(pick.reason, homeText(11.5, 500, p.onSurfaceVariant),
                                       {.align = kit::TextAlign::center, .maxLines = 1})},
                            {.direction = kit::Axis::vertical,
                             .crossAxisAlignment = kit::CrossAxisAlignment::center,
                             .mainAxisSize = kit::MainAxisSize::min});
            return homeTap(onOpen, kit::sizedBox(132, std::nullopt, body));
          },
          "pointer")));
}

namespace {

// Keeps an artist card's avatar between rebuilds and looks it up when the pick has none. The
// public fields are filled by homeArtistCardLooking() before the view is handed out.
class LookingArtistCard : public kit::StatefulView {
 public:
  ArtistPick pick;
  ArtistAvatarLookup lookup;
  HomeAction onOpen, onPlay;
  HomePalette palette;
  // avatarUrl_ holds what build() shows: the pick's own address, a found one or nothing. take() is
  // the only place that starts a lookup, at first and again when the pick's name or address
  // changes.
  class S : public kit::State<LookingArtistCard> {
   public:
    void initState() override { take(); }
    void didUpdateView(const LookingArtistCard& old) override {
      // New actions or colours reach build() through view() and need no new lookup; only a changed
      // name or address of the pick starts over.
      if (old.pick.name == view().pick.name && old.pick.avatarUrl == view().pick.avatarUrl) return;
      scope_.cancel();
      take();
    }
    ViewPtr build(kit::BuildContext&) override {
      const LookingArtistCard& v = view();
      return homeArtistCard(v.pick, avatarUrl_, v.onOpen, v.onPlay, v.palette);
    }

   private:
    void take() {
      // Overwrites an address found for the previous artist, so the new one does not appear with
      // the wrong face while its lookup runs.
      avatarUrl_ = view().pick.avatarUrl;
      if (avatarUrl_ || !view().lookup) return;
      // The name is trimmed into a string of its own because it travels into the coroutine and is
      // compared on return. A name of blanks alone is not looked up.
      std::string name(text::trim(view().pick.name));
      if (name.empty()) return;
      scope_.spawn(look(weakThis<S>(), view().lookup, std::move(name)));
    }
    // Static, with its own copies and a weak pointer: nothing here touches the state through
    // `this` after the wait, and the lookup does not keep a removed card alive.
    static kit::Task<void> look(std::weak_ptr<S> weak, ArtistAvatarLookup lookup,
                                std::string name) {
      std::optional<std::string> found;
      try {
        found = co_await lookup(name);
      } catch (...) {
      }
      // During the wait the card may have been destroyed or unmounted, and a lookup that threw
      // leaves `found` empty; in these cases the card is left as it was.
      auto s = weak.lock();
      if (!s || !s->mounted() || !found || found->empty()) co_return;
      // Drops a late answer for an earlier artist: if the lookup began for "A" and the view now
      // has "B", the found address must not be shown.
      if (std::string(text::trim(s->view().pick.name)) != name) co_return;
      s->setState([&] { s->avatarUrl_ = found; });
    }
    std::optional<std::string> avatarUrl_;
    kit::TaskScope scope_;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

// The returned view shows the pick's own address or the initial straight away. With an empty
// `lookup` no search starts.
ViewPtr homeArtistCardLooking(ArtistPick pick, ArtistAvatarLookup lookup, HomeAction onOpen,
                              HomeAction onPlay, const HomePalette& p) {
  auto v = std::make_shared<LookingArtistCard>();
  v->pick = std::move(pick);
  v->lookup = std::move(lookup);
  v->onOpen = std::move(onOpen);
  v->onPlay = std::move(onPlay);
  v->palette = p;
  return v;
}

// A tap on the card runs onTap; the badge at the corner is a mark without an action of its own,
// and hovering only changes its glyph.
ViewPtr sharedWaveFriendCard(const UserSummary& friendCard, HomeAction onTap,
                             const HomePalette& p) {
  return hoverScale(
      {.pressedScale = 0.97, .hoverScale = 1, .hoverLift = -1.5},
      cardRaster(hoverBuilder(
          [friendCard, onTap, p](bool hovered) -> ViewPtr {
            kit::BoxDecoration disc;
            disc.shape = kit::BoxShape::circle;
            disc.color = p.primaryContainer;
            ViewPtr face = kit::decorated(
                disc, kit::center(kit::text(firstLetter(friendCard.name),
                                            homeText(24, 800, p.onPrimaryContainer))));
            if (isLoadableImageUrl(friendCard.avatarUrl)) {
              face = kit::clipRRect(kit::BorderRadius::circular(37),
                                    artwork(*friendCard.avatarUrl, 74, face));
            }
            kit::BoxDecoration rim;
            rim.shape = kit::BoxShape::circle;
            rim.gradient = diagonal(p.primary, p.tertiary);
            // The gradient rim is a larger disc behind the face: padding of 2.5 on each side of 74
            // makes 79, the side of the picture box below.
            ViewPtr avatar = kit::decorated(
                rim, kit::padding(
                         2.5, kit::sizedBox(74, 74, face)));
            kit::BoxDecoration badge;
            badge.shape = kit::BoxShape::circle;
            badge.color = p.primary;
            badge.border = kit::BorderSide{p.surfaceContainer, 2};
            ViewPtr mark = kit::sizedBox(
                26, 26,
                kit::decorated(badge, kit::center(kit::icon(
                                          hovered ? "play_arrow" : "waves",
                                          {.size = 14, .color = p.onPrimary, .filled = true}))));
            ViewPtr picture = kit::sizedBox(
                79, 79, kit::stack({avatar, kit::positioned({.right = 0, .bottom = 0}, mark)}));
            std::vector<ViewPtr> lines{picture, kit::sizedBox(std::nullopt, 8),
                                       kit::text(friendCard.name, homeText(13, 700, p.onSurface),
                                                 {.align = kit::TextAlign::center, .maxLines = 1})};
            if (friendCard.username && !friendCard.username->empty())
              lines.push_back(kit::text("@" + *friendCard.username,
                                        homeText(11, 400, p.onSurfaceVariant),
                                        {.align = kit::TextAlign::center, .maxLines = 1}));
            const kit::BorderSide border{
                hovered ? p.primary.withOpacity(0.42)
                        : (p.backgroundActive ? kit::kWhite.withOpacity(0.08)
                                              : p.outlineVariant.withOpacity(0.22)),
                1};
            ViewPtr body = kit::padding(
                kit::EdgeInsets::symmetric(8, 10),
                kit::center(kit::column(std::move(lines),
                                        {.direction = kit::Axis::vertical,
                                         .crossAxisAlignment = kit::CrossAxisAlignment::center,
                                         .mainAxisSize = kit::MainAxisSize::min})));
            // The animated fill is given no corners, so this card is clipped as a whole, unlike
            // quickAccessTile(). The body sets the height of the stack and the fill follows it.
            ViewPtr card = kit::clipRRect(
                kit::BorderRadius::circular(20),
                kit::stack(
                    {kit::fill(kit::animatedColor(hovered ? p.card : p.glass, nullptr,
                                                  {.duration = std::chrono::milliseconds(200)})),
                     body}));
            return homeTap(onTap,
                           kit::sizedBox(124, std::nullopt,
                                         kit::decorated(homeBox(std::nullopt, 20, border), card)));
          },
          "pointer")));
}

// A heading with an action link, over a card that holds the hint. The title takes the free width
// and is cut to one line, so a long one does not push the link out of the row.
ViewPtr homeEmptySection(const std::string& title, const std::string& hint,
                         const std::string& actionLabel, HomeAction onAction,
                         const HomePalette& p) {
  kit::TextStyle t = homeText(20, 800, p.onSurface);
  t.letterSpacing = -0.3;
  ViewPtr link = homeTap(onAction,
                         kit::row({kit::text(actionLabel, homeText(13.5, 700, p.primary)),
                                   kit::icon("chevron_right", {.size = 18, .color = p.primary})},
                                  {.mainAxisSize = kit::MainAxisSize::min}),
                         "home_empty_action");
  kit::TextStyle h = homeText(13.5, 400, p.onSurfaceVariant);
  ViewPtr card = kit::decorated(
      homeBox(p.surfaceContainer, 20),
      kit::padding(kit::EdgeInsets::symmetric(18, 16),
                   kit::row({kit::icon("favorite", {.size = 24, .color = p.primary}),
                             kit::sizedBox(12, std::nullopt), kit::expanded(kit::text(hint, h))})));
  return kit::column({kit::row({kit::expanded(kit::text(title, t, {.maxLines = 1})), link}),
                      kit::sizedBox(std::nullopt, 8), card},
                     {.direction = kit::Axis::vertical,
                      .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                      .mainAxisSize = kit::MainAxisSize::min});
}

}  // namespace zevo::ui
