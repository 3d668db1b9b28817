#pragma once
// The colour picker: a hue and saturation wheel, a brightness slider, a
// hexadecimal field and the preview, completing with one opaque colour on
// "Применить" and with nothing otherwise. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/completer.h"
#include "toolkit/theme/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

inline constexpr double kColorWheelSize = 208;

// Hue (degrees), saturation and value of the wheel's knob for a point of the
// 208 px square, from the value shown: a value under 0.15 becomes 1.
kit::Hsv colorWheelPick(double x, double y, double value);
// The slider's value for a point x of a slider w wide: x / w within 0.08..1.
double brightnessAt(double x, double width);
// The knob's top-left corner on the wheel.
std::pair<double, double> colorWheelKnob(double hueDegrees, double saturation);
// The black over the wheel: 1 − value within 0..0.92.
double colorWheelShade(double value);
// The colour of a typed text: "#" dropped, trimmed, six hex digits.
std::optional<std::uint32_t> parseTypedHex(std::string_view text);
// Six upper-case hex digits, no "#".
std::string hexDigits(std::uint32_t argb);
// Whether the field takes the character ("[#0-9a-fA-F]").
bool hexFieldAccepts(std::string_view text);

kit::ViewPtr colorPickerDialog(std::string title, std::uint32_t initial,
                               std::function<void(std::optional<std::uint32_t>)> onClose);

// Opens the dialog (at most 400 px wide) over `ctx`; the chosen colour, or
// none when it was cancelled or dismissed.
kit::Future<std::optional<std::uint32_t>> showColorPicker(kit::BuildContext& ctx, std::string title,
                                                          std::uint32_t initial);

}  // namespace zevo::ui
