/*
 * Builds deterministic test values: sample picks the specialisation for a type, and optionals,
 * vectors and records call sample again for their contents, so nested types need no code of their
 * own. A type without a specialisation fails to compile.
 */
#pragma once
// Non-trivial sample values of every wire type, for round trips of every row.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "contract/wire.h"

namespace zevo::test {

template <class T>
struct Sample;

template <class T>
T sample(int seed) {
  return Sample<T>::make(seed);
}

template <>
struct Sample<std::string> {
  // Ends in a two-byte UTF-8 character, so byte length and character count differ: seed 3 gives 4
  // bytes for 3 characters.
  static std::string make(int seed) { return "s" + std::to_string(seed) + "\xD0\xB9"; }
};
template <>
struct Sample<bool> {
  static bool make(int seed) { return seed % 2 == 0; }
};
template <>
struct Sample<int32_t> {
  static int32_t make(int seed) { return -7 - seed; }
};
template <>
struct Sample<uint32_t> {
  static uint32_t make(int seed) { return 4000000000u + static_cast<uint32_t>(seed); }
};
template <>
struct Sample<uint64_t> {
  static uint64_t make(int seed) { return (uint64_t{1} << 40) + static_cast<uint64_t>(seed); }
};
template <>
struct Sample<uint16_t> {
  // Fits the type up to seed 535; a larger seed wraps in the cast.
  static uint16_t make(int seed) { return static_cast<uint16_t>(65000 + seed); }
};
template <>
struct Sample<double> {
  static double make(int seed) { return 1.25 + seed; }
};
template <>
struct Sample<float> {
  static float make(int seed) { return 0.75f + static_cast<float>(seed); }
};
template <class T>
struct Sample<std::optional<T>> {
  static std::optional<T> make(int seed) { return sample<T>(seed); }
};
template <class T>
struct Sample<std::vector<T>> {
  static std::vector<T> make(int seed) { return {sample<T>(seed), sample<T>(seed + 1)}; }
};
template <core::wire::Record T>
struct Sample<T> {
  static T make(int seed) {
    T v;
    int i = seed;
    // The fold assigns left to right and raises the seed per field: two int32_t fields from seed 4
    // get -11 and -12, so a swap shows.
    std::apply([&](auto&... f) { ((f = sample<std::remove_cvref_t<decltype(f)>>(i++)), ...); },
               v.fields());
    return v;
  }
};

}  // namespace zevo::test
