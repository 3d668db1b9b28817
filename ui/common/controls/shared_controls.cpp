/*
 * Builds small tappable controls as views from a palette, the current state and a callback. A
 * control is put together from the inside out: a body painted with the colour, text style and fill
 * helpers, then tap handling, and for several of them a press scale or a tooltip around it.
 * Nothing here remembers a selection or a play state: a tap runs the callback, and the new look
 * comes when the owner builds the control again with new arguments. Builders that run later, on
 * hover or during an animation, hold copies of the palette and state.
 */
#include "ui/common/controls/shared_controls.h"

#include <algorithm>
#include <chrono>

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/controls/hover_scale.h"

namespace zevo::ui {
namespace {

using kit::Color;
using namespace std::chrono_literals;

Color col(std::uint32_t argb) {
  return Color::fromARGB(argb);
}
// `a` is a share of 1, so 0.38 means 38 % opacity.
Color at(std::uint32_t argb, double a) {
  return Color::fromARGB(argb).withOpacity(a);
}

kit::TextStyle style(double size, int weight, Color color) {
  kit::TextStyle t;
  t.family = kit::kDefaultFontFamily;  // "Onest" first
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

// The second control point's y of 1.275 carries the curve past 1 before it settles, so values
// driven by it overshoot their target and need a clamp where that must not show. One instance is
// made on first use and shared by later calls.
const kit::CurvePtr& radiusCurve() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.175, 0.885, 0.32, 1.275);
  return c;
}
// Both control points have a y within 0..1, so unlike radiusCurve this one stays in that range and
// can feed colour blends directly.
const kit::CurvePtr& chipCurve() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

// `enabled` changes nothing here but the cursor name; a builder must test it itself before it
// lights up on hover.
kit::ViewPtr hoverable(std::function<kit::ViewPtr(bool)> build, bool enabled) {
  return hoverBuilder(std::move(build), enabled ? "pointer" : "");
}

// An empty action returns the child without a gesture detector, which is how disabled controls
// ignore taps. With an action, opaque hit behaviour makes transparent parts of the child count
// too, such as the corners around a round fill.
kit::ViewPtr tappable(Action onTap, kit::ViewPtr child) {
  if (!onTap) return child;
  kit::Gestures g;
  g.onTap = std::move(onTap);
  g.behavior = kit::HitBehavior::opaque;
  return kit::gestureDetector(std::move(g), std::move(child));
}

// An empty message means no tooltip, so callers pass their string on without a check of their own.
kit::ViewPtr withTooltip(const std::string& message, kit::ViewPtr child) {
  if (message.empty()) return child;
  return kit::tooltip(message, std::move(child));
}

kit::BoxDecoration fill(Color c, double radius) {
  kit::BoxDecoration d;
  d.color = c;
  d.borderRadius = kit::BorderRadius::circular(radius);
  return d;
}

// `text` is a copy, so switching on tabular figures leaves the caller's style alone. Equal digit
// widths keep the pill from changing size between, say, 11 and 48.
kit::ViewPtr countPill(int count, kit::EdgeInsets pad, Color fillColor, kit::TextStyle text) {
  text.tabularFigures = true;
  return kit::decorated(fill(fillColor, 999),
                        kit::padding(pad, kit::text(std::to_string(count), text)));
}

kit::ParagraphOptions twoLines() {
  kit::ParagraphOptions o;
  o.maxLines = 2;
  o.ellipsis = true;
  return o;
}

}  // namespace

namespace {

// Shared by both icon button overloads, which differ in the `glyph` function alone. The glyph is
// drawn anew when the hover state changes, in a colour fixed when the button is built.
kit::ViewPtr iconButtonWith(const ControlPalette& p, std::string tooltip,
                            std::function<kit::ViewPtr(Color)> glyph, bool active, double size,
                            Action onPressed) {
  // Read before onPressed is moved into the tap handler below; afterwards it could no longer tell
  // whether there was an action.
  const bool enabled = static_cast<bool>(onPressed);
  // Being disabled outranks `active`: such a button shows the faded icon, though its background
  // keeps the active tint.
  Color iconColor = !enabled ? at(p.onSurfaceVariant, 0.38)
                    : active ? col(p.primary)
                             : col(p.onSurfaceVariant);
  auto body = hoverable(
      [=](bool hovered) {
        Color bg = active ? at(p.onSurface, 0.09) : kit::kTransparent;
        // Hover replaces the active tint instead of adding to it: 0.09 becomes 0.11.
        if (hovered && enabled) bg = at(p.onSurface, 0.11);
        return kit::sizedBox(size, size,
                             kit::decorated(fill(bg, size / 2), kit::center(glyph(iconColor))));
      },
      enabled);
  // A press shrinks the button to 0.92; the hover scale is 1.0, so hover shows in the background
  // and not in the size.
  return withTooltip(tooltip,
                     hoverScale({0.92, 1.0, 0, enabled}, tappable(std::move(onPressed), body)));
}

}  // namespace

kit::ViewPtr hoverIconButton(const ControlPalette& p, std::string tooltip, ControlIcon icon,
                             bool active, double size, double iconSize, Action onPressed) {
  return iconButtonWith(
      p, std::move(tooltip), [=](Color c) { return controlIcon(icon, iconSize, c); }, active, size,
      std::move(onPressed));
}

// The closure owns a copy of the glyph name, because it is called again after this function has
// returned.
kit::ViewPtr hoverIconButton(const ControlPalette& p, std::string tooltip, std::string glyph,
                             bool active, double size, double iconSize, Action onPressed) {
  return iconButtonWith(
      p, std::move(tooltip),
      [=](Color c) { return kit::icon(glyph, {.size = iconSize, .color = c}); }, active, size,
      std::move(onPressed));
}

double playPauseTargetRadius(bool playing) {
  return playing ? 14 : 22;
}

// NaN is the one value unequal to itself; it is caught ahead of the clamp and falls back to the
// circle. Values in range pass as they are: 13.2 stays 13.2, while 22.8 becomes 22 and 3 becomes
// 12.
double playPauseDrawnRadius(double animated) {
  if (!(animated == animated)) return kPlayPauseMaxRadius;  // not a number
  return safeClamp(animated, kPlayPauseMinRadius, kPlayPauseMaxRadius);
}

// Follows the same curve as the button's animation, without the clamp. Where the curve stands at
// 1.1, going from 22 to 14 gives 22 - 8 * 1.1 = 13.2, and going back gives 14 + 8 * 1.1 = 22.8.
double playPauseRadiusAt(double from, double to, double t) {
  return from + (to - from) * radiusCurve()->transform(t);
}

// Radius, shadow and tooltip follow `playing` even while `loading`; loading swaps the centre for
// the ring and leaves the tap action in place.
kit::ViewPtr playPauseButton(const ControlPalette& p, bool playing, bool loading,
                             Action onPressed) {
  kit::ViewPtr content;
  if (loading) {
    // A ring segment in on-primary stands in for the spinner.
    content = kit::sizedBox(18, 18, kit::decorated([&] {
                              kit::BoxDecoration d;
                              d.shape = kit::BoxShape::circle;
                              d.border = kit::BorderSide{col(p.onPrimary), 2.2, {6, 4}};
                              return d;
                            }()));
  } else {
    content = controlIcon(playing ? ControlIcon::pause : ControlIcon::play, 26, col(p.onPrimary));
  }
  kit::ImplicitOptions anim{240ms, radiusCurve()};
  // A rebuild with the other `playing` value sets a new target, and the radius moves there over
  // 240 ms. Fill and clip take the same clamped radius, so their corners match while the raw value
  // overshoots.
  auto surface = kit::animatedValue<double>(
      playPauseTargetRadius(playing), anim, [=](kit::BuildContext&, const double& r) {
        double radius = playPauseDrawnRadius(r);
        kit::BoxDecoration d = fill(col(p.primary), radius);
        // The shadow depends on `playing` alone, so it comes and goes at once while the radius is
        // still moving.
        if (playing) d.boxShadow.push_back({at(p.primary, 0.44), {0, 2}, 8, 0});
        return kit::sizedBox(44, 44,
                             kit::decorated(d, kit::clipRRect(kit::BorderRadius::circular(radius),
                                                              kit::center(content))));
      });
  return withTooltip(i18n::translate(playing ? "Пауза" : "Играть"),
                     hoverScale({0.92, 1.04, 0, true}, tappable(std::move(onPressed), surface)));
}

// An unread count outranks the dot, also outside a room: (false, 3) gives "3" and (true, 12) gives
// "9+". Zero or a negative count falls through to the dot in a room and to no badge outside one.
RoomBadge roomBadge(bool inRoom, int unreadCount) {
  if (unreadCount >= 1)
    return {RoomBadge::Kind::count, unreadCount >= 10 ? "9+" : std::to_string(unreadCount)};
  if (inRoom) return {RoomBadge::Kind::dot, ""};
  return {};
}

kit::ViewPtr listenTogetherButton(const ControlPalette& p, bool inRoom, int unreadCount,
                                  Action onPressed) {
  auto button = hoverIconButton(p, i18n::translate("Слушать вместе"), ControlIcon::group, inRoom,
                                34, 19, std::move(onPressed));
  RoomBadge badge = roomBadge(inRoom, unreadCount);
  if (badge.kind == RoomBadge::Kind::none) return button;
  kit::ViewPtr pill;
  if (badge.kind == RoomBadge::Kind::dot) {
    pill = kit::constrained({14, kit::kInfinity, 14, kit::kInfinity},
                            kit::decorated(fill(col(p.primary), 7)));
  } else {
    kit::TextStyle t = style(9.5, 800, col(p.onError));
    t.height = 1.0;
    kit::ParagraphOptions o;
    o.align = kit::TextAlign::center;
    o.softWrap = false;
    // 4 px at the sides of the text, at least 14 px square.
    const double width = badge.text.size() > 1 ? 21 : 14;
    // The one text of two characters is "9+", which gets 21 px; a single digit gets the 14 px
    // square, round with its radius of 7.
    pill = kit::sizedBox(
        width, 14, kit::decorated(fill(col(p.error), 7), kit::center(kit::text(badge.text, t, o))));
  }
  // The badge covers part of the button, so it ignores the pointer and lets a tap on it reach the
  // button below.
  return kit::stack(
      {button, kit::positioned({.top = 3, .right = 3}, kit::ignorePointer(true, pill))});
}

// When disabled, the given action is replaced by an empty one, so no tap handler is added; the
// tooltip stays.
kit::ViewPtr playRoundButton(const ControlPalette& p, bool enabled, Action onPressed) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = enabled ? col(p.primary) : col(p.surfaceContainerHighest);
  auto body = kit::sizedBox(
      52, 52,
      kit::decorated(d, kit::center(controlIcon(ControlIcon::play, 28,
                                                enabled ? col(p.onPrimary) : col(p.outline)))));
  return withTooltip(i18n::translate("Слушать"),
                     tappable(enabled ? std::move(onPressed) : Action{}, body));
}

kit::ViewPtr shuffleIconButton(const ControlPalette& p, std::string tooltip, Action onPressed,
                               bool enabled) {
  // `enabled` decides here, not whether an action was given: when false the action is dropped and
  // hover leaves the fill at 0.08. The icon colour is the same either way.
  Action tap = enabled ? std::move(onPressed) : Action{};
  auto body = hoverable(
      [p, enabled](bool hovered) {
        Color bg = at(p.onSurface, hovered && enabled ? 0.15 : 0.08);
        return kit::sizedBox(
            44, 44,
            kit::decorated(fill(bg, 22),
                           kit::center(controlIcon(ControlIcon::shuffle, 22, col(p.onSurface)))));
      },
      enabled);
  return withTooltip(tooltip, tappable(std::move(tap), body));
}

kit::ViewPtr backButtonBar(const ControlPalette& p, Action onPressed) {
  auto body = kit::constrained(
      {0, kit::kInfinity, 36, kit::kInfinity},
      kit::decorated(fill(at(p.onSurface, 0.08), 999),
                     kit::padding(kit::EdgeInsets{14, 0, 14, 0},
                                  kit::row({controlIcon(ControlIcon::back, 18, col(p.onSurface)),
                                            kit::sizedBox(6.0, std::nullopt),
                                            kit::text(i18n::translate("Назад"),
                                                      style(13, 600, col(p.onSurface)))},
                                           {.mainAxisSize = kit::MainAxisSize::min}))));
  return tappable(std::move(onPressed), body);
}

// Takes no palette: white on 62 % black is fixed, so the chip looks the same in every theme.
kit::ViewPtr overlayChip(ControlIcon icon, std::optional<std::string> label,
                         std::optional<std::string> tooltip, Action onTap) {
  kit::Children parts{controlIcon(icon, 16, kit::kWhite)};
  if (label) {
    parts.push_back(kit::sizedBox(6.0, std::nullopt));
    parts.push_back(kit::text(*label, style(12.5, 600, kit::kWhite)));
  }
  // Narrower sides make a chip without a label almost round: 16 + 2 * 8 = 32 px wide and 16 + 2 *
  // 7 = 30 px high.
  double side = label ? 12 : 8;
  auto body = kit::decorated(
      fill(at(0xFF000000u, 0.62), 999),
      kit::padding(kit::EdgeInsets{side, 7, side, 7},
                   kit::row(std::move(parts), {.mainAxisSize = kit::MainAxisSize::min})));
  return withTooltip(tooltip.value_or(""), tappable(std::move(onTap), body));
}

// Icon, label and pill take their new colours at once on a rebuild, while fill and border glide
// there over 160 ms. The label is the flexible part: in a narrow place it wraps to two lines and
// then ends in an ellipsis, so the icon and count keep their width.
kit::ViewPtr countFilterChip(const ControlPalette& p, ControlIcon icon, std::string label,
                             int count, bool selected, Action onTap) {
  Color fg = selected ? col(p.onPrimaryContainer) : col(p.onSurfaceVariant);
  const Color fillOn = at(p.primaryContainer, 0.88), fillOff = Color::fromARGB(0xFF2B292F);
  const Color borderOn = at(p.primary, 0.55), borderOff = at(p.onSurface, 0.06);
  Color pillColor = selected ? at(p.primary, 0.22) : Color::fromARGB(0xFF201F24);
  auto content =
      kit::padding(kit::EdgeInsets{12, 10, 12, 10},
                   kit::row({controlIcon(icon, 17, fg), kit::sizedBox(7.0, std::nullopt),
                             kit::flexible(kit::text(label, style(13.5, 700, fg), twoLines())),
                             kit::sizedBox(7.0, std::nullopt),
                             countPill(count, {7, 2, 7, 2}, pillColor, style(11.5, 800, fg))},
                            {.mainAxisAlignment = kit::MainAxisAlignment::center,
                             .mainAxisSize = kit::MainAxisSize::min}));
  kit::ImplicitOptions anim{160ms, chipCurve()};
  // Fill and border move together: one animated share of the selected look.
  auto body = kit::animatedValue<double>(
      selected ? 1.0 : 0.0, anim, [=](kit::BuildContext&, const double& t) {
        // `content` is built once outside and reused by the animation steps, which change the
        // decoration alone.
        kit::BoxDecoration d = fill(Color::lerp(fillOff, fillOn, t), 14);
        d.border = kit::BorderSide{Color::lerp(borderOff, borderOn, t), 1, {}};
        return kit::decorated(d, content);
      });
  return tappable(std::move(onTap), body);
}

// Draws no background of its own and animates nothing. Selected text takes the on-primary colour,
// so it relies on its surroundings for a primary surface behind it.
kit::ViewPtr countTab(const ControlPalette& p, std::string label, int count, bool selected,
                      Action onTap) {
  Color fg = selected ? col(p.onPrimary) : col(p.onSurfaceVariant);
  Color pillColor = selected ? at(p.onPrimary, 0.18) : Color::fromARGB(0xFF201F24);
  auto body = kit::row({kit::flexible(kit::text(label, style(13, 700, fg), twoLines())),
                        kit::sizedBox(5.0, std::nullopt),
                        countPill(count, {6, 1, 6, 1}, pillColor, style(11, 700, fg))},
                       {.mainAxisAlignment = kit::MainAxisAlignment::center,
                        .mainAxisSize = kit::MainAxisSize::min});
  return tappable(std::move(onTap), body);
}

// The space belongs to the number's text, so the gap before the label is a space of the bold
// style.
kit::ViewPtr countLink(const ControlPalette& p, int count, std::string label, Action onTap) {
  kit::TextStyle base = style(13.5, 400, col(p.onSurfaceVariant));
  kit::TextStyle number = style(13.5, 700, col(p.onSurface));
  number.tabularFigures = true;
  auto body = kit::padding(
      kit::EdgeInsets{8, 4, 8, 4},
      kit::row({kit::text(std::to_string(count) + " ", number), kit::text(std::move(label), base)},
               {.mainAxisSize = kit::MainAxisSize::min}));
  return tappable(std::move(onTap), body);
}

}  // namespace zevo::ui
