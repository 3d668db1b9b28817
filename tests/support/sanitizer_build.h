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
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// A bound on what a program's resident size rises by a block it keeps (a
// track's record, say), as this build allows it.
constexpr double block_bytes_bound(double normal_bytes) {
  return normal_bytes * kMemoryScale;
}

// The bound on a program's resident size that the normal build puts at
// `normal_kb` in all, for a run that started (an empty library, say) at
// `start_kb`: the normal bound itself in the normal build. Under ASan the
// program starts several times as large (shadow memory and the allocator's
// caches: 543 MB against some 80 on an empty library), so there it is the
// start plus the rise the normal bound leaves over the normal build's start
// `normal_start_kb`, scaled.
constexpr long resident_bound_kb(long normal_kb, long normal_start_kb, long start_kb) {
  return kSanitizerBuild ? start_kb + memory_bound_kb(normal_kb - normal_start_kb) : normal_kb;
}

// What a program whose resident size a test reads runs with on top of its
// inherited environment: under ASan no quarantine of freed blocks (up to
// 256 MB, and each thread's own) and freed pages handed back within half a
// second, so the size shows what the program keeps, not what the allocator
// keeps to catch use after free; nothing in the normal build.
inline std::vector<std::pair<std::string, std::string>> resident_measure_env() {
#ifdef __SANITIZE_ADDRESS__
  const char* was = std::getenv("ASAN_OPTIONS");
  std::string options = was && *was ? std::string(was) + ":" : std::string();
  options +=
      "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:"
      "allocator_release_to_os_interval_ms=500";
  return {{"ASAN_OPTIONS", options}};
#else
  return {};
#endif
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
