#pragma once
// Track locations: remote URLs, file URLs and plain paths.

#include <string>
#include <string_view>

namespace zevo::core::audio {

// "%" and two hexadecimal digits become that byte; the result is read as
// UTF-8 with invalid sequences replaced by U+FFFD.
std::string percent_decode(std::string_view s);

// True for "http://" and "https://" in any letter case.
bool is_remote_location(std::string_view location);

// The path of a file URL ("file://localhost/", "file:///", "file://",
// "file:/"), or the location itself when it is none.
std::string location_to_path(std::string_view location);

// Bytes that are not UTF-8 replaced by U+FFFD.
std::string to_valid_utf8(std::string_view s);

}  // namespace zevo::core::audio
