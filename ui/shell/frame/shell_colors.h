#pragma once
// The colours the root view and the shell frame draw with, as 0xAARRGGBB
// values. Kept free of colour types: the theme and the drawing toolkit each
// have their own, and no file may see both.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zevo::ui {

struct ShellColors {
  std::uint32_t surface = 0xFF07070B;
  std::uint32_t surfaceContainerLow = 0xFF0E0E15;
  std::uint32_t surfaceContainer = 0xFF14141F;
  std::uint32_t onSurface = 0xFFF3F2F8;
  std::uint32_t onSurfaceVariant = 0xFFA39FB8;
  std::uint32_t outlineVariant = 0xFF312E45;
  std::uint32_t surfaceContainerHigh = 0xFF1C1B2A;
  std::uint32_t surfaceContainerHighest = 0xFF262438;
  std::uint32_t outline = 0xFF6F6A85;
  std::uint32_t primary = 0xFF9B7BFF;
  std::uint32_t onPrimary = 0xFF0D081C;
  std::uint32_t primaryContainer = 0xFF281E4C;
  std::uint32_t onPrimaryContainer = 0xFFE9E0FF;
  std::uint32_t error = 0xFFFFB4AB;
  std::uint32_t onError = 0xFF690005;
  bool operator==(const ShellColors&) const = default;
};

// The app scheme for this accent, preset and dynamic colour (0xAARRGGBB),
// reduced to the roles the shell frame uses.
ShellColors selectShellColors(std::string_view accentName, std::string_view presetId,
                              std::optional<std::uint32_t> dynamicAccent);

}  // namespace zevo::ui
