#include "ui/common/controls/preset_swatch.h"

#include "toolkit/ui/views.h"

namespace zevo::ui {

kit::ViewPtr presetSwatchView(const PresetSwatch& s, bool selected) {
  auto c = [](std::uint32_t argb) { return kit::Color::fromARGB(argb); };
  auto dot = [&](std::uint32_t argb, double size) {
    kit::BoxDecoration d;
    d.shape = kit::BoxShape::circle;
    d.color = c(argb);
    return kit::sizedBox(size, size, kit::decorated(d));
  };
  kit::TextStyle title;
  title.size = 12.5;
  title.weight = 700;
  title.color = c(s.onSurface);
  kit::ParagraphOptions one;
  one.maxLines = 1;
  kit::BoxDecoration card;
  card.color = c(s.surface);
  card.borderRadius = kit::BorderRadius::circular(18);
  card.border = kit::BorderSide{selected ? c(s.primary) : c(s.outline), selected ? 2.0 : 1.0, {}};
  kit::BoxDecoration strip;
  strip.color = c(s.surfaceHigh);
  strip.borderRadius = kit::BorderRadius::circular(12);
  return kit::sizedBox(
      120, 92,
      kit::decorated(
          card, kit::padding(10, kit::column({kit::decorated(strip, kit::padding(8, kit::row(
                                                                        {dot(s.primary, 22), dot(s.secondary, 16),
                                                                         dot(s.tertiary, 12)},
                                                                        {.spacing = 6}))),
                                               kit::sizedBox(std::nullopt, 8.0),
                                               kit::text(s.title, title, one)},
                                              {.direction = kit::Axis::vertical,
                                               .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                               .mainAxisSize = kit::MainAxisSize::min}))));
}

}  // namespace zevo::ui
