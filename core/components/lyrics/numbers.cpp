#include "core/components/lyrics/numbers.h"

#include <glib.h>

#include <cmath>
#include <limits>
#include <string>

namespace zevo::core::lyrics {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;

  // The grammar is checked; g_ascii_strtod reads it without regard to the
  // process locale and saturates to an infinity (or zero) outside the range.
  const std::string buf(t);
  const double v = g_ascii_strtod(buf.c_str(), nullptr);
  return sign * v;
}

double round_half_away(double v) { return std::round(v); }

std::uint64_t whole_seconds(double v) {
  if (!(v > 0)) return 0;
  const double r = std::round(v);
  if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(r);
}

}  // namespace zevo::core::lyrics
