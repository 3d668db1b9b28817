/*
 * Turns the current theme and small option structs into the views that account screens are built
 * from: fields, buttons, centred text and a captioned divider. accountColorsOf takes a plain copy
 * of the theme's colours, and callers pass it, changed if they wish, to the builders. The builders
 * keep no state: focus, mask, busy and enabled are read when called, so a change shows only after
 * the owner builds again. Text and focus stay in the controller and node the caller supplies.
 */
#include "ui/account/account_form.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

kit::Color role(kit::ArgbColor c) {
  return kit::Color::fromARGB(c.argb);
}

}  // namespace

// Looked up anew in each build, so a changed theme takes effect on the next one. The result is a
// value, which lets a dialog alter its own copy, for example for a red button, without touching
// the theme.
AccountColors accountColorsOf(kit::BuildContext& ctx) {
  const kit::ColorScheme& s = themeContextOf(ctx).theme.colors;
  AccountColors c;
  c.primary = role(s.primary);
  c.onPrimary = role(s.onPrimary);
  c.secondaryContainer = role(s.secondaryContainer);
  c.onSecondaryContainer = role(s.onSecondaryContainer);
  c.surface = role(s.surface);
  c.surfaceContainer = role(s.surfaceContainer);
  c.surfaceContainerHigh = role(s.surfaceContainerHigh);
  c.onSurface = role(s.onSurface);
  c.onSurfaceVariant = role(s.onSurfaceVariant);
  c.outlineVariant = role(s.outlineVariant);
  c.error = role(s.error);
  return c;
}

kit::TextStyle accountText(double size, int weight, kit::Color color) {
  kit::TextStyle t;
  t.size = size;
  t.weight = weight;
  t.color = color;
  return t;
}

// Assembles the text field, its trailing controls and the bordered box around them. The label
// serves as the hint inside the field, not as a separate caption.
ViewPtr accountField(const AccountColors& c, AccountFieldOptions field) {
  kit::TextFieldOptions o;
  o.controller = field.controller;
  o.focusNode = field.focus;
  o.style = field.style ? *field.style : accountText(15, 500, c.onSurface);
  if (field.digitsOnly && field.controller) {
    // Held weakly so that the field's handler does not keep the controller alive.
    std::weak_ptr<kit::TextEditingController> weak = field.controller;
    o.onChanged = [weak](const std::string& text) {
      std::string digits;
      for (char ch : text)
        if (ch >= '0' && ch <= '9') digits += ch;
      // Writing back only on a difference ends the exchange: "12a4" is replaced by "124", and
      // should that report a change again, the text already equals its digits and nothing more is
      // written.
      if (digits == text) return;
      if (auto ctl = weak.lock()) ctl->setText(std::move(digits));
    };
  }
  if (!field.prefix.empty())
    o.prefix = kit::text(field.prefix, accountText(15, 600, c.onSurfaceVariant));
  o.hint = field.label;
  o.hintStyle = accountText(15, 400, c.onSurfaceVariant);
  o.caretColor = c.primary;
  o.selectionColor = c.primary.withOpacity(0.35);
  o.maxLength = field.maxLength;
  o.autofocus = field.autofocus;
  o.obscureText = field.obscure;
  o.onSubmitted = std::move(field.onSubmitted);
  // A caller's suffix comes before the eye button when both are given.
  kit::Children trailing;
  if (field.suffix) trailing.push_back(field.suffix);
  if (field.onToggleObscure) {
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    tap.onTap = field.onToggleObscure;
    const std::string tip = i18n::translate(field.obscure ? "Показать пароль" : "Скрыть пароль");
    trailing.push_back(kit::tooltip(
        tip,
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(
                std::move(tap),
                kit::sizedBox(36, 36,
                              kit::center(shellIcon(field.obscure ? "visibility" : "visibility_off",
                                                    20, c.onSurfaceVariant)))))));
  }
  // With nothing to show, o.suffix stays unset instead of holding an empty row.
  if (!trailing.empty()) {
    o.suffix = kit::row(std::move(trailing), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min});
  }
  // Read once per build: the thicker, coloured border follows the focus only when the owner is
  // rebuilt after a focus change.
  const bool focused = field.focus && field.focus->hasFocus();
  kit::BoxDecoration d;
  d.color = c.surfaceContainerHigh.withOpacity(0.72);
  d.borderRadius = kit::BorderRadius::circular(14);
  d.border = kit::BorderSide{
      focused ? c.primary : c.outlineVariant.withOpacity(0.7), focused ? 1.6 : 1.0, {}};
  // The height grows with the text but not below 52: size 15 gives 43 and so 52, size 30 gives 58.
  // The right inset drops from 16 to 6 when there is a trailing control, which brings its own
  // space.
  ViewPtr box = kit::decorated(
      d, kit::sizedBox(
             std::nullopt, std::max(52.0, o.style.size + 28),
             kit::padding(
                 kit::EdgeInsets{16, 0, field.onToggleObscure || field.suffix ? 6.0 : 16.0, 0},
                 kit::align(kit::Alignment::centerLeft(), kit::textField(std::move(o))))));
  // One shape either way: the field keeps its element (and focus) when it
  // is enabled again.
  return kit::ignorePointer(!field.enabled,
                            kit::opacity(field.enabled ? 1.0 : 0.5, std::move(box)));
}

// A button reacts only if it is enabled, not busy and has an onTap; otherwise it is drawn greyed
// and without any gesture handler. Callers can therefore block repeated taps by setting `busy`
// alone.
ViewPtr accountButton(const AccountColors& c, AccountButtonOptions button) {
  const bool enabled = button.enabled && !button.busy && button.onTap;
  kit::Color fill = kit::kTransparent, ink = c.primary;
  switch (button.kind) {
    case AccountButtonKind::filled:
      fill = c.primary;
      ink = c.onPrimary;
      break;
    case AccountButtonKind::tonal:
      fill = c.secondaryContainer;
      ink = c.onSecondaryContainer;
      break;
    case AccountButtonKind::text:
      break;
  }
  // A text button keeps its transparent fill when disabled, so only its label fades.
  if (!enabled) {
    if (button.kind != AccountButtonKind::text) fill = c.onSurface.withOpacity(0.12);
    ink = c.onSurface.withOpacity(0.38);
  }
  kit::Children parts;
  // The spinner takes the place of the leading icon, while the label stays, so the button still
  // says what it is doing.
  if (button.busy) {
    parts.push_back(ringSpinner(ink, 18));
    parts.push_back(kit::sizedBox(10, 0));
  } else if (button.leading) {
    parts.push_back(button.leading);
    parts.push_back(kit::sizedBox(8, 0));
  }
  // One line with an ellipsis, inside a flexible child: in a narrow row the label is cut short
  // rather than wrapped or pushed over the edge.
  kit::ParagraphOptions one;
  one.maxLines = 1;
  one.ellipsis = true;
  parts.push_back(kit::flexible(kit::text(button.label, accountText(15, 700, ink), one)));
  kit::BoxDecoration d;
  d.color = fill;
  const bool text = button.kind == AccountButtonKind::text;
  d.borderRadius = kit::BorderRadius::circular(text ? 10 : 16);
  ViewPtr label = kit::row(std::move(parts), {.mainAxisAlignment = kit::MainAxisAlignment::center,
                                              .crossAxisAlignment = kit::CrossAxisAlignment::center,
                                              .mainAxisSize = kit::MainAxisSize::min});
  // A filled or tonal button takes the width it is given, a text button
  // only what its label needs.
  ViewPtr body = kit::decorated(
      d, kit::sizedBox(std::nullopt, button.height,
                       kit::padding(kit::EdgeInsets{text ? 10.0 : 18.0, 0, text ? 10.0 : 18.0, 0},
                                    text ? label : kit::center(label))));
  if (!enabled) return body;
  kit::Gestures tap;
  tap.behavior = kit::HitBehavior::opaque;
  tap.onTap = button.onTap;
  return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(tap), body));
}

// Both centrings are needed: the paragraph alignment centres wrapped lines against each other, and
// the outer view centres the block in the space given.
ViewPtr centredText(std::string text, const kit::TextStyle& style) {
  kit::ParagraphOptions centre;
  centre.align = kit::TextAlign::center;
  return kit::center(kit::text(std::move(text), style, centre));
}

// The two expanded lines share the width the caption leaves over equally, which keeps it in the
// middle. The lambda makes a separate view for each side.
ViewPtr captionDivider(const AccountColors& c, std::string caption) {
  auto line = [&] {
    return kit::expanded(
        kit::sizedBox(std::nullopt, 1, kit::colored(c.outlineVariant.withOpacity(0.6))));
  };
  return kit::row(
      {line(),
       kit::padding(kit::EdgeInsets{12, 0, 12, 0},
                    kit::text(std::move(caption), accountText(12.5, 500, c.onSurfaceVariant))),
       line()},
      {.crossAxisAlignment = kit::CrossAxisAlignment::center});
}

}  // namespace zevo::ui
