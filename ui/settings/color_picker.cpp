/*
 * Shows a colour dialog with a hue and saturation wheel, a brightness slider, a hex field and an
 * eyedropper, and gives the result back through a future. Free functions hold the wheel geometry
 * and the hex parsing, apart from the view. In the dialog `color_` is the colour to return and
 * `hsv_` is what wheel and slider are drawn from; each input updates both. Inputs other than
 * typing also rewrite the hex text, under a flag that keeps the field's listener from feeding it
 * back. The dialog only reports its result; the function that opened it closes the route.
 */
#include "ui/settings/color_picker.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/accent.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/profile/accent_picker.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

// Takes a point measured from the top left of the wheel's box. As y grows downwards, hues run
// clockwise on screen, like the painter's. With radius r, the point (2r, r) is hue 0 at full
// saturation, and (r, 0), the top, is hue 270.
kit::Hsv colorWheelPick(double x, double y, double value) {
  const double r = kColorWheelSize / 2;
  const double dx = x - r, dy = y - r;
  kit::Hsv out;
  // atan2 gives -180 to 180 degrees; adding 360 and taking the remainder brings that into 0 to
  // 360, so -90 becomes 270. The exact centre gives hue 0.
  out.h = std::fmod(std::atan2(dy, dx) * 180 / M_PI + 360, 360);
  // Outside the rim the saturation stays at 1, so a drag that leaves the wheel still turns the
  // hue.
  out.s = std::clamp(std::sqrt(dx * dx + dy * dy) / r, 0.0, 1.0);
  // Below 0.15 the brightness jumps to full, since a hue picked on a nearly black wheel would
  // hardly show. 0.1 becomes 1, while 0.15 is kept.
  out.v = value < 0.15 ? 1.0 : value;
  return out;
}

// The floor of 0.08 keeps the slider's left end short of black, and the width is raised to at
// least 1 so that an empty track does not divide by zero. For instance x = 178 on a width of 356
// gives 0.5.
double brightnessAt(double x, double width) {
  return std::clamp(x / std::max(width, 1.0), 0.08, 1.0);
}

// The inverse of colorWheelPick, except that it returns the knob's top left corner: 12 is half of
// the 24 px knob. Hue 0 at saturation 1 gives (2r - 12, r - 12), which centres the knob on the
// right rim.
std::pair<double, double> colorWheelKnob(double hueDegrees, double saturation) {
  const double h = hueDegrees * M_PI / 180, r = kColorWheelSize / 2;
  return {std::cos(h) * saturation * r + r - 12, std::sin(h) * saturation * r + r - 12};
}

// The opacity of the black laid over the wheel. Brightness 0.4 gives 0.6; the cap of 0.92 leaves a
// trace of the hues visible in the darkest case.
double colorWheelShade(double value) {
  return std::clamp(1 - value, 0.0, 0.92);
}

// Drops each "#" wherever it stands, then trims the blanks, in that order, so that "# 8B6CFF"
// works too. One "#" is put back for parseHexColor, which decides what counts as a colour. Blank
// text gives nothing.
std::optional<std::uint32_t> parseTypedHex(std::string_view text) {
  std::string t;
  for (char c : text)
    if (c != '#') t += c;
  const auto a = t.find_first_not_of(" \t\n\r");
  if (a == std::string::npos) return std::nullopt;
  t = t.substr(a, t.find_last_not_of(" \t\n\r") - a + 1);
  auto c = parseHexColor("#" + t);
  if (!c) return std::nullopt;
  // The picker deals in opaque colours only, so any parsed alpha is overwritten.
  return c->argb | 0xFF000000u;
}

// Alpha is masked off and zeros are kept: 0xFF0000FF gives "0000FF".
std::string hexDigits(std::uint32_t argb) {
  return fmt::format("{:06X}", argb & 0xFFFFFFu);
}

// Checks characters only, not the length, so half-typed and empty text pass.
bool hexFieldAccepts(std::string_view text) {
  for (char c : text)
    if (!(c == '#' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

namespace {

// Paints HSV as three layers on one disc: pure hues, white fading outwards for saturation, and
// black over all for brightness.
class WheelPainter : public kit::Painter {
 public:
  explicit WheelPainter(double value) : value_(value) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    const double r = std::min(size.width, size.height) / 2, cx = size.width / 2,
                 cy = size.height / 2;
    // The sweep: red at angle 0 (right), clockwise on screen.
    const int slices = 360;
    // Each slice starts one degree after the last but spans 1.5, so the next one overlaps it and
    // no thin seams show between neighbours.
    for (int i = 0; i < slices; ++i) {
      const double a0 = 2 * M_PI * i / slices, a1 = 2 * M_PI * (i + 1.5) / slices;
      const kit::ArgbColor c = kit::fromHsv({360.0 * i / slices, 1, 1, 1});
      cairo_set_source_rgb(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0);
      cairo_move_to(cr, cx, cy);
      cairo_arc(cr, cx, cy, r, a0, a1);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    // White goes from opaque at the centre to clear at the rim, so saturation grows linearly with
    // the distance, just as colorWheelPick reads it.
    cairo_pattern_t* white = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(white, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(white, 1, 1, 1, 1, 0);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, white);
    cairo_fill(cr);
    // cairo_set_source takes its own reference to the pattern, so this releases only the one held
    // here.
    cairo_pattern_destroy(white);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // Black at opacity 1 - v leaves v of each channel, which is what brightness v means in HSV, up
    // to the cap in colorWheelShade.
    cairo_set_source_rgba(cr, 0, 0, 0, colorWheelShade(value_));
    cairo_fill(cr);
    // Half a pixel inside the rim, so the 1 px stroke does not stick out of the disc.
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // The cast expects `old` to be a WheelPainter as well. Hue and saturation are absent because
  // they only move the knob, which is a separate view.
  bool shouldRepaint(const kit::Painter& old) const override {
    return static_cast<const WheelPainter&>(old).value_ != value_;
  }

 private:
  double value_;
};

class TrackPainter : public kit::Painter {
 public:
  explicit TrackPainter(std::uint32_t end) : end_(end) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // The bar is 14 px high and centred in its box: 24 px of height leave 5 above and below.
    const double h = 14, y = (size.height - h) / 2, r = h / 2, w = size.width;
    // Called twice because cairo_fill clears the path before the border is stroked. The new
    // sub-path stops cairo from drawing a line to the first arc from an earlier point. If the
    // track is narrower than its height, the right arc falls onto the left one and the shape
    // becomes a circle.
    auto outline = [&] {
      cairo_new_sub_path(cr);
      cairo_arc(cr, r, y + r, r, M_PI / 2, 3 * M_PI / 2);
      cairo_arc(cr, std::max(w - r, r), y + r, r, -M_PI / 2, M_PI / 2);
      cairo_close_path(cr);
    };
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 0x14 / 255.0, 0x14 / 255.0, 0x18 / 255.0);
    const kit::Color e = kit::Color::fromARGB(end_);
    cairo_pattern_add_color_stop_rgb(g, 1, e.r, e.g, e.b);
    outline();
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    outline();
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    return static_cast<const TrackPainter&>(old).end_ != end_;
  }

 private:
  std::uint32_t end_;
};

// Ignores the pointer so that a press on the knob reaches the wheel or track beneath, which does
// the tracking. Half the size as radius makes it round.
ViewPtr knob(double size, std::uint32_t fill, double border, double blur) {
  kit::BoxDecoration d;
  d.color = col(fill);
  d.borderRadius = kit::BorderRadius::circular(size / 2);
  d.border = kit::BorderSide{kit::kWhite, border, {}};
  kit::BoxShadow s;
  s.color = kit::Color::fromARGB(0x8A000000);
  s.blurRadius = blur;
  d.boxShadow = {s};
  return kit::ignorePointer(true, kit::sizedBox(size, size, kit::decorated(d)));
}

// `initial` is read once, when the state starts; the title and the callback are read through
// view() whenever needed.
class PickerView : public kit::StatefulView {
 public:
  PickerView(std::string t, std::uint32_t c, std::function<void(std::optional<std::uint32_t>)> f)
      : title(std::move(t)), initial(c), onClose(std::move(f)) {}
  std::string title;
  std::uint32_t initial;
  std::function<void(std::optional<std::uint32_t>)> onClose;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class PickerState : public kit::State<PickerView> {
 public:
  void initState() override {
    color_ = view().initial | 0xFF000000u;
    hsv_ = kit::toHsv(kit::ArgbColor(color_));
    hex_ = std::make_shared<kit::TextEditingController>(hexDigits(color_));
    // Six digits plus room for a pasted "#".
    hex_->setMaxLength(7);
    auto weak = weakThis<PickerState>();
    // Subscribed after the first text is set, so opening the dialog does not count as an edit.
    hexSub_ = hex_->listen([weak] {
      if (auto s = weak.lock()) s->onHexEdited();
    });
  }
  // Stops hex notifications, and an eyedropper still waiting for its colour.
  void dispose() override {
    hexSub_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const SettingsPalette p = settingsPalette(theme);
    auto weak = weakThis<PickerState>();
    // Shared by press and drag. The current brightness goes in and comes back unchanged unless it
    // was too low to show the hue.
    auto wheelAt = [weak](kit::Offset at) {
      if (auto s = weak.lock(); s && s->mounted()) {
        const kit::Hsv h = colorWheelPick(at.x, at.y, s->hsv_.v);
        s->hsv_.h = h.h;
        s->hsv_.s = h.s;
        s->hsv_.v = h.v;
        s->applyHsv();
      }
    };
    kit::PointerHandlers wheelPress;
    // Answers as soon as the pointer goes down, so a simple click picks a colour; the pan handler
    // then follows the movement.
    wheelPress.onDown = [wheelAt](const kit::PointerEvent& e) { wheelAt(e.localPosition); };
    kit::Gestures wheelDrag;
    wheelDrag.behavior = kit::HitBehavior::opaque;
    wheelDrag.onPanUpdate = [wheelAt](const kit::DragUpdateDetails& d) {
      wheelAt(d.localPosition);
    };
    // Placed from `hsv_` and not from `color_`, so the knob keeps its hue even where the colour is
    // a pure grey.
    const auto [kx, ky] = colorWheelKnob(hsv_.h, hsv_.s);
    ViewPtr wheel = kit::sizedBox(
        kColorWheelSize, kColorWheelSize,
        kit::stack(
            {kit::fill(kit::listener(
                 std::move(wheelPress),
                 kit::gestureDetector(std::move(wheelDrag),
                                      kit::customPaint(std::make_shared<WheelPainter>(hsv_.v),
                                                       {kColorWheelSize, kColorWheelSize})),
                 kit::HitBehavior::opaque)),
             kit::positioned({.left = kx, .top = ky}, knob(24, color_, 2.5, 6))}));

    auto sliderAt = [weak](double x, double w) {
      if (auto s = weak.lock(); s && s->mounted()) {
        s->hsv_.v = brightnessAt(x, w);
        s->applyHsv();
      }
    };
    // The dialog's content width: the dialog's limit less its 22 px sides.
    const LayoutMetrics m = layoutMetricsOf(ctx);
    // Needs to agree with the width the slider is really laid out with, as pointer positions are
    // divided by it. A metrics width of 500 gives 400 - 44 = 356, 360 gives 312 - 44 = 268, and
    // 300 hits the 280 floor and gives 236.
    const double sliderWidth = std::max(std::min(400.0, std::max(m.width() - 48, 280.0)) - 44, 1.0);
    kit::PointerHandlers sliderPress;
    sliderPress.onDown = [sliderAt, sliderWidth](const kit::PointerEvent& e) {
      sliderAt(e.localPosition.x, sliderWidth);
    };
    kit::Gestures sliderDrag;
    sliderDrag.behavior = kit::HitBehavior::opaque;
    sliderDrag.onHorizontalDragUpdate = [sliderAt, sliderWidth](const kit::DragUpdateDetails& d) {
      sliderAt(d.localPosition.x, sliderWidth);
    };
    // The same hue and saturation at full brightness: the colour the track's right end stands for.
    const std::uint32_t bright = kit::fromHsv({hsv_.h, hsv_.s, 1, 1}).argb;
    // Centres the 22 px thumb on the value, then keeps it inside the track. With a width of 356,
    // brightness 0.5 puts its left edge at 167, and brightness 1 would give 345 but is held at
    // 334.
    const double thumbLeft =
        std::clamp(hsv_.v * sliderWidth - 11, 0.0, std::max(sliderWidth - 22, 0.0));
    ViewPtr sliderView = kit::sizedBox(
        std::nullopt, 24.0,
        kit::stack({kit::fill(kit::listener(
                        std::move(sliderPress),
                        kit::gestureDetector(
                            std::move(sliderDrag),
                            kit::customPaint(std::make_shared<TrackPainter>(bright), {0, 24})),
                        kit::HitBehavior::opaque)),
                    kit::positioned({.left = thumbLeft, .top = 1}, knob(22, color_, 2.4, 4))}));

    kit::TextFieldOptions f;
    f.controller = hex_;
    f.style = textStyle(14, 600, col(p.onSurface));
    f.caretColor = col(color_);
    f.maxLength = 7;
    f.hint = "HEX";
    // The sign is only drawn here and is not part of the text, which is why hexDigits writes bare
    // digits.
    f.prefix = kit::text("#", textStyle(14, 600, col(p.onSurfaceVariant)));
    ViewPtr field = kit::decorated(
        [&] {
          kit::BoxDecoration d = rounded(white(0.06), 12);
          d.border = kit::BorderSide{col(color_), 1.8, {}};
          return d;
        }(),
        kit::padding(kit::EdgeInsets::symmetric(12, 12),
                     kit::keyed(kit::Key("color_hex"), kit::textField(std::move(f)))));
    kit::BoxDecoration preview = rounded(col(color_), 22);
    preview.border = kit::BorderSide{at(p.outlineVariant, 0.45), 1, {}};
    // The eyedropper samples the window (or a photo); its colour replaces
    // the one shown.
    ViewPtr eyedropper = kit::keyed(
        kit::Key("color_eyedropper"),
        tappable(
            [weak] {
              // Runs in the state's own scope, so closing the dialog cancels it.
              if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->eyedrop());
            },
            withCursor(
                "pointer",
                withTooltip(translate("Пипетка"),
                            kit::sizedBox(
                                44, 44,
                                kit::decorated(
                                    rounded(at(p.secondaryContainer, 0.85), 22),
                                    kit::center(kit::icon(
                                        "colorize",
                                        {.size = 20, .color = col(p.onSecondaryContainer)}))))))));

    // Chosen against the current colour, since that colour is the Apply button's background.
    const kit::Color applyText =
        kit::Color::fromARGB(contrastTextColor(kit::ArgbColor(color_)).argb);
    // Reports the result and leaves closing the route to the callback. The cross and "Cancel" pass
    // no colour.
    auto close = [weak](std::optional<std::uint32_t> result) {
      if (auto s = weak.lock(); s && s->mounted() && s->view().onClose) s->view().onClose(result);
    };
    // "Apply" captures `color_` as it is during this build; that is current because each change of
    // colour calls setState and builds a new button.
    kit::Children body{
        kit::row(
            {kit::expanded(
                 kit::text(view().title, textStyle(17, 800, col(p.onSurface)), {.maxLines = 1})),
             kit::keyed(
                 kit::Key("color_close"),
                 tappable([close] { close(std::nullopt); },
                          withCursor(
                              "pointer",
                              kit::sizedBox(36, 36,
                                            kit::center(kit::icon(
                                                "close", {.size = 20,
                                                          .color = col(p.onSurfaceVariant)}))))))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        kit::sizedBox(std::nullopt, 12.0),
        kit::center(kit::keyed(kit::Key("color_wheel"), wheel)),
        kit::sizedBox(std::nullopt, 14.0),
        kit::keyed(kit::Key("color_slider"), sliderView),
        kit::sizedBox(std::nullopt, 14.0),
        kit::row({kit::sizedBox(44, 44, kit::decorated(preview)), kit::sizedBox(10, std::nullopt),
                  kit::expanded(field), kit::sizedBox(10, std::nullopt), eyedropper},
                 {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
        kit::sizedBox(std::nullopt, 16.0),
        kit::row(
            {kit::spacer(),
             kit::keyed(kit::Key("color_cancel"),
                        tappable([close] { close(std::nullopt); },
                                 withCursor("pointer",
                                            kit::padding(
                                                kit::EdgeInsets::symmetric(14, 10),
                                                kit::text(translate("Отмена"),
                                                          textStyle(13.5, 700, col(p.primary))))))),
             kit::sizedBox(8, std::nullopt),
             kit::keyed(
                 kit::Key("color_apply"),
                 tappable(
                     [close, c = color_] { close(c); },
                     withCursor("pointer",
                                kit::decorated(
                                    rounded(col(color_), 999),
                                    kit::padding(kit::EdgeInsets::symmetric(18, 10),
                                                 kit::text(translate("Применить"),
                                                           textStyle(13.5, 800, applyText)))))))})};
    const DialogPalette dp = dialogPalette(theme);
    // The column scrolls when the window is too low for it. The 400 is the same limit the slider
    // width is computed from.
    return buildAppDialog(
        dp,
        kit::scrollView(
            kit::column(std::move(body), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min})),
        400);
  }

  kit::Task<void> eyedrop() {
    auto weak = weakThis<PickerState>();
    const std::optional<Argb> picked = co_await pickAccentColor(context(), color_);
    auto self = weak.lock();
    // `self` is tested first: once the state is gone, mounted() and the fields below must not be
    // touched. Holding it also keeps the state alive to the end.
    if (!self || !mounted() || !picked) co_return;
    color_ = *picked | 0xFF000000u;
    hsv_ = kit::toHsv(kit::ArgbColor(color_));
    writingHex_ = true;
    hex_->setText(hexDigits(color_));
    writingHex_ = false;
    setState();
  }

  // Goes from `hsv_` to `color_` and never back. At saturation 0 each hue gives the same grey, so
  // converting back would lose the hue the user had.
  void applyHsv() {
    color_ = kit::fromHsv({hsv_.h, hsv_.s, hsv_.v, 1}).argb | 0xFF000000u;
    // Without the flag the new text would run onHexEdited, which would replace `hsv_` with a
    // version rounded through 8-bit channels.
    writingHex_ = true;
    hex_->setText(hexDigits(color_));
    writingHex_ = false;
    setState();
  }

  // Runs for changes to the field that this class did not make. Text that does not parse leaves
  // the colour alone, so it holds still while a code is half typed.
  void onHexEdited() {
    if (writingHex_ || !mounted()) return;
    if (!hexFieldAccepts(hex_->text())) {
      // Only hex digits and "#" are taken: the rest is dropped as typed.
      std::string kept;
      for (char c : hex_->text())
        if (hexFieldAccepts(std::string_view(&c, 1))) kept += c;
      // Guards the inner change; this call goes on to parse the cleaned text itself. Typing
      // "12G456", for example, leaves "12456".
      writingHex_ = true;
      hex_->setText(kept);
      writingHex_ = false;
    }
    // The field is not rewritten here, so the user's own spelling, such as lower case, stays.
    if (auto c = parseTypedHex(hex_->text())) {
      color_ = *c;
      hsv_ = kit::toHsv(kit::ArgbColor(color_));
      setState();
    }
  }

  // Opaque after each assignment in this class.
  std::uint32_t color_ = 0xFF000000u;
  // Can hold more than `color_` does, such as the hue of a grey.
  kit::Hsv hsv_;
  std::shared_ptr<kit::TextEditingController> hex_;
  kit::Subscription hexSub_;
  // True only around this class's own setText calls, so it covers notifications that arrive during
  // the call and not later ones.
  bool writingHex_ = false;
  kit::TaskScope scope_;
};

std::unique_ptr<kit::StateBase> PickerView::createState() const {
  return std::make_unique<PickerState>();
}

}  // namespace

kit::ViewPtr colorPickerDialog(std::string title, std::uint32_t initial,
                               std::function<void(std::optional<std::uint32_t>)> onClose) {
  return std::make_shared<PickerView>(std::move(title), initial, std::move(onClose));
}

// Returns at once; the future completes with the applied colour, or with nothing when the dialog
// is cancelled or dismissed.
kit::Future<std::optional<std::uint32_t>> showColorPicker(kit::BuildContext& ctx, std::string title,
                                                          std::uint32_t initial) {
  kit::Completer<std::optional<std::uint32_t>> done;
  // Shared because `finish` is copied into several callbacks, and they must all see the same flag
  // for the first result to win.
  auto finished = std::make_shared<bool>(false);
  auto finish = [done, finished](std::optional<std::uint32_t> c) mutable {
    if (*finished) return;
    *finished = true;
    done.complete(c);
  };
  kit::RoutePtr route =
      kit::showDialog(ctx,
                      [title, initial, finish](kit::BuildContext& at) mutable -> ViewPtr {
                        kit::NavigatorState* nav = kit::navigatorOf(at);
                        return colorPickerDialog(
                            title, initial, [nav, finish](std::optional<std::uint32_t> c) mutable {
                              // The result goes out before the pop. Closing the route leads to its
                              // completion handler, which finishes with no colour; in the other
                              // order that could come first and the choice would be lost.
                              finish(c);
                              if (nav) nav->pop();
                            });
                      },
                      {.maxWidth = 400});
  if (route) {
    // Covers a dialog closed without its buttons, so that a waiting caller still gets an answer.
    // After a button it does nothing.
    route->onComplete = [finish](const std::any&) mutable { finish(std::nullopt); };
  }
  return done.future();
}

}  // namespace zevo::ui
