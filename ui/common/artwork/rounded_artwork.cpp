#include "ui/common/artwork/rounded_artwork.h"

#include "toolkit/ui/widgets/views.h"
#include "ui/common/artwork/network_artwork.h"
#include "ui/common/artwork/piece_glyphs.h"
#include "ui/common/theme_colors/theme_scope.h"

namespace zevo::ui {

kit::ViewPtr roundedArtwork(RoundedArtworkOptions o) {
  return kit::builder([o](kit::BuildContext& ctx) -> kit::ViewPtr {
    const auto& scheme = themeContextOf(ctx).theme.colors;
    // A scheme without a container colour falls back to its primary.
    const kit::ArgbColor fill =
        scheme.primaryContainer.argb ? scheme.primaryContainer : scheme.primary;
    kit::ViewPtr note =
        kit::colored(kit::Color::fromARGB(fill.argb),
                     kit::center(pieceGlyph(PieceGlyph::note, o.size * 0.45,
                                            kit::Color::fromARGB(scheme.primary.argb))));
    // A picture that cannot be loaded shows the tile of a track without one.
    kit::ViewPtr content =
        o.url && !o.url->empty()
            ? networkArtwork(*o.url, {.size = o.size, .images = o.images, .errorView = note})
            : note;
    return kit::clipRRect(kit::BorderRadius::circular(o.radius),
                          kit::sizedBox(o.size, o.size, content));
  });
}

}  // namespace zevo::ui
