/*
 * Builds the client id from the clock and a random number once, then returns the same string for
 * the rest of the run.
 */
#include "ui/service/client_id.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>

namespace zevo::ui {

std::string toBase36(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  // The loop runs at least once, so 0 gives "0"; 71 yields z (35), then 1, and is reversed to
  // "1z".
  do {
    out.push_back(kDigits[value % 36]);
    value /= 36;
  } while (value);
  std::reverse(out.begin(), out.end());
  return out;
}

std::string makeClientId(std::uint64_t epoch_ms, std::uint32_t random30) {
  return "fl-" + toBase36(epoch_ms) + "-" + toBase36(random30 & ((1u << 30) - 1));
}

const std::string& clientId() {
  static const std::string id = [] {
    std::uint32_t r = 0;
    // A short or failed getrandom falls back to the steady clock's count; makeClientId() cuts
    // either value to 30 bits.
    if (getrandom(&r, sizeof r, 0) != static_cast<ssize_t>(sizeof r))
      r = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return makeClientId(static_cast<std::uint64_t>(ms), r);
  }();
  return id;
}

}  // namespace zevo::ui
