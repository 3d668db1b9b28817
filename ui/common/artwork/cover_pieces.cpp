/*
 * Builds the views for avatars, covers and collections out of toolkit boxes and networkArtwork. A
 * palette function first turns the theme's colours into the few a piece needs, and the builders
 * take that palette and keep no state between calls. The avatar, cover and thumb builders make
 * their placeholder first and also pass it on as the error view, so a missing address and a failed
 * load look alike. The two grids place four pictures as two rows of two: the mosaic loads them
 * directly, the collage goes through coverThumb.
 */
#include "ui/common/artwork/cover_pieces.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/piece_glyphs.h"

namespace zevo::ui {
namespace {

kit::Color fromArgb(kit::ArgbColor c) {
  return kit::Color::fromARGB(c.argb);
}

const kit::Color kFaintWhite{1, 1, 1, 0.08};

// The letters scale with the circle: a diameter of 40 gives a text size of 14.8.
kit::TextStyle initialsStyle(double diameter, kit::Color color) {
  kit::TextStyle t;
  t.size = 0.37 * diameter;
  t.weight = 700;
  t.color = color;
  return t;
}

}  // namespace

PiecePalette piecePalette(const kit::ColorScheme& s) {
  return {fromArgb(s.primaryContainer), fromArgb(s.onPrimaryContainer),
          fromArgb(s.onSurfaceVariant), fromArgb(s.outlineVariant)};
}

double avatarContentInset(double borderWidth) {
  // The content reaches half a unit under the border, so no gap shows between picture and ring. A
  // border of 2 insets by 1.5, and no border insets by 0 instead of going negative.
  return std::max(borderWidth - 0.5, 0.0);
}

kit::ViewPtr avatarCircle(const AvatarCircleOptions& opts, const PiecePalette& p) {
  const double d = opts.diameter;
  const kit::Color bg = opts.background.value_or(p.primaryContainer);
  const bool hasImage = opts.imageUrl && !opts.imageUrl->empty();
  kit::ParagraphOptions one;
  one.maxLines = 1;
  one.align = kit::TextAlign::center;
  // Used in two places: as the content when there is no address, and as the error view when there
  // is one.
  kit::ViewPtr fallback = kit::decorated(
      {.color = bg, .shape = kit::BoxShape::circle},
      kit::center(kit::text(opts.fallbackText,
                            initialsStyle(d, opts.textColor.value_or(p.onPrimaryContainer)), one)));
  kit::ViewPtr content = fallback;
  if (hasImage)
    content =
        networkArtwork(*opts.imageUrl, {.size = d, .images = opts.images, .errorView = fallback});
  const double inset = avatarContentInset(opts.borderWidth);
  // Without a picture the base circle has the same colour as the initials' circle, so the inset
  // leaves no visible rim. The clip radius is the full diameter, more than the half side a circle
  // needs.
  kit::Children layers{
      kit::decorated({.color = hasImage ? kArtworkTile : bg, .shape = kit::BoxShape::circle}),
      kit::padding(inset, kit::clipRRect(kit::BorderRadius::circular(d), content)),
  };
  // Added last so that the ring lies over the edge of the picture.
  if (opts.borderWidth > 0)
    layers.push_back(kit::decorated(
        {.border = kit::BorderSide{opts.borderColor.value_or(kFaintWhite), opts.borderWidth, {}},
         .shape = kit::BoxShape::circle}));
  return kit::sizedBox(
      d, d, kit::stack(std::move(layers), kit::Alignment::center(), kit::StackFit::expand));
}

kit::ViewPtr coverImage(const CoverImageOptions& opts, const PiecePalette& p) {
  const double s = opts.size, r = opts.radius;
  kit::ViewPtr placeholder = kit::colored(
      kArtworkTile, kit::center(pieceGlyph(PieceGlyph::note, 0.42 * s, p.onSurfaceVariant)));
  kit::ViewPtr content = placeholder;
  if (opts.imageUrl && !opts.imageUrl->empty())
    content = networkArtwork(*opts.imageUrl,
                             {.size = s, .images = opts.images, .errorView = placeholder});
  // From back to front: the tile, the picture and a thin ring. The picture is inset by 0.5 and its
  // radius shrinks by as much, 12 becoming 11.5, so its corners run parallel to the tile's. A
  // radius below 0.5 is held at 0.
  kit::Children layers{
      kit::decorated({.color = kArtworkTile, .borderRadius = kit::BorderRadius::circular(r)}),
      kit::padding(0.5,
                   kit::clipRRect(kit::BorderRadius::circular(std::max(r - 0.5, 0.0)), content)),
      kit::decorated({.borderRadius = kit::BorderRadius::circular(r),
                      .border = kit::BorderSide{kFaintWhite, 1, {}}}),
  };
  return kit::sizedBox(
      s, s, kit::stack(std::move(layers), kit::Alignment::center(), kit::StackFit::expand));
}

std::vector<std::string> mosaicCovers(const std::vector<std::string>& urls) {
  if (urls.empty()) return {};
  // The result holds 0, 1 or 4 covers and nothing between, which coverMosaic relies on when it
  // indexes 0 to 3. Three addresses give the first alone, six give the first four.
  if (urls.size() < 4) return {urls.front()};
  return {urls.begin(), urls.begin() + 4};
}

kit::ViewPtr coverMosaic(const std::vector<std::string>& urls, const PiecePalette& p,
                         ArtworkImages* images) {
  const auto shown = mosaicCovers(urls);
  if (shown.empty())
    return kit::colored(kArtworkTile,
                        kit::center(pieceGlyph(PieceGlyph::queueMusic, 40, p.onSurfaceVariant)));
  // The infinite sides make the lone cover fill its box. It is requested at 192 and each grid cell
  // at 96, half of that, as a cell spans half the side.
  if (shown.size() == 1)
    return kit::sizedBox(kit::kInfinity, kit::kInfinity,
                         networkArtwork(shown[0], {.size = 192, .images = images}));
  auto cell = [&](size_t i) {
    return kit::expanded(networkArtwork(shown[i], {.size = 96, .images = images}));
  };
  // The argument is the index of the row's left cover: line(0) shows 0 and 1, line(2) shows 2 and
  // 3.
  auto line = [&](size_t a) {
    return kit::expanded(
        kit::row({cell(a), cell(a + 1)}, {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  };
  return kit::column({line(0), line(2)}, {.direction = kit::Axis::vertical,
                                          .crossAxisAlignment = kit::CrossAxisAlignment::stretch});
}

CoverThumbPalette coverThumbPalette(const kit::ColorScheme& s) {
  return {fromArgb(s.surfaceContainerHigh), fromArgb(s.onSurfaceVariant)};
}

namespace {

// Turns away NaN, infinity, zero and negative sizes.
bool usable(double v) {
  return std::isfinite(v) && v > 0;
}

// A placeholder icon on the raised surface, at `size` or filling its box.
kit::ViewPtr raisedIcon(const char* glyph, double iconSize, std::optional<double> size,
                        const CoverThumbPalette& p) {
  kit::ViewPtr box =
      kit::colored(p.raised, kit::center(kit::icon(glyph, {.size = iconSize, .color = p.muted})));
  return size ? kit::sizedBox(*size, *size, box) : box;
}

}  // namespace

kit::ViewPtr coverThumb(const std::optional<std::string>& url, std::optional<double> size,
                        const CoverThumbPalette& p, ArtworkImages* images) {
  // A size that cannot be used counts as no size, so the thumb fills its box and no bad number
  // reaches the boxes or the picture request.
  if (size && !usable(*size)) size.reset();
  // The icon is 42 for a side of 100, and a fixed 40 when the side is unknown. The placeholder
  // already has its own sized box, so it can be returned as it is.
  kit::ViewPtr placeholder = raisedIcon("music_note", size ? 0.42 * *size : 40, size, p);
  if (!url || url->empty()) return placeholder;
  kit::ViewPtr image =
      networkArtwork(*url, {.size = size, .images = images, .errorView = placeholder});
  return size ? kit::sizedBox(*size, *size, image) : image;
}

kit::ViewPtr coverCollage(const std::vector<std::string>& urls, std::optional<double> size,
                          const CoverThumbPalette& p, std::optional<double> emptyIconSize,
                          ArtworkImages* images) {
  if (size && !usable(*size)) size.reset();
  // The caller's icon size comes first, then 0.36 of the side, 36 for 100, then 48.
  if (urls.empty())
    return raisedIcon("queue_music",
                      emptyIconSize ? *emptyIconSize
                      : size        ? 0.36 * *size
                                    : 48,
                      size, p);
  if (urls.size() < 4) return coverThumb(urls.front(), size, p, images);
  // A side of 120 gives cells of 60. Without a size, half stays empty and each thumb fills the
  // cell that its expanded row and column give it.
  std::optional<double> half;
  if (size) half = *size / 2;
  auto cell = [&](std::size_t i) { return kit::expanded(coverThumb(urls[i], half, p, images)); };
  auto line = [&](std::size_t first) {
    return kit::expanded(kit::row({cell(first), cell(first + 1)},
                                  {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  };
  kit::ViewPtr grid =
      kit::column({line(0), line(2)}, {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  return size ? kit::sizedBox(*size, *size, grid) : grid;
}

}  // namespace zevo::ui
