/*
 * Checks types before reading, since get would throw on a number, null or other member that is no
 * string.
 */
#include "core/components/tracks/json_text.h"

#include <nlohmann/json.hpp>

namespace zevo::core {

std::string json_text_or_empty(const nlohmann::json& value, std::string_view name) {
  if (!value.is_object()) return {};
  auto it = value.find(name);
  if (it == value.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace zevo::core
