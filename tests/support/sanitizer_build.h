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
#include <optional>

#ifdef __SANITIZE_ADDRESS__
// The allocator's live bytes (libasan; g++ ships no header declaring it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zevo::test {

#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kSanitizerBuild = true;
inline constexpr double kTimeScale = 5;
// Each block's header and redzones (twice a small block's size, and more)
// and the shadow's eighth.
inline constexpr double kMemoryScale = 2;
#else
inline constexpr bool kSanitizerBuild = false;
inline constexpr double kTimeScale = 1;
inline constexpr double kMemoryScale = 1;
#endif

// A time bound of the normal build, as this build allows it.
template <class Rep, class Period>
constexpr auto time_bound(std::chrono::duration<Rep, Period> normal) {
  return std::chrono::duration_cast<std::chrono::duration<Rep, Period>>(normal * kTimeScale);
}
constexpr double time_bound_ms(double normal_ms) {
  return normal_ms * kTimeScale;
}

// A bound on the memory a piece of work rises by, as this build allows it.
constexpr long memory_bound_kb(long normal_kb) {
  return long(double(normal_kb) * kMemoryScale);
}

// Under ASan the resident set holds the allocator's quarantine (freed blocks
// kept, up to 256 MB) and shadow memory, so a bound on the memory a process
// keeps reads the heap's live bytes there instead; none in the normal build,
// where the resident set is the measure.
inline std::optional<std::size_t> sanitizer_live_heap_bytes() {
#ifdef __SANITIZE_ADDRESS__
  return __sanitizer_get_current_allocated_bytes();
#else
  return std::nullopt;
#endif
}

}  // namespace zevo::test
