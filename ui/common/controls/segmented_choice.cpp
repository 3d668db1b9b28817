/*
 * Lays out and builds a row of choices with one highlighted, and limits how far the system text
 * scale may enlarge it. segmentLayout derives sizes from the width per option, and segmentedChoice
 * builds the cells from them. The overload without metrics waits until build time to read them
 * from the context. The result passes through clampedTextScaleView, which overrides the text scale
 * for its child when the ambient one is out of range.
 */
#include "ui/common/controls/segmented_choice.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/theme/safe_clamp.h"

namespace zevo::ui {

// For three options in the regular form, 320 px gives 104 each and the roomy sizes; 300 gives
// about 97, which is tight, with smaller icons, labels and padding; 240 gives about 77, which is
// very tight and drops the icons.
SegmentLayout segmentLayout(int options, std::optional<double> available, bool compact,
                            const LayoutMetrics& m) {
  SegmentLayout l;
  l.height = compact ? 32 : isCompactWindow(m) ? 38 : 44;
  l.trackPadding = compact ? 3 : 4;
  if (available && std::isfinite(*available)) {
    // Counts zero options as one, so there is no division by zero.
    const double n = options < 2 ? 1 : options;
    l.perOption = (std::max(*available, 0.0) - 8) / n;
  } else {
    // An unknown or unbounded width is treated as roomy, since 120 is above both limits below.
    l.perOption = 120;
  }
  l.tight = !compact && l.perOption < 102;
  l.veryTight = !compact && l.perOption < 78;
  if (compact) l.sidePadding = m.width() >= 345 ? 14 : 10;
  else l.sidePadding = l.tight ? 4 : 8;
  l.showIcons = !l.veryTight;
  l.iconSize = compact || l.tight ? 15 : 18;
  l.iconGap = l.tight ? 4 : 6;
  l.labelSize = compact ? 13 : l.tight ? 12.5 : 14;
  return l;
}

kit::ViewPtr segmentedChoice(const ControlPalette& p, std::vector<SegmentOption> options, int selected,
                             std::function<void(int)> onChanged, bool compact, const LayoutMetrics& metrics,
                             std::optional<double> available) {
  const SegmentLayout l = segmentLayout(int(options.size()), available, compact, metrics);
  static const kit::CurvePtr curve = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  const kit::ImplicitOptions anim{std::chrono::milliseconds(220), curve};
  const kit::Color primary = kit::Color::fromARGB(p.primary);
  kit::Children cells;
  // A `selected` outside the list simply leaves no segment highlighted.
  for (int i = 0; i < int(options.size()); ++i) {
    const bool on = i == selected;
    const kit::Color fg = kit::Color::fromARGB(on ? p.onPrimary : p.onSurfaceVariant);
    kit::TextStyle t;
    t.size = l.labelSize;
    t.weight = 700;
    t.color = fg;
    kit::ParagraphOptions one;
    // Label height must stay at one line because the pill has a fixed height; a long label shrinks
    // instead of wrapping.
    one.maxLines = 1;
    one.softWrap = false;
    one.shrinkToFit = true;
    kit::Children content;
    if (options[i].icon && l.showIcons) {
      content.push_back(controlIcon(*options[i].icon, l.iconSize, fg));
      content.push_back(kit::sizedBox(l.iconGap, std::nullopt));
    }
    content.push_back(kit::flexible(kit::text(options[i].label, t, one)));
    auto row = kit::row(std::move(content), {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                            .mainAxisSize = kit::MainAxisSize::min});
    const double h = l.height, side = l.sidePadding;
    // Just the pill's opacity animates, from clear to the full alpha of primary. The text and icon
    // colour depends on `on` and switches at once. Values are captured by copy because the builder
    // runs later.
    auto pill = kit::animatedValue<double>(on ? 1.0 : 0.0, anim, [=](kit::BuildContext&, const double& k) {
      kit::BoxDecoration d;
      d.color = primary.withOpacity(primary.a * k);
      d.borderRadius = kit::BorderRadius::circular(h / 2);
      return kit::sizedBox(std::nullopt, h,
                           kit::decorated(d, kit::padding(kit::EdgeInsets{side, 0, side, 0}, row)));
    });
    kit::Gestures g;
    // The tap reports the index even for the segment already selected, so onChanged has to cope
    // with that. Without a callback no tap handler is set.
    if (onChanged) g.onTap = [onChanged, i] { onChanged(i); };
    g.behavior = kit::HitBehavior::opaque;  // transparent parts take taps too
    auto cell = kit::gestureDetector(std::move(g), pill);
    // Regular cells share the row's width equally, while compact cells may stay as narrow as their
    // content.
    cells.push_back(compact ? kit::flexible(cell) : kit::expanded(cell));
  }
  kit::BoxDecoration track;
  track.color = kit::Color::fromARGB(p.surfaceContainerHigh);
  // The regular track has 4 px of padding, so adding 4 to the pill's radius keeps the two curves
  // parallel: at height 44 they are 22 and 26.
  track.borderRadius = kit::BorderRadius::circular(l.height / 2 + 4);
  auto body = kit::decorated(
      track, kit::padding(l.trackPadding,
                          kit::row(std::move(cells), {.mainAxisSize = compact ? kit::MainAxisSize::min
                                                                              : kit::MainAxisSize::max})));
  return clampedTextScaleView(compact ? kit::center(body) : body, 0.85, 1.08);
}

kit::ViewPtr segmentedChoice(const ControlPalette& p, std::vector<SegmentOption> options, int selected,
                             std::function<void(int)> onChanged, bool compact, std::optional<double> available) {
  return kit::builder([=](kit::BuildContext& ctx) {
    return segmentedChoice(p, options, selected, onChanged, compact, layoutMetricsOf(ctx), available);
  });
}

// Returns nothing when the ambient scale already fits, so the caller can skip the override. With a
// maximum of 1.08, an ambient 1.3 becomes 1.04 on a 300 px view but 1.08 at 330 px, where the cap
// of 1.12 is looser than the maximum.
std::optional<double> clampedTextScale(double ambient, double viewWidth, double minimum, double maximum) {
  const double cap = viewWidth < 310 ? 1.04 : viewWidth < 345 ? 1.12 : maximum;
  const double hi = std::min(maximum, cap);
  // NaN or infinity is taken as 1 before clamping; as that differs from the ambient value, an
  // override is then returned.
  const double scale = std::isfinite(ambient) ? ambient : 1.0;
  const double clamped = safeClamp(scale, minimum, hi);
  if (clamped == ambient) return std::nullopt;
  return clamped;
}

kit::ViewPtr clampedTextScaleView(kit::ViewPtr child, double minimum, double maximum) {
  return kit::builder([child, minimum, maximum](kit::BuildContext& ctx) -> kit::ViewPtr {
    const kit::MediaData& media = kit::mediaOf(ctx);
    if (media == kit::MediaData{}) return child;  // no view metrics above
    auto scale = clampedTextScale(media.textScale, media.size.width, minimum, maximum);
    if (!scale) return child;
    // Changes the text scale on a copy, so the child still sees the other media values as they
    // were.
    kit::MediaData inner = media;
    inner.textScale = *scale;
    return kit::mediaScope(inner, child);
  });
}

}  // namespace zevo::ui
