/*
 * Turns the state of a progress bar into a stack of pill labels. Control starts in
 * progressTimePills, which asks timePillsLayout for positions and the clamped opacity, builds
 * nothing visible when it gets none, and otherwise formats the times and places the pills. Nothing
 * is kept between calls, so a moved pointer or a new position shows up once the caller builds
 * again with fresh options.
 */
#include "ui/common/artwork/time_pills.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

const kit::Color kPillBlack = kit::Color::fromARGB(0xFF141414);
const kit::Color kPillText = kit::Color::fromARGB(0xFFE6E6E6);

std::string two(long long v) { return (v < 10 ? "0" : "") + std::to_string(v); }

kit::ViewPtr pillText(std::string s, double size, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = 500;
  t.height = 1.0;
  t.tabularFigures = true;
  t.color = color;
  kit::ParagraphOptions o;
  o.maxLines = 1;
  o.softWrap = false;
  o.ellipsis = false;
  o.align = kit::TextAlign::center;
  o.shrinkToFit = true;  // a long time is drawn smaller rather than cut
  o.minShrink = 0.4;
  return kit::center(kit::text(std::move(s), t, o));
}

kit::ViewPtr pill(double w, double h, double radius, kit::Color bg, kit::ViewPtr content) {
  return kit::sizedBox(w, h,
                       kit::decorated({.color = bg, .borderRadius = kit::BorderRadius::circular(radius)},
                                      kit::padding(kit::EdgeInsets{4, 0, 4, 0}, std::move(content))));
}

}  // namespace

// Whole seconds are cut, not rounded: 59.9 s gives "0:59" and 3725 s gives "1:02:05".
std::string formatDurationText(std::chrono::microseconds duration) {
  if (duration.count() < 0) return "0:00";
  const long long total = duration.count() / 1'000'000;
  const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
  if (h == 0) return std::to_string(m) + ":" + two(s);
  return std::to_string(h) + ":" + two(m) + ":" + two(s);
}

kit::ViewPtr timePill(std::string text, kit::Color background, kit::Color textColor) {
  return pill(44, 18, 9, background, pillText(std::move(text), 11, textColor));
}

std::optional<TimePillsLayout> timePillsLayout(const ProgressTimePillsOptions& s) {
  // A NaN would pass through clamp unchanged, so non-finite values count as 0 first.
  const double v = std::clamp(std::isfinite(s.visibility) ? s.visibility : 0.0, 0.0, 1.0);
  // The negated comparison also turns away a NaN width, which "barWidth < 120" would let through.
  if (v <= 0.01 || !(s.barWidth >= 120)) return std::nullopt;
  TimePillsLayout l;
  l.alpha = v;
  l.top = s.raised ? 44 - 36 : 44 - 24;
  // 52 is the pill's 44 plus a margin of 8: on a bar of 400 it spans 348 to 392.
  l.rightLeft = std::max(s.barWidth - 52, 56.0);
  if (s.hovering && s.hoverX && std::isfinite(*s.hoverX) && s.hoverTime && s.barWidth >= 160) {
    // The label is 50 wide and centred on the pointer, hence the 25. Limiting its centre to 78
    // keeps its left edge at 53, just past the left pill's end at 52; the right side mirrors this.
    // At the minimum width of 160 the centre can move between 78 and 82.
    const double hi = std::max(s.barWidth - 78, 78.0);
    l.hoverLeft = std::clamp(*s.hoverX, 78.0, hi) - 25;
  }
  return l;
}

kit::ViewPtr progressTimePills(const ProgressTimePillsOptions& s) {
  const auto l = timePillsLayout(s);
  if (!l) return kit::sizedBox(0.0, 0.0);
  const double v = l->alpha;
  const kit::Color bg = kPillBlack.withOpacity(0.84 * v), fg = kPillText.withOpacity(v);
  kit::Children layers{
      kit::positioned({.left = 8, .top = l->top},
                      kit::keyed(kit::Key("desktop_progress_left_pill"), timePill(formatDurationText(s.position), bg, fg))),
      kit::positioned({.left = l->rightLeft, .top = l->top},
                      kit::keyed(kit::Key("desktop_progress_right_pill"), timePill(formatDurationText(s.duration), bg, fg))),
  };
  // hoverLeft is set only when hoverTime holds a value, so the dereference relies on that. The
  // label is 22 high against the pills' 18, and starting 2 higher gives them a common centre line.
  if (l->hoverLeft)
    layers.push_back(kit::positioned(
        {.left = *l->hoverLeft, .top = l->top - 2},
        kit::keyed(kit::Key("desktop_progress_hover_tooltip"),
                   pill(50, 22, 11, kPillBlack.withOpacity(0.9 * v),
                        pillText(formatDurationText(*s.hoverTime), 12, kit::Color{1, 1, 1, v})))));
  return kit::ignorePointer(
      true, kit::sizedBox(s.barWidth, s.barHeight, kit::stack(std::move(layers), kit::Alignment::topLeft(), kit::StackFit::expand)));
}

}  // namespace zevo::ui
