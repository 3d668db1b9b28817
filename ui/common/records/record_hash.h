#pragma once
// Hashes of the records the UI compares by value (native API records, the
// service status), consistent with their operator==: equal values always
// hash alike. Fields are combined with xor, as caches of the screens key on
// these values in hashed collections:
//
//   std::unordered_set<core::Track, RecordHash> seen;

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "contract/records.h"
#include "ui/service/service_status.h"

namespace zevo::ui {

inline std::size_t hashValue(bool b) { return b ? 1231 : 1237; }
inline std::size_t hashValue(std::int32_t v) { return std::hash<std::int32_t>{}(v); }
inline std::size_t hashValue(std::int64_t v) { return std::hash<std::int64_t>{}(v); }
// 0.0 and -0.0 are equal, so they hash alike; a NaN equals nothing anyway.
inline std::size_t hashValue(double v) { return std::hash<double>{}(v == 0 ? 0.0 : v); }
inline std::size_t hashValue(float v) { return std::hash<float>{}(v == 0 ? 0.0f : v); }
inline std::size_t hashValue(const std::string& s) { return std::hash<std::string>{}(s); }

// Order-dependent combination of hashes.
inline std::size_t hashCombine(std::size_t seed, std::size_t h) {
  return seed ^ (h + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

template <class T>
std::size_t hashValue(const std::optional<T>& v);
template <class T>
std::size_t hashValue(const std::vector<T>& list);
template <class R>
  requires requires(const R& r) { r.fields(); }
std::size_t hashValue(const R& record);

template <class T>
std::size_t hashValue(const std::optional<T>& v) {
  return v ? hashValue(*v) : 0;
}

// Lists are compared element by element, so they hash in order.
template <class T>
std::size_t hashValue(const std::vector<T>& list) {
  std::size_t h = 0x51ed27u ^ list.size();
  for (const T& item : list) h = hashCombine(h, hashValue(item));
  return h;
}

// Xor of the field hashes.
template <class R>
  requires requires(const R& r) { r.fields(); }
std::size_t hashValue(const R& record) {
  return std::apply([](const auto&... f) { return (std::size_t{0} ^ ... ^ hashValue(f)); },
                    record.fields());
}

inline std::size_t hashValue(const ServiceStatus& s) {
  std::size_t h = hashValue(s.maintenance);
  h = hashCombine(h, hashValue(s.offline));
  h = hashCombine(h, hashValue(s.message));
  return hashCombine(h, hashValue(s.dismissed));
}

struct RecordHash {
  template <class T>
  std::size_t operator()(const T& v) const {
    return hashValue(v);
  }
};

// Change detection of notifiers: the same object is always equal to itself
// (even with a NaN field); otherwise value equality.
template <class T>
bool sameRecord(const T& a, const T& b) {
  return &a == &b || a == b;
}

}  // namespace zevo::ui
