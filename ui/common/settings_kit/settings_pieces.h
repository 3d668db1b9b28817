#pragma once
// Small views of the settings library that other screens reuse too: the
// selectable option chip, the titled card, the device icon tile, the avatar
// with an initial and the legend entry under a bar.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/settings_kit/settings_blocks.h"

namespace zevo::ui {

class ArtworkImages;

// A pill (radius 12) with a 16 px icon and a 13 px label. `color` (ARGB)
// tints it when selected; locked dims icon and label in every state, and a
// tap still calls onTap (the caller decides what a locked chip does).
kit::ViewPtr settingsOptionChip(std::string label, IconView icon, std::uint32_t color,
                                bool selected, bool locked, std::function<void()> onTap);

// The upper-case primary title above a surface-container card of radius 28
// holding the children in a centred column.
kit::ViewPtr titledCard(const SettingsPalette& p, std::string title, kit::Children children);

// A 38 px square (radius 12) in secondary container at 65 % with a 20 px icon.
kit::ViewPtr deviceIconTile(const SettingsPalette& p, IconView icon);

// The first user-perceived character of the trimmed name in upper case
// (UTF-8 aware), or "?" for a blank name.
std::string avatarInitial(std::string_view name);
// A circle of `size`: the image (decoded at `size` through the shared
// artwork images) when the address is non-empty, else, and while or when
// loading fails, the initial in primary on primary at 20 %. `images` is the
// shared artwork store when null.
kit::ViewPtr initialAvatar(const SettingsPalette& p, std::optional<std::string> imageAddress,
                           std::string name, double size = 36, ArtworkImages* images = nullptr);

// An icon-font glyph ("tune", "history") as an icon view.
IconView glyphIcon(std::string name);
// The right-pointing chevron at the end of rows that open something.
kit::ViewPtr rowChevron(const SettingsPalette& p);

// A rounded button: filled with the accent, else tonal (secondary container
// at 85 %); disabled ones are dimmed and ignore the pointer.
struct PillButtonOptions {
  std::string label;
  bool filled = false;
  bool enabled = true;
  std::function<void()> onTap;
  kit::ViewPtr leading;  // an icon or a spinner before the label
  double minHeight = 0;  // a full-width button's height
  double radius = 999;
};
kit::ViewPtr pillButton(const SettingsPalette& p, PillButtonOptions options);

// An 8 px dot of `color` (ARGB), 6 px, and the label.
kit::ViewPtr legendEntry(const SettingsPalette& p, std::uint32_t color, std::string label);

}  // namespace zevo::ui
