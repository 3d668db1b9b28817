/*
 * Asks Pango which fonts it would use for a text in a style. A throwaway layout carries the
 * family, size, weight and slant, Pango itemises and shapes it with any fallback, and each run's
 * font is then traced back to the fontconfig pattern that names its family and file.
 */
#include "toolkit/ui/text/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/ui/text/text_layout.h"

namespace zevo::kit {

std::vector<FontFace> fontFacesFor(const std::string& text, const TextStyle& style) {
  // Text laid out first makes the font map fonts prepared in the background
  // went into the default one, as it does for the app's first text.
  measureTextWidth(text, style);
  // A fresh context on the default map. The map must be fetched after the measuring above, since
  // that call may replace the default one.
  auto context =
      GRef<PangoContext>::adopt(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  auto layout = GRef<PangoLayout>::adopt(pango_layout_new(context.get()));
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
  PangoFontDescription* fd = pango_font_description_new();
  pango_font_description_set_family(fd, style.family.c_str());
  pango_font_description_set_absolute_size(fd, style.size * PANGO_SCALE);
  pango_font_description_set_weight(fd, PangoWeight(std::clamp(style.weight, 100, 1000)));
  pango_font_description_set_style(fd, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout.get(), fd);
  pango_font_description_free(fd);

  std::vector<FontFace> out;
  PangoLayoutIter* it = pango_layout_get_iter(layout.get());
  do {
    PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // In a do-while, continue jumps to the condition, so the iterator still advances. Pango gives
    // a null run at the end of each line.
    if (!run || !PANGO_IS_FC_FONT(run->item->analysis.font)) continue;
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(run->item->analysis.font));
    // Both strings belong to the pattern, so they are copied into the face and not freed here.
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    FontFace face;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
      face.family = reinterpret_cast<const char*>(family);
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) == FcResultMatch)
      face.file = reinterpret_cast<const char*>(file);
    out.push_back(std::move(face));
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return out;
}

}  // namespace zevo::kit
