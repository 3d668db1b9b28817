#pragma once
// Display pieces without actions of their own that several screens share:
// the round avatar with initials, the rounded cover with a note
// placeholder, the four-cover mosaic of a collection, and the square cover
// thumb and collage of the library, playlist and profile pages. Pictures
// load through networkArtwork at the size they are shown.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/theme/scheme.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/artwork/network_artwork.h"

namespace zevo::ui {

// The theme colours the pieces draw with.
struct PiecePalette {
  kit::Color primaryContainer, onPrimaryContainer, onSurfaceVariant, outlineVariant;
  bool operator==(const PiecePalette&) const = default;
};
PiecePalette piecePalette(const kit::ColorScheme& scheme);

// The dark tile behind every picture.
inline constexpr kit::Color kArtworkTile = kit::Color::fromARGB(0xFF2B292F);

struct AvatarCircleOptions {
  std::optional<std::string> imageUrl;  // shown when present and not empty
  double diameter = 40;
  std::string fallbackText;               // the initials
  std::optional<kit::Color> background;   // default: primary container
  std::optional<kit::Color> textColor;    // default: on-primary container
  std::optional<kit::Color> borderColor;  // default: white at 0.08
  double borderWidth = 0;
  ArtworkImages* images = nullptr;
};
// The content is inset by max(border width − 0.5, 0) and clipped to a
// circle; a picture that fails to load gives the initials in its place.
double avatarContentInset(double borderWidth);
kit::ViewPtr avatarCircle(const AvatarCircleOptions& opts, const PiecePalette& palette);

struct CoverImageOptions {
  std::optional<std::string> imageUrl;
  double size = 48;
  double radius = 12;
  ArtworkImages* images = nullptr;
};
kit::ViewPtr coverImage(const CoverImageOptions& opts, const PiecePalette& palette);

// Which covers the mosaic shows: none, the first alone (one to three), or
// the first four in a 2 × 2 grid.
std::vector<std::string> mosaicCovers(const std::vector<std::string>& urls);
// Fills its box.
kit::ViewPtr coverMosaic(const std::vector<std::string>& urls, const PiecePalette& palette,
                         ArtworkImages* images = nullptr);

// The cover thumb's and collage's placeholder: the raised surface (surface
// container high) under an icon in the secondary text colour.
struct CoverThumbPalette {
  kit::Color raised, muted;
  bool operator==(const CoverThumbPalette&) const = default;
};
CoverThumbPalette coverThumbPalette(const kit::ColorScheme& scheme);

// A square artwork, cropped to cover and decoded for its size; a missing or
// empty address, or a picture that fails, shows a music note on the raised
// surface. Without a size it fills its box.
kit::ViewPtr coverThumb(const std::optional<std::string>& url, std::optional<double> size,
                        const CoverThumbPalette& palette, ArtworkImages* images = nullptr);
// Up to four artworks as one square: fewer than four show the first as a
// thumb, four or more the first four as half-size thumbs in reading order;
// none shows a queue-music icon (`emptyIconSize`, else 0.36 of the side, 48
// without a size) on the raised surface. Square corners: users clip it.
kit::ViewPtr coverCollage(const std::vector<std::string>& urls, std::optional<double> size,
                          const CoverThumbPalette& palette,
                          std::optional<double> emptyIconSize = std::nullopt,
                          ArtworkImages* images = nullptr);

}  // namespace zevo::ui
