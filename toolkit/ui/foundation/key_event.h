#pragma once
// Keyboard input in the toolkit's terms. Key codes are X11 keysyms (what GDK
// reports), so the host passes them through unchanged.

#include <cstdint>
#include <string>

namespace zevo::kit {

namespace keys {
inline constexpr std::uint32_t kBackSpace = 0xff08, kTab = 0xff09, kReturn = 0xff0d, kEscape = 0xff1b;
inline constexpr std::uint32_t kHome = 0xff50, kLeft = 0xff51, kUp = 0xff52, kRight = 0xff53, kDown = 0xff54;
inline constexpr std::uint32_t kEnd = 0xff57, kDelete = 0xffff, kKpEnter = 0xff8d, kIsoLeftTab = 0xfe20;
inline constexpr std::uint32_t kA = 'a', kC = 'c', kV = 'v', kX = 'x', kZ = 'z';
}  // namespace keys

enum class KeyPhase { down, repeat, up };

struct KeyEvent {
  KeyPhase phase = KeyPhase::down;
  std::uint32_t key = 0;      // lower-case keysym for letters
  std::string text;           // the characters the key types, if any (UTF-8)
  std::uint32_t modifiers = 0;  // Modifier flags (pointer_event.h)
};

}  // namespace zevo::kit
