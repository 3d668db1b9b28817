#include "core/components/lyrics/numbers.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace zevo::core::lyrics {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<double> read_decimal(std::string_view text) {
  bool negative = false;
  std::string_view t = text;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ascii_ci(t, "inf") || equals_ascii_ci(t, "infinity"))
    return sign * std::numeric_limits<double>::infinity();
  if (equals_ascii_ci(t, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // Check the grammar ourselves: from_chars would also take hexadecimal
  // floats and stop early at a stray character.
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++mantissa_digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  const bool exponent = i < t.size() && (t[i] == 'e' || t[i] == 'E');
  if (exponent) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;

  // Short plain decimals ("12", "05.25"): the digits as an exact integer
  // divided by an exact power of ten is the correctly rounded value, as a
  // full reading would give.
  if (mantissa_digits <= 15 && !exponent) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t digits = 0;
    std::size_t fraction = 0;
    bool after_point = false;
    for (char c : t) {
      if (c == '.') {
        after_point = true;
        continue;
      }
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      fraction += after_point;
    }
    return sign * (static_cast<double>(digits) / kPow10[fraction]);
  }

  // The grammar is checked. from_chars reads it without regard to the
  // process locale; outside the range of a double, g_ascii_strtod gives the
  // saturated value (an infinity, or zero).
  double v = 0;
  const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec == std::errc() && ptr == t.data() + t.size()) return sign * v;
  const std::string buf(t);
  return sign * g_ascii_strtod(buf.c_str(), nullptr);
}

double round_half_away(double v) {
  return std::round(v);
}

std::uint64_t whole_seconds(double v) {
  if (!(v > 0)) return 0;
  const double r = std::round(v);
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

}  // namespace zevo::core::lyrics
