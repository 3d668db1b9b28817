/*
 * Holds the built-in presets in one compile-time table and looks them up by id. The functions hand
 * out views of or pointers into that table, so nothing is copied, callers own nothing, and the
 * results stay valid for the whole run.
 */
#include "ui/base/theme/theme_preset.h"

#include <array>

namespace zevo::ui {

namespace {

// Adds full alpha to a six-digit value: 0x56B4FF becomes 0xFF56B4FF. The rows below fill
// ThemePreset by position, with 21 colours in the order the struct declares them: six surfaces,
// four text and outline colours, four primary, three secondary and four tertiary. All have the
// same type, so reordering fields in the struct without reordering the rows would still compile
// and silently swap colours.
constexpr Color c(uint32_t rgb) { return Color(0xFF000000u | rgb); }

// clang-format off
constexpr std::array<ThemePreset, 6> kPresets{{
    {"obsidian_violet", "Zevo Obsidian", "Чёрно-фиолетовая", "По умолчанию", "#9B7BFF",
     c(0x07070B), c(0x040407), c(0x0E0E15), c(0x14141F), c(0x1C1B2A), c(0x262438),
     c(0xF3F2F8), c(0xA39FB8), c(0x6F6A85), c(0x312E45),
     c(0x9B7BFF), c(0x0D081C), c(0x281E4C), c(0xE9E0FF),
     c(0xC5B6FF), c(0x150E2E), c(0x201A38),
     c(0xB388FF), c(0x140A29), c(0x2B1C4A), c(0xEDE4FF), true, false},
    {"obsidian_gold", "Zevo Vinyl Gold", "Чёрно-жёлтый винил", "Золото", "#F5C438",
     c(0x070708), c(0x040405), c(0x0F0F11), c(0x151518), c(0x1E1D21), c(0x28262B),
     c(0xF5F4F0), c(0xA6A39A), c(0x767369), c(0x3A3528),
     c(0xF5C438), c(0x0E0B03), c(0x382C0C), c(0xFFEBA8),
     c(0xE6CF8A), c(0x1A1405), c(0x292415),
     c(0xFFB547), c(0x1F1303), c(0x3B280E), c(0xFFE5BD), false, false},
    {"amoled_mono", "Zevo Noir OLED", "Чёрный · белый · красный", "OLED", "#F2F2F5",
     c(0x000000), c(0x000000), c(0x0A0A0C), c(0x121215), c(0x1A1A1F), c(0x24242B),
     c(0xF5F5F7), c(0x9C9CA6), c(0x6B6B74), c(0x2C2A30),
     c(0xF2F2F5), c(0x0A0A0C), c(0x24242A), c(0xF5F5F7),
     c(0xC8C8D0), c(0x101014), c(0x1E1E24),
     c(0xFF3648), c(0xFFFFFF), c(0x470E16), c(0xFFD8DC), false, true},
    {"studio_graphite", "Studio Graphite", "Тёплый матовый графит", "Студия", "#DDD2B4",
     c(0x111211), c(0x0B0C0B), c(0x171917), c(0x1E201E), c(0x262926), c(0x303430),
     c(0xEFECE6), c(0xA6A39A), c(0x76746C), c(0x393B36),
     c(0xDDD2B4), c(0x15130E), c(0x333025), c(0xF5EFE0),
     c(0xC4BEA8), c(0x171611), c(0x282822),
     c(0xB4C4B0), c(0x111810), c(0x232C22), c(0xE4F0E1), false, false},
    {"midnight_cyber", "Midnight Neon", "Сине-чёрный неон", "Неон", "#56B4FF",
     c(0x060913), c(0x03050C), c(0x0C1222), c(0x121A30), c(0x192440), c(0x223054),
     c(0xEEF4FF), c(0x93A7C9), c(0x607499), c(0x263557),
     c(0x56B4FF), c(0x041426), c(0x123054), c(0xD9EEFF),
     c(0x94C9FF), c(0x071A30), c(0x162845),
     c(0x7B8BFF), c(0x090E2E), c(0x1E2659), c(0xE2E6FF), false, false},
    {"crimson_vinyl", "Crimson Vinyl", "Угольно-алый винил", "Алый", "#FF5263",
     c(0x090608), c(0x050304), c(0x120D10), c(0x191216), c(0x23181E), c(0x2E2028),
     c(0xF6EEF0), c(0xB39EA4), c(0x826C73), c(0x422A32),
     c(0xFF5263), c(0x1C0407), c(0x4A151E), c(0xFFDCE0),
     c(0xFF98A2), c(0x29090E), c(0x33181E),
     c(0xFF8A5B), c(0x240D04), c(0x421E11), c(0xFFE2D6), false, false},
}};
// clang-format on

}  // namespace

std::span<const ThemePreset> themePresets() { return kPresets; }

// Scans the table in order and compares whole ids by content, case included. Callers must check
// for null before use, as ids such as "custom" are expected to miss.
const ThemePreset* findThemePreset(std::string_view id) {
  for (const auto& p : kPresets)
    if (p.id == id) return &p;
  return nullptr;
}

bool isMonochromePreset(std::string_view presetId) {
  const ThemePreset* p = findThemePreset(presetId);
  // The null test has to stand first, since an unknown id yields no preset to read the flag from.
  return p && p->monochrome;
}

}  // namespace zevo::ui
