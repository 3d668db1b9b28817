#pragma once
// Service base URLs as configured (built in, or from the environment, which
// tests point at loopback servers): always without a trailing "/", so paths
// are joined as base + "/path".

#include <string>

namespace zevo::core {

// `url` without its trailing "/"s.
std::string without_trailing_slashes(std::string url);

// The base URL in the environment variable `name` without trailing "/"s, or
// `fallback` when it is unset or empty.
std::string base_url_from_env(const char* name, std::string fallback);

}  // namespace zevo::core
