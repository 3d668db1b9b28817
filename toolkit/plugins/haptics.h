#pragma once
// Haptic feedback: desktops have no actuator, so these do nothing. They exist
// so that callers need no platform checks.

namespace zevo::kit::haptics {

inline void light_impact() {}
inline void medium_impact() {}
inline void heavy_impact() {}
inline void selection_click() {}
inline void vibrate() {}

}  // namespace zevo::kit::haptics
