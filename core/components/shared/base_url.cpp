/*
 * Cuts trailing slashes from base addresses, so "host//" becomes "host"; a fallback comes back as
 * given, its slashes untouched.
 */
#include "core/components/shared/base_url.h"

#include <cstdlib>

namespace zevo::core {

std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string base_url_from_env(const char* name, std::string fallback) {
  const char* v = std::getenv(name);
  return v && *v ? without_trailing_slashes(v) : std::move(fallback);
}

}  // namespace zevo::core
