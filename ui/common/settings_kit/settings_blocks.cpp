/*
 * Turns palette colours and caller-supplied values into view trees for the settings page. The
 * selector, the switch and the selectable swatches follow one path: colours are resolved first, a
 * flag becomes an animation target of 0 or 1, a builder mixes the off and on looks for the current
 * share, and the result is wrapped in a tap area with a pointer cursor. Rows with an action pass
 * through pressInk, whose view keeps the hover and press flags, the one piece of changing state
 * here. Selection and switch values stay with the caller.
 */
#include "ui/common/settings_kit/settings_blocks.h"

#include "toolkit/theme/color.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/render_listener.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/settings_kit/view_helpers.h"

namespace zevo::ui {

using namespace settings_detail;

// The returned closure holds its own copy of the enumerator, so it can be kept and called after
// this function has returned.
IconView iconOf(ControlIcon icon) {
  return [icon](double size, kit::Color color) { return controlIcon(icon, size, color); };
}

kit::ViewPtr settingsSection(const SettingsPalette& p, std::string title, kit::Children rows,
                             bool highlighted) {
  kit::TextStyle head = textStyle(12, 700, white(0.5));
  head.letterSpacing = 1.1;
  kit::ParagraphOptions upper;
  upper.upperCase = true;
  upper.maxLines = 1;
  kit::Children body;
  // A divider goes before each row except the first, so three rows give five children and a single
  // row gets no line at all.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) body.push_back(kit::sizedBox(std::nullopt, 1.0, kit::colored(white(0.06))));
    body.push_back(std::move(rows[i]));
  }
  auto content = kit::clipRRect(
      kit::BorderRadius::circular(28),
      kit::column(std::move(body), {.direction = kit::Axis::vertical,
                                    .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                    .mainAxisSize = kit::MainAxisSize::min}));
  // These values are resolved up front because the builder below runs again as the share moves. It
  // captures copies, so it does not depend on the caller's palette staying alive.
  const kit::Color fill = col(p.panelFill), border = col(p.panelBorder), accent = col(p.primary);
  const double borderWidth = p.panelBorderWidth;
  // One animated share of the highlighted look drives border and glow.
  auto card = kit::animatedValue<double>(
      highlighted ? 1.0 : 0.0, {milliseconds(280), easeOutCubic()},
      [=](kit::BuildContext&, const double& t) {
        kit::BoxDecoration d = rounded(fill, 28);
        // Border colour and width move together with `t`. With a panel border of 1 px, halfway
        // through the change the width is 1 + (1.6 - 1) * 0.5 = 1.3 px.
        d.border = kit::BorderSide{kit::Color::lerp(border, accent.withOpacity(0.85), t),
                                   borderWidth + (1.6 - borderWidth) * t,
                                   {}};
        // At rest the card carries no shadow entry at all; halfway through the change the glow has
        // an opacity of 0.12.
        if (t > 0) d.boxShadow.push_back({accent.withOpacity(0.24 * t), {0, 0}, 18, 0});
        return kit::decorated(d, content);
      });
  return kit::column(
      {kit::padding(kit::EdgeInsets{14, 0, 14, 8}, kit::text(std::move(title), head, upper)), card},
      {.direction = kit::Axis::vertical,
       .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
       .mainAxisSize = kit::MainAxisSize::min});
}

kit::ViewPtr settingsRow(const SettingsPalette& p, SettingsRowOptions opts) {
  kit::ViewPtr leading = opts.leading;
  // A given `leading` view wins, and `icon` and `tint` are then unused. Without one the 38 px tile
  // is drawn even when there is no icon, so the titles of such rows still line up.
  if (!leading) {
    kit::ViewPtr glyph = opts.icon ? opts.icon(20, col(opts.tint)) : nullptr;
    leading = kit::sizedBox(
        38, 38,
        kit::decorated(rounded(at(opts.tint, 0.14), 12), glyph ? kit::center(glyph) : nullptr));
  }
  kit::Children texts{kit::text(opts.title, textStyle(14.5, 600, col(p.onSurface)))};
  // A missing and an empty subtitle are treated alike: neither the text nor its 2 px gap is added.
  if (opts.subtitle && !opts.subtitle->empty())
    texts.push_back(
        kit::padding(kit::EdgeInsets{0, 2, 0, 0},
                     kit::text(*opts.subtitle, textStyle(12.5, 400, col(p.onSurfaceVariant)))));
  kit::Children line{leading, kit::sizedBox(12.0, std::nullopt),
                     kit::expanded(kit::column(
                         std::move(texts), {.direction = kit::Axis::vertical,
                                            .crossAxisAlignment = kit::CrossAxisAlignment::start,
                                            .mainAxisSize = kit::MainAxisSize::min}))};
  // The 10 px gap is added along with the trailing view, so without one the title column reaches
  // the row's inner edge.
  if (opts.trailing) {
    line.push_back(kit::sizedBox(10.0, std::nullopt));
    line.push_back(opts.trailing);
  }
  kit::Children parts{kit::row(std::move(line))};
  if (opts.below) parts.push_back(opts.below);
  auto body = kit::padding(
      kit::EdgeInsets{16, 12, 16, 12},
      kit::column(std::move(parts), {.direction = kit::Axis::vertical,
                                     .crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                     .mainAxisSize = kit::MainAxisSize::min}));
  // A row without an action skips the ink wrapper too, so it shows no hover tint and sets no
  // pointer cursor.
  if (!opts.onTap) return body;
  // The tap area supplies the action and pressInk only the visual feedback. `body` already
  // includes the row's padding and the `below` view, so the ink covers those as well.
  return tappable(std::move(opts.onTap), pressInk(std::move(body), settingsRowInk(p)));
}

kit::Color settingsRowInk(const SettingsPalette& p) {
  return col(p.onSurface).withOpacity(0.10);
}

namespace {

// Hover at white 3 %; while a pointer is down on it, the press ink over
// that. A press ends when the pointer is lifted, cancelled or leaves.
class PressInk : public kit::StatefulView {
 public:
  PressInk(kit::ViewPtr c, kit::Color i) : child(std::move(c)), ink(i) {}
  kit::ViewPtr child;
  kit::Color ink;

  class S : public kit::State<PressInk> {
   public:
    kit::ViewPtr build(kit::BuildContext&) override {
      // One fill is chosen, not a blend: a press takes precedence over the hover tint, and with
      // neither flag set the fill is transparent. `ink` and `child` are read from the view on
      // every build, not copied into the state.
      const kit::Color fill = pressed_ ? view().ink : (hovered_ ? white(0.03) : kit::kTransparent);
      kit::PointerHandlers h;
      h.onDown = [this](const kit::PointerEvent&) { setPressed(true); };
      h.onUp = [this](const kit::PointerEvent&) { setPressed(false); };
      h.onCancel = [this](const kit::PointerEvent&) { setPressed(false); };
      kit::HoverOptions o;
      o.cursor = "pointer";
      o.onEnter = [this](const kit::PointerEvent&) { setState([this] { hovered_ = true; }); };
      // Leaving clears both flags in one state change. If the pointer comes back while still held
      // down, only the hover tint returns until the next press.
      o.onExit = [this](const kit::PointerEvent&) {
        setState([this] { hovered_ = pressed_ = false; });
      };
      return kit::mouseRegion(
          std::move(o), kit::listener(std::move(h), kit::decorated(rounded(fill, 0), view().child),
                                      kit::HitBehavior::translucent));
    }

   private:
    // The comparison avoids a needless rebuild when the flag already has the wanted value, for
    // example when the button is lifted after the pointer has left.
    void setPressed(bool on) {
      if (pressed_ != on) setState([this, on] { pressed_ = on; });
    }
    bool hovered_ = false, pressed_ = false;
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

kit::ViewPtr pressInk(kit::ViewPtr child, kit::Color ink) {
  return std::make_shared<PressInk>(std::move(child), ink);
}

// Works on plain indices so that the optionSelector template can map them back to typed values. An
// empty `selected`, or an index past the last label, highlights nothing.
kit::ViewPtr optionSelectorView(const SettingsPalette& p, std::vector<std::string> labels,
                                std::optional<std::size_t> selected,
                                std::function<void(std::size_t)> onTap) {
  kit::Children options;
  const kit::Color on = at(p.primary, 0.22);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const bool isSelected = selected && *selected == i;
    // The label's weight and colour switch at once; only the pill behind it fades.
    kit::TextStyle label =
        isSelected ? textStyle(13, 700, col(0xFFF5F6F8u)) : textStyle(13, 500, white(0.65));
    kit::ParagraphOptions one;
    one.maxLines = 1;
    auto text = kit::text(labels[i], label, one);
    auto pill = kit::animatedValue<double>(
        isSelected ? 1.0 : 0.0, {milliseconds(160), easeOutCubic()},
        [on, text](kit::BuildContext&, const double& t) {
          // Both ends of the blend use the accent's own colour channels, so only the alpha moves,
          // from 0 through 0.11 at the halfway point to 0.22. Starting from a colourless
          // transparent could shift the hue on the way.
          return kit::decorated(rounded(kit::Color::lerp(on.withOpacity(0), on, t), 11),
                                kit::padding(kit::EdgeInsets{12, 7, 12, 7}, text));
        });
    // Each option's closure keeps its own copy of `i`. The check on `onTap` matters because
    // calling an empty std::function throws, so without a callback an empty action is passed on
    // instead.
    options.push_back(withCursor(
        "pointer",
        tappable(onTap ? std::function<void()>([onTap, i] { onTap(i); }) : std::function<void()>{},
                 pill)));
  }
  return kit::decorated(
      rounded(white(0.04), 14),
      kit::padding(
          3, kit::row(std::move(options), {.mainAxisSize = kit::MainAxisSize::min, .spacing = 2})));
}

kit::ViewPtr toggleSwitch(const SettingsPalette& p, bool value,
                          std::function<void(bool)> onChanged) {
  const kit::Color onTrack = col(p.primary), offTrack = white(0.14);
  const kit::Color onKnob = col(p.onPrimaryContrast), offKnob = white(0.85);
  auto body = kit::animatedValue<double>(
      value ? 1.0 : 0.0, {milliseconds(180), easeOutCubic()},
      [=](kit::BuildContext&, const double& t) {
        kit::BoxDecoration knob;
        knob.shape = kit::BoxShape::circle;
        // The knob changes colour in one step at the halfway point, while the track blends
        // continuously.
        knob.color = t >= 0.5 ? onKnob : offKnob;
        // The 3 px padding leaves a 40 × 20 area, exactly the knob's height, so the knob can only
        // slide sideways. Its alignment runs from -1 to 1, a travel of 20 px; at t = 0.25 it is
        // -0.5, which puts the knob 5 px from its off position.
        return kit::sizedBox(
            46, 26,
            kit::decorated(
                rounded(kit::Color::lerp(offTrack, onTrack, t), 13),
                kit::padding(3, kit::align(kit::Alignment{-1 + 2 * t, 0},
                                           kit::sizedBox(20, 20, kit::decorated(knob))))));
      });
  std::function<void()> tap;
  // The closure negates the value this view was built with. Until the owner rebuilds with the new
  // value, a second tap reports the same result as the first.
  if (onChanged) tap = [onChanged, value] { onChanged(!value); };
  return withCursor("pointer", tappable(std::move(tap), body));
}

double swatchRingOpacity(std::uint32_t color) {
  return kit::relativeLuminance(kit::ArgbColor(color)) < 0.06 ? 0.30 : 0.16;
}

namespace {

// Picks the check mark's colour for a given fill: a dark glyph above a luminance of 0.42, white at
// or below it. White has luminance 1 and gets the dark glyph; black gets the white one.
kit::Color contrastOn(std::uint32_t color) {
  return kit::relativeLuminance(kit::ArgbColor(color)) > 0.42 ? col(0xFF141318u) : kit::kWhite;
}

// The look of a round swatch at one end of its selection animation.
struct SwatchLook {
  kit::Color ringColor;
  double ringWidth = 1;
  kit::Color glow = kit::kTransparent;
};

// A 28 px circle filled by `fill`, its ring and glow moving linearly over
// 160 ms between the two looks, with `glyph` centred.
kit::ViewPtr roundSwatch(kit::BoxDecoration fill, bool selected, SwatchLook off, SwatchLook on,
                         kit::ViewPtr glyph, std::function<void()> onTap,
                         const std::string& tooltip) {
  auto body = kit::animatedValue<double>(
      selected ? 1.0 : 0.0, {milliseconds(160), nullptr}, [=](kit::BuildContext&, const double& t) {
        // Works on a copy because the captured `fill` is const and is needed again for the next
        // frame. `fill` supplies the colour or gradient; shape and border are set here for every
        // swatch.
        kit::BoxDecoration d = fill;
        d.shape = kit::BoxShape::circle;
        // With the 1 px and 2.4 px rings both callers pass, the halfway width is 1.7 px.
        d.border = kit::BorderSide{kit::Color::lerp(off.ringColor, on.ringColor, t),
                                   off.ringWidth + (on.ringWidth - off.ringWidth) * t,
                                   {}};
        kit::Color glow = kit::Color::lerp(off.glow, on.glow, t);
        // No shadow is added while the glow is fully transparent, which holds throughout for the
        // rainbow swatch.
        if (!glow.isTransparent()) d.boxShadow.push_back({glow, {0, 0}, 10, 0});
        return kit::sizedBox(28, 28, kit::decorated(d, glyph ? kit::center(glyph) : nullptr));
      });
  return withTooltip(tooltip, withCursor("pointer", tappable(std::move(onTap), body)));
}

}  // namespace

kit::ViewPtr colorSwatch(std::uint32_t color, bool selected, std::function<void()> onTap,
                         std::optional<std::string> tooltip) {
  kit::BoxDecoration fill;
  fill.color = col(color);
  // The unselected glow is the swatch's own colour at zero opacity, so selecting it fades the glow
  // in without passing through another hue.
  SwatchLook off{white(swatchRingOpacity(color)), 1, at(color, 0)};
  SwatchLook on{kit::kWhite, 2.4, at(color, 0.55)};
  // The check mark is not animated: it is present or absent from the first frame, while ring and
  // glow take their 160 ms.
  kit::ViewPtr check = selected ? controlIcon(ControlIcon::check, 16, contrastOn(color)) : nullptr;
  return roundSwatch(fill, selected, off, on, check, std::move(onTap), tooltip.value_or(""));
}

// Has no selected look, so it is built directly as a fixed view instead of going through
// roundSwatch.
kit::ViewPtr eyedropperButton(const SettingsPalette& p, std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = col(p.surface);
  d.border = kit::BorderSide{at(p.outlineVariant, 0.9), 1, {}};
  auto body = kit::sizedBox(
      28, 28,
      kit::decorated(d, kit::center(controlIcon(ControlIcon::eyedropper, 16, col(p.onSurface)))));
  return withTooltip(i18n::translate("Пипетка"),
                     withCursor("pointer", tappable(std::move(onTap), body)));
}

// The first and last colours are equal so the sweep closes without a visible seam where the circle
// meets itself. The list is built on the first call and shared by reference afterwards.
const std::vector<std::uint32_t>& customSwatchSweep() {
  static const std::vector<std::uint32_t> colors{0xFFFF5C9Au, 0xFFFF8A3Du, 0xFFF5C542u,
                                                 0xFF3FBF7Fu, 0xFF38BDF8u, 0xFF8B6CFFu,
                                                 0xFFD946EFu, 0xFFFF5C9Au};
  return colors;
}

kit::ViewPtr customColorSwatch(bool selected, std::optional<std::uint32_t> customColor,
                               std::function<void()> onTap, std::string tooltip) {
  // Both conditions are needed. Selected without a colour still gets the white ring but keeps the
  // rainbow, and a stored colour that is not selected is not shown.
  const bool showColor = selected && customColor.has_value();
  kit::BoxDecoration fill;
  SwatchLook off{white(0.24), 1, kit::kTransparent};
  SwatchLook on{kit::kWhite, 2.4, kit::kTransparent};
  kit::ViewPtr glyph;
  if (showColor) {
    fill.color = col(*customColor);
    // Only a concrete colour gives a glow; the rainbow has no single colour to take one from, so
    // its selected look stays without.
    on.glow = at(*customColor, 0.50);
    glyph = controlIcon(ControlIcon::check, 16, contrastOn(*customColor));
  } else {
    kit::SweepGradient sweep;
    for (std::uint32_t c : customSwatchSweep()) sweep.colors.push_back(col(c));
    fill.gradient = sweep;
    glyph = controlIcon(ControlIcon::palette, 15, kit::kWhite);
  }
  return roundSwatch(fill, selected, off, on, glyph, std::move(onTap), tooltip);
}

}  // namespace zevo::ui
