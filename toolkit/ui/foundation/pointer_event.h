#pragma once
// Pointer input as the host delivers it, in logical pixels of the root view.

#include <cstdint>

#include "toolkit/ui/foundation/geometry.h"

namespace zevo::kit {

enum class PointerPhase { down, move, up, cancel, hover, scroll, exit };

enum class PointerDeviceKind { mouse, touch, touchpad };

// Bit flags of held keys.
enum Modifier : std::uint32_t {
  kModShift = 1u << 0,
  kModControl = 1u << 1,
  kModAlt = 1u << 2,
  kModMeta = 1u << 3,
};

// Bit flags of pressed buttons.
enum PointerButton : std::uint32_t {
  kButtonPrimary = 1u << 0,
  kButtonSecondary = 1u << 1,
  kButtonMiddle = 1u << 2,
};

struct PointerEvent {
  PointerPhase phase = PointerPhase::hover;
  PointerDeviceKind kind = PointerDeviceKind::mouse;
  int pointer = 0;            // one id per finger or mouse
  Offset position;            // in root coordinates
  Offset localPosition;       // filled in for each hit-test entry
  Offset scrollDelta;         // wheel, in logical pixels (positive: down/right)
  std::uint32_t buttons = 0;  // PointerButton flags held during the event
  std::uint32_t modifiers = 0;
  double timeMs = 0;  // monotonic milliseconds
};

}  // namespace zevo::kit
