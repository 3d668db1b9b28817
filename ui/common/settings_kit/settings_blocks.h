#pragma once
// The display blocks the settings page is assembled from: a titled card, a
// row, a one-of-several selector, an on/off switch and three round colour
// controls. All are stateless: they show the values they are given and
// report taps through their callbacks; the owner rebuilds them with the new
// value. Texts a block supplies itself go through translate.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/controls/control_icons.h"
#include "ui/common/settings_kit/settings_palette.h"

namespace zevo::ui {

// An icon drawn at a size in a colour; screens pass icon-font glyphs or the
// painted control glyphs.
using IconView = std::function<kit::ViewPtr(double size, kit::Color color)>;
IconView iconOf(ControlIcon icon);

// The header (upper case, small, bold, letter-spaced, white at 50 %) above
// a glass panel of radius 28 holding the rows with 1 px dividers (white at
// 6 %) between them. Highlighted: a 1.6 px accent border at 85 % and an
// accent glow at 24 %, animated over 280 ms.
kit::ViewPtr settingsSection(const SettingsPalette& p, std::string title, kit::Children rows,
                             bool highlighted = false);

struct SettingsRowOptions {
  IconView icon;
  std::uint32_t tint = 0xFFFFFFFFu;  // ARGB; the icon and its tile
  std::string title;
  std::optional<std::string> subtitle;  // an empty text shows no line
  kit::ViewPtr trailing;
  std::function<void()> onTap;  // none: the row itself ignores taps
  kit::ViewPtr below;           // spans the full width under the line
  kit::ViewPtr leading;         // replaces the icon tile
};
// A row with a tap action is one tap area: white at 3 % while hovered, the
// press ink (settingsRowInk) over it while pressed.
kit::ViewPtr settingsRow(const SettingsPalette& p, SettingsRowOptions opts);
// The theme's default ink of a pressed row: its text colour at 10 %.
kit::Color settingsRowInk(const SettingsPalette& p);
// `child` with the hover tint and, while a pointer is down on it, `ink`.
kit::ViewPtr pressInk(kit::ViewPtr child, kit::Color ink);

// One option's label and whether it is the current value; the icon of an
// option record is not shown.
kit::ViewPtr optionSelectorView(const SettingsPalette& p, std::vector<std::string> labels,
                                std::optional<std::size_t> selected,
                                std::function<void(std::size_t)> onTap);

template <class T>
struct SelectorOption {
  IconView icon;  // carried, not shown
  std::string label;
  T value;
};

// Selected: the option whose value equals `current` (none when no option
// matches). A tap reports that option's value, also when already selected.
template <class T>
kit::ViewPtr optionSelector(const SettingsPalette& p, const T& current,
                            std::vector<SelectorOption<T>> options,
                            std::function<void(const T&)> onChanged) {
  std::vector<std::string> labels;
  std::optional<std::size_t> selected;
  for (std::size_t i = 0; i < options.size(); ++i) {
    labels.push_back(options[i].label);
    if (!selected && options[i].value == current) selected = i;
  }
  return optionSelectorView(p, std::move(labels), selected,
                            [options = std::move(options), onChanged](std::size_t i) {
                              if (onChanged && i < options.size()) onChanged(options[i].value);
                            });
}

// A 46 × 26 pill, accent when on, white at 14 % when off, with a 20 px
// knob; a tap reports the negated value.
kit::ViewPtr toggleSwitch(const SettingsPalette& p, bool value,
                          std::function<void(bool)> onChanged);

// A 28 px circle of `color` (ARGB). Selected: a 2.4 px white ring, a glow
// and a check mark; otherwise a faint ring, stronger on near-black colours.
kit::ViewPtr colorSwatch(std::uint32_t color, bool selected, std::function<void()> onTap,
                         std::optional<std::string> tooltip = std::nullopt);
// The ring of a swatch that is not selected: white at 30 % for colours whose
// WCAG luminance is below 0.06, else at 16 %.
double swatchRingOpacity(std::uint32_t color);

// A 28 px circle on the surface with an eyedropper; tooltip "Пипетка". The
// caller's tap action samples the screen.
kit::ViewPtr eyedropperButton(const SettingsPalette& p, std::function<void()> onTap);

// The custom colour when selected and set, else the rainbow sweep with a
// palette glyph.
kit::ViewPtr customColorSwatch(bool selected, std::optional<std::uint32_t> customColor,
                               std::function<void()> onTap, std::string tooltip);
// The sweep's colours, from angle 0 round to 2π.
const std::vector<std::uint32_t>& customSwatchSweep();

}  // namespace zevo::ui
