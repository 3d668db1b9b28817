#pragma once
// The one clamp of ui/common. std::clamp is undefined when the lower bound
// lies above the upper one, which happens when a bound comes from a size
// or count (an empty list gives hi = -1, a box narrower than its padding a
// negative width). Here a reversed or not-a-number range gives lo, and a
// not-a-number value gives lo, so the result is always a defined value.

#include <type_traits>

namespace zevo::ui {

// The bounds take the value's type.
template <class T>
constexpr T safeClamp(T v, std::type_identity_t<T> lo, std::type_identity_t<T> hi) {
  if (!(lo <= hi)) return lo;
  if (!(v == v)) return lo;  // NaN
  return v < lo ? lo : hi < v ? hi : v;
}

}  // namespace zevo::ui
