/*
 * Builds the yes/no card, works out how wide it should be, and shows it on a modal route whose
 * result settles a future. The card view and the width calculation are two halves of one layout:
 * fonts, paddings and gaps written in one are added up as numbers in the other, so they have to
 * change together. A button tap runs haptics, then the close callback, which removes the route
 * with a bool; the route's completion handler passes that bool to the future.
 */
#include "ui/common/dialogs/confirm_dialog.h"

#include <cairo.h>

#include <algorithm>
#include <any>
#include <cmath>

#include "toolkit/plugins/haptics.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_layout.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace {

using kit::Color;

Color col(std::uint32_t argb) {
  return Color::fromARGB(argb);
}

// Blank input has to return before the substr, since a start of npos would throw. For "  hi\n", b
// is 2 and the last match is 3, so two characters are kept. The view and the width calculation
// both use this, so a blank message drops out of both.
std::string trimmed(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The badge glyphs: a rounded warning triangle and a question mark in a
// circle, stroked in the on-container colour within a 20 px box.
class BadgeIconPainter : public kit::Painter {
 public:
  BadgeIconPainter(bool warning, Color color) : warning_(warning), color_(color) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    if (size.width <= 0 || size.height <= 0) return;
    // The glyphs are drawn in 20-unit coordinates; a 40 px box gives s = 2, and the line width,
    // set after the scale, grows with it from 1.9 to 3.8 px.
    double s = std::min(size.width, size.height) / 20.0;
    cairo_save(cr);
    cairo_new_path(cr);  // text drawn before may leave a current point
    cairo_scale(cr, s, s);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    cairo_set_line_width(cr, 1.9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (warning_) {
      cairo_move_to(cr, 10, 2.8);
      cairo_line_to(cr, 18.2, 16.8);
      cairo_line_to(cr, 1.8, 16.8);
      cairo_close_path(cr);
      cairo_stroke(cr);
      cairo_move_to(cr, 10, 7.6);
      cairo_line_to(cr, 10, 11.6);
      cairo_stroke(cr);
      // The stroke above emptied the path, so this arc starts on its own with no line joining it
      // to the stem.
      cairo_arc(cr, 10, 14.2, 1.1, 0, 2 * M_PI);
      cairo_fill(cr);
    } else {
      cairo_arc(cr, 10, 10, 8.2, 0, 2 * M_PI);
      cairo_stroke(cr);
      // Angles grow clockwise because y points down: the hook starts left of centre, passes over
      // the top and ends near (11.2, 10.2), where the curve takes over and leads down to (10,
      // 11.9).
      cairo_arc(cr, 10, 7.9, 2.6, M_PI * 1.05, M_PI * 2.35);
      cairo_curve_to(cr, 10.6, 10.6, 10, 10.8, 10, 11.9);
      cairo_stroke(cr);
      cairo_arc(cr, 10, 14.6, 1.1, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    auto& o = static_cast<const BadgeIconPainter&>(old);
    return o.warning_ != warning_ || !(o.color_ == color_);
  }

 private:
  bool warning_;
  Color color_;
};

kit::TextStyle onest(double size, int weight, Color color, std::optional<double> height = {}) {
  kit::TextStyle t;
  t.family = kit::kDefaultFontFamily;  // "Onest" first
  t.size = size;
  t.weight = weight;
  t.color = color;
  t.height = height;
  return t;
}

kit::ViewPtr pillButton(std::string label, kit::EdgeInsets pad, std::optional<Color> fill,
                        Color text, std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.color = fill;
  d.borderRadius = kit::BorderRadius::circular(999);
  kit::Gestures g;
  g.onTap = std::move(onTap);
  // The cancel pill has no fill; opaque hit testing makes its padding respond to taps as well as
  // its letters.
  g.behavior = kit::HitBehavior::opaque;
  return kit::gestureDetector(
      std::move(g),
      kit::decorated(d, kit::padding(pad, kit::text(std::move(label), onest(14.5, 700, text)))));
}

}  // namespace

kit::BoxDecoration dialogBorderShape(const DialogPalette& palette, double radius) {
  // Zero is kept and gives square corners; NaN, infinity and negative values fall back to 28. The
  // fill is left for the caller to set.
  if (!std::isfinite(radius) || radius < 0) radius = 28;
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(radius);
  d.border = kit::BorderSide{col(palette.border), 1, {}};
  return d;
}

kit::ViewPtr dialogFrame(const DialogPalette& palette, kit::Size requested, kit::Size view,
                         kit::ViewPtr child) {
  const kit::Size limits = dialogFrameLimits(requested, view);
  kit::BoxDecoration d = dialogBorderShape(palette, 28);
  d.color = col(palette.surface);
  return kit::padding(
      kit::EdgeInsets{24, 20, 24, 20},
      kit::constrained(
          {0, limits.width, 0, limits.height},
          kit::decorated(d, kit::clipRRect(kit::BorderRadius::circular(28), std::move(child)))));
}

kit::ViewPtr confirmDialogView(const ConfirmDialogRequest& request, const DialogPalette& p,
                               const LayoutMetrics& metrics, std::function<void(bool)> onClose) {
  const bool bad = request.destructive;
  const Color surface = col(p.surface);
  const std::string message = trimmed(request.message);
  const double textWidth = request.textWidth.value_or(metrics.dialogWidth());

  // Badge: the container colour at 55 % over the dialog background.
  Color container = col(bad ? p.errorContainer : p.primaryContainer);
  Color badgeFill = Color::fromARGB(0xFF000000);
  {
    // Mixed by hand into an opaque colour: a container channel of 1.0 over a surface channel of
    // 0.2 gives 0.55 + 0.09 = 0.64.
    double a = 0.55;
    badgeFill = {container.r * a + surface.r * (1 - a), container.g * a + surface.g * (1 - a),
                 container.b * a + surface.b * (1 - a), 1};
  }
  kit::BoxDecoration badgeDeco;
  badgeDeco.color = badgeFill;
  badgeDeco.borderRadius = kit::BorderRadius::circular(12);
  auto badge = kit::sizedBox(
      36, 36,
      kit::decorated(badgeDeco, kit::center(kit::customPaint(
                                    std::make_shared<BadgeIconPainter>(
                                        bad, col(bad ? p.onErrorContainer : p.onPrimaryContainer)),
                                    {20, 20}))));
  auto title = kit::expanded(kit::align(
      kit::Alignment::topLeft(),
      kit::constrained({0, textWidth, 0, kit::kInfinity},
                       kit::text(request.title, onest(18.5, 800, col(p.onSurface), 1.22)))));

  kit::Children rows;
  rows.push_back(kit::padding(kit::EdgeInsets{22, 22, 22, 0},
                              kit::row({badge, kit::sizedBox(12.0, std::nullopt), title},
                                       {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  if (!message.empty()) {
    rows.push_back(kit::padding(
        kit::EdgeInsets{22, 12, 22, 4},
        kit::align(kit::Alignment::topLeft(),
                   kit::constrained(
                       {0, textWidth, 0, kit::kInfinity},
                       kit::text(message, onest(14.5, 400, col(p.onSurfaceVariant), 1.38))))));
  }
  auto close = [onClose](bool v) {
    return [onClose, v] {
      if (v)
        kit::haptics::medium_impact();
      else
        kit::haptics::selection_click();
      if (onClose) onClose(v);
    };
  };
  kit::Children buttons;
  if (!request.cancelLabel.empty()) {
    buttons.push_back(pillButton(i18n::translate(request.cancelLabel), {18, 10, 18, 10},
                                 std::nullopt, col(p.onSurfaceVariant), close(false)));
    buttons.push_back(kit::sizedBox(8.0, std::nullopt));
  }
  buttons.push_back(pillButton(i18n::translate(request.confirmLabel), {22, 10, 22, 10},
                               col(bad ? p.error : p.primary), col(bad ? p.onError : p.onPrimary),
                               close(true)));
  // After a message the gap above the buttons is its 4 px bottom padding plus 12; straight after
  // the title it is 18.
  rows.push_back(kit::padding(
      kit::EdgeInsets{16, message.empty() ? 18.0 : 12.0, 18, 18},
      kit::row(std::move(buttons), {.mainAxisAlignment = kit::MainAxisAlignment::end})));

  kit::BoxDecoration frame = bad ? kit::BoxDecoration{} : dialogBorderShape(p, 28);
  if (bad) {
    frame.borderRadius = kit::BorderRadius::circular(28);
    frame.border = kit::BorderSide{col(p.destructiveBorder), 1, {}};
  }
  frame.color = surface;
  kit::ViewPtr card = kit::decorated(
      frame,
      kit::clipRRect(kit::BorderRadius::circular(28),
                     kit::scrollView(kit::column(
                         std::move(rows), {.direction = kit::Axis::vertical,
                                           .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                           .mainAxisSize = kit::MainAxisSize::min}))));
  // The rows stretch to the card: without a width of its own it would take
  // all the room its box offers.
  return kit::builder([card, request, metrics](kit::BuildContext& ctx) {
    // Worked out in the builder because the text scale comes from the context. The limit is a
    // maximum, so a narrower box still wins and the text then wraps.
    const double width = confirmDialogWidth(request, metrics, kit::mediaOf(ctx).textScale);
    return kit::constrained({0, width, 0, kit::kInfinity}, card);
  });
}

double confirmDialogWidth(const ConfirmDialogRequest& request, const LayoutMetrics& metrics,
                          double textScale) {
  if (!std::isfinite(textScale) || textScale <= 0) textScale = 1;
  const double textWidth = request.textWidth.value_or(metrics.dialogWidth());
  // One line of each text, rounded up so that a text of that width does not wrap.
  auto lineWidth = [textScale](const std::string& text, const kit::TextStyle& style) {
    // A measured 100.2 at scale 1.5 is 150.3, rounded up to 151, and the extra 1 makes it 152.
    return std::ceil(kit::measureTextWidth(text, style) * textScale) + 1;
  };
  // The styles below have to match those confirmDialogView draws with, since another size or
  // weight here would make a line wrap or leave spare room. Colour has no effect on width, so one
  // value serves all of them.
  const Color any = Color::fromARGB(0xFF000000);
  // Side padding, the 36 px badge and the 12 px gap come to 92 around the title, so a 150 px title
  // asks for 242 and the 280 minimum holds.
  const double title =
      22 + 36 + 12 + std::min(textWidth, lineWidth(request.title, onest(18.5, 800, any))) + 22;
  const std::string message = trimmed(request.message);
  const double text =
      message.empty() ? 0
                      : 22 + std::min(textWidth, lineWidth(message, onest(14.5, 400, any))) + 22;
  const kit::TextStyle label = onest(14.5, 700, any);
  // The 36 is the cancel pill's own 18 + 18 padding and the 8 the gap after it; below, 44 is the
  // confirm pill's 22 + 22, and 16 and 18 are the row's sides. Labels 31 px wide each need 16 + 75
  // + 31 + 44 + 18 = 184.
  const double cancel = request.cancelLabel.empty()
                            ? 0
                            : lineWidth(i18n::translate(request.cancelLabel), label) + 36 + 8;
  const double buttons =
      16 + cancel + lineWidth(i18n::translate(request.confirmLabel), label) + 44 + 18;
  return std::max({280.0, title, text, buttons});
}

kit::Future<bool> showConfirmDialog(kit::BuildContext& ctx, const DialogPalette& palette,
                                    const LayoutMetrics& metrics, ConfirmDialogRequest request) {
  kit::Completer<bool> done;
  auto future = done.future();
  // Filled once the route exists; the builder runs on a later frame.
  auto routeCell = std::make_shared<std::weak_ptr<kit::Route>>();
  const double side = metrics.isNarrow() ? 16 : 28;
  kit::DialogOptions options;
  options.maxWidth = std::max(0.0, metrics.width() - 2 * side);
  kit::RoutePtr route = kit::showDialog(
      ctx,
      [request = std::move(request), palette, metrics, routeCell, side](kit::BuildContext& inner) {
        kit::NavigatorState* nav = kit::navigatorOf(inner);
        auto onClose = [nav, routeCell](bool v) {
          // The cell holds a weak pointer because the route's builder keeps this callback; a
          // strong one would let the route keep itself alive. isActive drops a second tap once the
          // route is no longer active.
          auto r = routeCell->lock();
          if (nav && r && r->isActive()) nav->removeRoute(r.get(), v);
        };
        return kit::padding(kit::EdgeInsets{side, 24, side, 24},
                            confirmDialogView(request, palette, metrics, onClose));
      },
      options);
  *routeCell = route;
  // Settles false when the route goes away without completing (the
  // navigator torn down), so callers never see a broken promise.
  struct SettleOnDrop {
    explicit SettleOnDrop(kit::Completer<bool> d) : done(std::move(d)) {}
    // Copying is off because a copy's destructor would settle the future as false too early. The
    // handler shares one instance through a shared_ptr, which a std::function can hold.
    SettleOnDrop(const SettleOnDrop&) = delete;
    SettleOnDrop& operator=(const SettleOnDrop&) = delete;
    kit::Completer<bool> done;
    ~SettleOnDrop() { done.complete(false); }
  };
  auto settle = std::make_shared<SettleOnDrop>(done);
  route->onComplete = [settle](const std::any& result) {
    // The pointer form of any_cast gives null instead of throwing when the result holds no bool,
    // and that reads as false.
    const bool* v = std::any_cast<bool>(&result);
    settle->done.complete(v != nullptr && *v);
  };
  return future;
}

}  // namespace zevo::ui
