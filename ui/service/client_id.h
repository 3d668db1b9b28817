#pragma once
// The per-run client id sent as "X-Zevo-Client" on every service request:
// "fl-" + milliseconds since the epoch in base 36 + "-" + a random number
// below 2^30 in base 36. Made once, at first use. Main thread only.

#include <cstdint>
#include <string>

namespace zevo::ui {

const std::string& clientId();

// Digits and lower-case letters, no sign for zero or positive values.
std::string toBase36(std::uint64_t value);
// The id's form for given parts (clientId uses the clock and getrandom).
std::string makeClientId(std::uint64_t epoch_ms, std::uint32_t random30);

}  // namespace zevo::ui
