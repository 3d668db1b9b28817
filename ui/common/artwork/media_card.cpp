/*
 * Builds a result card from its options: picture, texts with an optional play pill, then the
 * optional equaliser mark and "more" button, all in one row. The options live in the view and are
 * read afresh at each build; the state adds just the hover flag, which picks the card colour.
 * Pointer enter and leave go through setHovered, which triggers the rebuild. Taps are passed
 * straight to the caller's callbacks.
 */
#include "ui/common/artwork/media_card.h"

#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/artwork/image_urls.h"
#include "ui/common/artwork/network_artwork.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

constexpr double kPicture = 84;

kit::Color c(std::uint32_t v) {
  return kit::Color::fromARGB(v);
}

class MediaCardView : public kit::StatefulView {
 public:
  explicit MediaCardView(MediaCardOptions o) : options(std::move(o)) {}
  MediaCardOptions options;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class MediaCardState : public kit::State<MediaCardView> {
 public:
  ViewPtr build(kit::BuildContext&) override {
    const MediaCardOptions& o = view().options;
    const MediaCardPalette& p = o.palette;
    // Shared by the tint and the clip so that their corners match; for a circle the radius is 84 /
    // 2 = 42, half the square's side.
    const kit::BorderRadius radius =
        o.circle ? kit::BorderRadius::circular(kPicture / 2) : kit::BorderRadius::circular(14);
    kit::BoxDecoration tile;
    tile.color = c(p.placeholder);
    tile.borderRadius = radius;
    // The placeholder is the bottom layer even when there is a picture, so it shows through while
    // the artwork is loading or if it fails.
    kit::Children layers{kit::decorated(
        tile, kit::sizedBox(kPicture, kPicture,
                            kit::center(kit::icon(o.placeholderIcon,
                                                  {.size = 36, .color = c(p.onSurfaceVariant)}))))};
    // The check returns false for an absent URL, so the dereference below it is reached just when
    // there is a value.
    if (isUsableImageUrl(o.imageUrl))
      layers.push_back(kit::fill(networkArtwork(*o.imageUrl, {.size = kPicture})));
    // The artwork fills its square box, so the rounding has to come from this clip.
    ViewPtr picture =
        kit::clipRRect(radius, kit::sizedBox(kPicture, kPicture, kit::stack(std::move(layers))));

    kit::TextStyle title;
    title.size = 20;
    title.weight = 800;
    title.color = c(p.onSurface);
    kit::TextStyle sub = title.withSize(13).withWeight(500).withColor(c(p.onSurfaceVariant));
    kit::Children texts{kit::text(o.title, title, {.maxLines = 1}), kit::sizedBox(std::nullopt, 4),
                        kit::text(o.subtitle, sub, {.maxLines = 2})};
    // The label alone decides whether the pill appears; onPlay isn't consulted, and a present but
    // empty label still gives a pill with its icon.
    if (o.playLabel) {
      kit::BoxDecoration pill;
      pill.color = c(p.primary);
      pill.borderRadius = kit::BorderRadius::circular(20);
      kit::TextStyle label = title.withSize(14).withWeight(700).withColor(c(p.onPrimary));
      ViewPtr button = kit::decorated(
          pill,
          kit::padding(kit::EdgeInsets::symmetric(16, 8),
                       kit::row({kit::icon(o.playing ? "pause" : "play_arrow",
                                           {.size = 20, .color = c(p.onPrimary), .filled = true}),
                                 kit::sizedBox(6, std::nullopt),
                                 kit::text(*o.playLabel, label, {.maxLines = 1})},
                                {.mainAxisSize = kit::MainAxisSize::min})));
      kit::Gestures g;
      g.behavior = kit::HitBehavior::opaque;
      // The same callback serves both the play and the pause icon and isn't told which one is
      // showing, so the caller has to know the playing state itself.
      g.onTap = o.onPlay;
      texts.push_back(kit::sizedBox(std::nullopt, 10));
      texts.push_back(kit::mouseRegion({.cursor = "pointer"},
                                       kit::gestureDetector(std::move(g), std::move(button))));
    }
    // The expanded text column takes the spare width, which pushes the equaliser mark and the
    // "more" button to the far end of the row.
    kit::Children parts{picture, kit::sizedBox(18, std::nullopt),
                        kit::expanded(kit::column(
                            std::move(texts), {.direction = kit::Axis::vertical,
                                               .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                               .mainAxisSize = kit::MainAxisSize::min}))};
    if (o.playing) {
      parts.push_back(kit::icon("equalizer", {.size = 24, .color = c(p.primary)}));
    }
    // An empty std::function tests false here. The gap before the button is added inside this
    // branch, so a card without the button has no stray space.
    if (o.onMore) {
      kit::Gestures more;
      more.behavior = kit::HitBehavior::opaque;
      more.onTap = o.onMore;
      parts.push_back(kit::sizedBox(8, std::nullopt));
      parts.push_back(kit::tooltip(
          i18n::translate("Ещё"),
          kit::mouseRegion(
              {.cursor = "pointer"},
              kit::gestureDetector(
                  std::move(more),
                  kit::sizedBox(
                      36, 36,
                      kit::center(kit::icon("more_horiz",
                                            {.size = 22, .color = c(p.onSurfaceVariant)})))))));
    }
    // The hover colour is chosen at build time, so a change of the flag shows only after a
    // rebuild.
    kit::BoxDecoration card;
    card.color = c(hovered_ ? p.hover : p.background);
    card.borderRadius = kit::BorderRadius::circular(22);
    ViewPtr body = kit::decorated(card, kit::padding(16, kit::row(std::move(parts))));
    // This detector wraps the whole card, with the pill and the "more" button nested inside it
    // with detectors of their own. A secondary tap shares the button's callback.
    kit::Gestures tap;
    tap.onTap = o.onTap;
    tap.onSecondaryTap = o.onMore;
    kit::HoverOptions hover;
    hover.cursor = "pointer";
    // These closures hold a plain pointer to the state; setHovered checks mounted() before it
    // calls setState.
    hover.onEnter = [this](const kit::PointerEvent&) { setHovered(true); };
    hover.onExit = [this](const kit::PointerEvent&) { setHovered(false); };
    return kit::mouseRegion(std::move(hover),
                            kit::gestureDetector(std::move(tap), std::move(body)));
  }

 private:
  void setHovered(bool h) {
    // A repeated enter or leave with the same value costs no rebuild.
    if (h != hovered_ && mounted()) setState([&] { hovered_ = h; });
  }
  // Kept in the state rather than the options, so callers neither supply nor see it.
  bool hovered_ = false;
};

std::unique_ptr<kit::StateBase> MediaCardView::createState() const {
  return std::make_unique<MediaCardState>();
}

}  // namespace

kit::ViewPtr mediaCard(MediaCardOptions options) {
  return std::make_shared<MediaCardView>(std::move(options));
}

}  // namespace zevo::ui
