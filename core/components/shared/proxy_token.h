#pragma once
// The stream proxy's token: 32 lower-case hexadecimal digits from 16 bytes of
// the operating system's random generator. Made on first use, the same for
// every caller and thread for the life of the process.

#include <string>

namespace zevo::core {

// Throws std::runtime_error when the system gives no random bytes.
const std::string& proxy_token();

// 16 fresh random bytes as 32 lower-case hex digits (each call a new text).
std::string random_hex_token();

}  // namespace zevo::core
