/*
 * Reads stored JSON without throwing on a missing member or a wrong type: the readers fall back to
 * null, 0 or an empty text, so lookups can be chained without checks in between.
 */
#include "ui/stats/stats_json.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zevo::ui {
using Json = nlohmann::json;

const Json& jsonMember(const Json& o, const char* key) {
  // The returned reference points into the object or to this shared null, so it must not outlive
  // the object passed in.
  static const Json none;
  if (!o.is_object()) return none;
  auto it = o.find(key);
  return it == o.end() ? none : *it;
}

std::int64_t jsonInt(const Json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    return std::isfinite(d) ? std::int64_t(d) : 0;
  }
  return 0;
}

double jsonReal(const Json& v) {
  if (!v.is_number()) return 0;
  const double d = v.get<double>();
  return std::isfinite(d) ? d : 0;
}

std::string jsonText(const Json& o, const char* key) {
  const Json& v = jsonMember(o, key);
  return v.is_string() ? v.get<std::string>() : "";
}

Json keepHighest(const Json& o, std::size_t cap,
                 const std::function<std::int64_t(const Json&)>& count) {
  if (o.size() <= cap) return o;
  std::vector<std::pair<std::string, Json>> rows;
  for (auto it = o.begin(); it != o.end(); ++it) rows.emplace_back(it.key(), it.value());
  // With a cap of 2, counts 5, 9 and 7 leave the members with 9 and 7.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const auto& a, const auto& b) { return count(a.second) > count(b.second); });
  rows.resize(cap);
  Json out = Json::object();
  for (auto& [k, v] : rows) out[k] = std::move(v);
  return out;
}

}  // namespace zevo::ui
