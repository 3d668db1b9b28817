#pragma once
// Bounds of time and memory in tests, as the build under test allows them.
// The ASan/UBSan build (ZEVO_SANITIZE: a Debug build with
// -fsanitize=address,undefined, so the compiler defines __SANITIZE_ADDRESS__)
// runs our code several times slower, keeps freed blocks in quarantine and
// pads every block, so a bound that tells a fault from a sound run in the
// normal build scales there, and only there. Scale only bounds whose fault
// stays far beyond the scaled value (a 60 s time-out against a bound of a
// few seconds).

#include <chrono>
#include <cstddef>

namespace zevo::test {

#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kSanitizerBuild = true;
inline constexpr double kTimeScale = 5;
#else
inline constexpr bool kSanitizerBuild = false;
inline constexpr double kTimeScale = 1;
#endif

// A time bound of the normal build, as this build allows it.
template <class Rep, class Period>
constexpr auto time_bound(std::chrono::duration<Rep, Period> normal) {
  return std::chrono::duration_cast<std::chrono::duration<Rep, Period>>(normal * kTimeScale);
}
constexpr double time_bound_ms(double normal_ms) {
  return normal_ms * kTimeScale;
}

}  // namespace zevo::test
