/*
 * Builds one row of a mix's list from its arguments and a palette. A hover wrapper rebuilds the
 * row when the pointer enters or leaves; from that flag and the playback flags the row picks its
 * leading mark, colours and opacities. The artist's name has a hover state of its own, so pointing
 * at it restyles just the name. Taps go out through the callbacks the row was given, and nothing
 * here changes the track, the favourite or the playback itself.
 */
#include "ui/home/mix_track_row.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/tracks/like_button.h"
#include "ui/common/tracks/track_list.h"
#include "ui/home/home_rules.h"
#include "ui/home/home_view_helpers.h"
#include "ui/service/text_util.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// Needs its own state because the row's hover flag covers the whole row, while the underline
// belongs to the name alone.
class ArtistLink : public kit::StatefulView {
 public:
  ArtistLink(std::string t, kit::TextStyle s, kit::Color h, std::function<void()> a)
      : text(std::move(t)), style(s), hover(h), action(std::move(a)) {}
  std::string text;
  kit::TextStyle style;
  kit::Color hover;
  std::function<void()> action;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class ArtistLinkState : public kit::State<ArtistLink> {
 public:
  ViewPtr build(kit::BuildContext&) override {
    // A copy, so the hover colour and underline do not stick to the view's own style.
    kit::TextStyle s = view().style;
    if (hovered_) {
      s.color = view().hover;
      s.underline = true;
    }
    kit::HoverOptions h;
    h.cursor = "pointer";
    h.onEnter = [this](const kit::PointerEvent&) { setState([&] { hovered_ = true; }); };
    h.onExit = [this](const kit::PointerEvent&) { setState([&] { hovered_ = false; }); };
    kit::Gestures g;
    g.onTap = view().action;
    g.behavior = kit::HitBehavior::opaque;
    return kit::mouseRegion(h, kit::gestureDetector(g, kit::text(view().text, s, {.maxLines = 1})));
  }

 private:
  bool hovered_ = false;
};

std::unique_ptr<kit::StateBase> ArtistLink::createState() const {
  return std::make_unique<ArtistLinkState>();
}

}  // namespace

// Hover is tested first, and then isCurrent is not looked at: (true, false, true) gives the pause
// button, while (false, false, true) gives the rank. The caller therefore has to pass isPlaying
// just for the row that is really playing.
MixRowLead mixRowLead(bool hovered, bool isCurrent, bool isPlaying) {
  if (hovered) return isPlaying ? MixRowLead::pauseButton : MixRowLead::playButton;
  if (!isCurrent) return MixRowLead::rank;
  return isPlaying ? MixRowLead::equaliser : MixRowLead::pausedGlyph;
}

// An artist of spaces alone trims to nothing and is no link, even with an action.
bool mixRowArtistLinked(const core::Track& track, bool hasAction) {
  return hasAction && !text::trim(track.artist).empty();
}

// Arguments and palette are captured by value, as the builder runs again on hover changes, after
// this call and its references have ended.
ViewPtr mixTrackRow(MixTrackRowArgs a, const HomePalette& p) {
  return hoverBuilder(
      [a, p](bool hovered) -> ViewPtr {
        const MixRowLead lead = mixRowLead(hovered, a.isCurrent, a.isPlaying);
        ViewPtr leading;
        switch (lead) {
          // Both buttons run the same callback and differ only in the glyph, so the owner of the
          // callback decides whether to play or to pause.
          case MixRowLead::playButton:
          case MixRowLead::pauseButton:
            leading = homeTap(
                a.onPlayPause,
                kit::sizedBox(
                    32, 32,
                    kit::center(kit::icon(lead == MixRowLead::pauseButton ? "pause" : "play_arrow",
                                          {.size = 20,
                                           .color = a.isCurrent ? p.primary : p.onSurface,
                                           .filled = true}))));
            break;
          case MixRowLead::rank: {
            kit::TextStyle r = homeText(13, 600, p.onSurfaceVariant);
            r.tabularFigures = true;
            leading = kit::text(std::to_string(a.rank), r,
                                {.align = kit::TextAlign::center, .maxLines = 1});
            break;
          }
          case MixRowLead::pausedGlyph:
            leading = kit::icon("pause", {.size = 18, .color = p.primary, .filled = true});
            break;
          case MixRowLead::equaliser:
            leading = kit::icon("equalizer", {.size = 18, .color = p.primary});
            break;
        }
        kit::BoxDecoration d;
        d.color = p.surfaceHigh;
        // The note tile is made first because it serves twice: as the cover when there is no
        // loadable address, and otherwise as the fallback handed to the picture.
        ViewPtr cover = kit::decorated(
            d, kit::center(kit::icon("music_note", {.size = 20, .color = p.onSurfaceVariant})));
        if (isLoadableImageUrl(a.track.artwork)) {
          // A picture that cannot be loaded shows the note as well.
          NetworkArtworkOptions o;
          o.size = 42;
          o.errorView = cover;
          cover = networkArtwork(*a.track.artwork, o);
        }
        kit::TextStyle title =
            a.isCurrent ? homeText(14.5, 800, p.primary) : homeText(14.5, 600, p.onSurface);
        kit::TextStyle artistStyle = homeText(12.5, 400, p.onSurfaceVariant);
        ViewPtr artist;
        if (mixRowArtistLinked(a.track, bool(a.onArtist))) {
          artist =
              std::make_shared<ArtistLink>(a.track.artist, artistStyle, p.onSurface, a.onArtist);
        } else {
          artist =
              kit::text(a.track.artist.empty() ? i18n::translate("Неизвестный") : a.track.artist,
                        artistStyle, {.maxLines = 1});
        }
        // The app's heart, showing the page's favourite and running the
        // page's toggle.
        ViewPtr like = kit::animatedOpacity(
            a.isLiked || hovered ? 1.0 : 0.0,
            kit::keyed(kit::Key("mix_like_" + std::to_string(a.rank)),
                       kit::builder([track = a.track, liked = a.isLiked,
                                     onLike = a.onLike](kit::BuildContext& ctx) {
                         // The surrounding builder is there for its context: the hover callback
                         // gets just a bool, and the heart's palette needs the theme. The heart
                         // fades to opacity 0 rather than being left out, so it keeps its place in
                         // the row.
                         return likeButton({.track = track,
                                            .iconSize = 18,
                                            .buttonSize = 34,
                                            .palette = likeButtonPalette(themeContextOf(ctx)),
                                            .liked = liked,
                                            .onToggle = onLike});
                       })),
            {.duration = std::chrono::milliseconds(120)});
        kit::TextStyle dur = homeText(12.5, 400, p.onSurfaceVariant);
        dur.tabularFigures = true;
        // Unlike the heart, this stays faintly visible without hover.
        ViewPtr more = kit::animatedOpacity(
            hovered ? 1.0 : 0.45,
            kit::tooltip(
                i18n::translate("Ещё"),
                homeTap(a.onMore, kit::sizedBox(32, 32,
                                                kit::center(kit::icon(
                                                    "more_horiz",
                                                    {.size = 18, .color = p.onSurfaceVariant}))))),
            {.duration = std::chrono::milliseconds(120)});
        // The fixed parts take 98 px before the texts (34 + 10 + 42 + 12) and 160 px after them
        // (70 + 52 + 4 + 34). With the 10 px side padding, an 800 px row leaves 522 px for title
        // and artist, each held to one line.
        ViewPtr line = kit::row({
            kit::sizedBox(34, 34, kit::center(leading)),
            kit::sizedBox(10, std::nullopt),
            kit::sizedBox(42, 42, kit::clipRRect(kit::BorderRadius::circular(10), cover)),
            kit::sizedBox(12, std::nullopt),
            kit::expanded(kit::column({kit::text(a.track.title, title, {.maxLines = 1}),
                                       kit::sizedBox(std::nullopt, 2), artist},
                                      {.direction = kit::Axis::vertical,
                                       .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                       .mainAxisSize = kit::MainAxisSize::min})),
            // 70 px: the table header's column before the durations.
            kit::sizedBox(70, std::nullopt, kit::align(kit::Alignment::centerRight(), like)),
            kit::sizedBox(
                52, std::nullopt,
                kit::align(kit::Alignment::centerRight(),
                           kit::text(formatTrackTime(a.track.duration_sec), dur, {.maxLines = 1}))),
            kit::sizedBox(4, std::nullopt),
            kit::sizedBox(34, std::nullopt, kit::center(more)),
        });
        // The current row's tint beats the hover tint. Its opacity is scaled by the colour's own
        // alpha, so a palette colour that is already translucent stays in proportion: alpha 0.5
        // ends as 0.275.
        const kit::Color fill = a.isCurrent
                                    ? p.primaryContainer.withOpacity(0.55 * p.primaryContainer.a)
                                : hovered ? p.onSurface.withOpacity(0.06)
                                          : kit::kTransparent;
        ViewPtr body = kit::stack(
            {kit::fill(kit::clipRRect(
                 kit::BorderRadius::circular(14),
                 kit::animatedColor(fill, nullptr, {.duration = std::chrono::milliseconds(200)}))),
             kit::padding(kit::EdgeInsets::symmetric(10, 7), line)});
        kit::Gestures g;
        g.onTap = a.onTap;
        // A secondary tap runs the same action as the more button. The opaque hit behaviour below
        // makes the gaps between the row's parts tappable too.
        g.onSecondaryTap = a.onMore;
        g.behavior = kit::HitBehavior::opaque;
        return kit::gestureDetector(std::move(g), body);
      },
      "pointer");
}

}  // namespace zevo::ui
