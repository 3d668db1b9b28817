#include "core/components/provider-youtube/bounded_json.h"

#include "core/components/shared/bounded_json.h"

namespace zevo::core::youtube {

// The shared reader, with this module's own limits (a deeper nesting limit
// than the shared default).
int json_nesting_depth(std::string_view text, int limit) { return core::json_nesting_depth(text, limit); }

std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text) {
  return core::parse_bounded_json(text, kMaxJsonBytes, kMaxJsonDepth);
}

}  // namespace zevo::core::youtube
