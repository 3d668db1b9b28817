#include "toolkit/json/bounded_json.h"

namespace zevo::kit {

int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    char c = *p++;
    if (c == '"') {
      while (p < end) {
        char s = *p++;
        if (s == '\\') {
          if (p < end) ++p;
        } else if (s == '"') {
          break;
        }
      }
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return -1;
      if (depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::expected<nlohmann::json, std::string> parse_bounded_json(std::string_view text,
                                                              size_t max_bytes, int max_depth) {
  if (text.size() > max_bytes) return std::unexpected(std::string("answer too large"));
  if (json_nesting_depth(text, max_depth) < 0)
    return std::unexpected(std::string("answer nested too deeply"));
  auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::unexpected(std::string("malformed JSON"));
  return value;
}

}  // namespace zevo::kit
