#include "core/components/provider-youtube/bounded_json.h"

#include <fmt/core.h>

namespace zevo::core::youtube {

int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char c = *p++;
    switch (c) {
      case '"':
        // Skip the string, escapes included.
        while (p < end) {
          char s = *p++;
          if (s == '\\') {
            if (p < end) ++p;
          } else if (s == '"') {
            break;
          }
        }
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return -1;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text) {
  if (text.size() > kMaxJsonBytes) return std::unexpected(std::string("answer too large"));
  if (json_nesting_depth(text) < 0) return std::unexpected(std::string("answer nested too deeply"));
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::unexpected(std::string("malformed JSON"));
  return value;
}

}  // namespace zevo::core::youtube
