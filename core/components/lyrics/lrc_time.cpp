/*
 * Reads one LRC time into seconds. The text is split at colons, or at dots when it has no colon,
 * and the number of parts chooses the form; the sum then passes one common range check. Text that
 * fits no form gives no value.
 */
#include "core/components/lyrics/lrc_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/components/lyrics/numbers.h"
#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

bool digits_only(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// At most five parts are kept; more than four means "no form of ours".
struct Parts {
  std::array<std::string_view, 5> items;
  std::size_t count = 0;
  std::string_view operator[](std::size_t i) const { return items[i]; }
  std::size_t size() const { return count; }
};

Parts split(std::string_view s, char sep) {
  Parts parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = s.find(sep, start);
    parts.items[parts.count++] = s.substr(start, at == std::string_view::npos ? at : at - start);
    if (at == std::string_view::npos || parts.count == parts.items.size()) return parts;
    start = at + 1;
  }
}

std::optional<double> read_with_comma(std::string_view s) {
  if (s.find(',') == std::string_view::npos) return read_decimal(s);
  std::string t(s);
  for (char& c : t)
    if (c == ',') c = '.';
  return read_decimal(t);
}

// 10^n for the fraction written after the last separator.
double fraction_divisor(std::size_t n) {
  return std::pow(10.0, static_cast<double>(n));
}

// The final gate for every form: NaN, infinite, negative and too large sums give no time.
std::optional<double> checked(double v) {
  if (!std::isfinite(v) || v < 0 || v > kMaxLrcTimeSec) return std::nullopt;
  return v;
}

}  // namespace

std::optional<double> parse_lrc_time(std::string_view text, bool hours_allowed) {
  const std::string_view t = trim(text);
  if (t.empty() || t[0] < '0' || t[0] > '9') return std::nullopt;
  const auto parts = split(t, ':');
  if (parts.size() == 1) {
    const auto pieces = split(t, '.');
    if (pieces.size() != 3) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
      if (!digits_only(pieces[i])) return std::nullopt;
    const auto a = read_decimal(pieces[0]);
    const auto b = read_decimal(pieces[1]);
    const auto c = read_decimal(pieces[2]);
    if (!a || !b || !c) return std::nullopt;
    // The digit count sets the scale of the fraction, so "5" is 0.5 and "05" is 0.05. "1.02.50"
    // gives 60 + 2 + 0.5 = 62.5.
    return checked(*a * 60 + *b + *c / fraction_divisor(pieces[2].size()));
  }
  if (parts.size() == 2) {
    const auto m = read_decimal(trim(parts[0]));
    const auto s = read_with_comma(trim(parts[1]));
    if (!m || !s) return std::nullopt;
    // Parts are checked before they are added, since a sum can hide a negative one: 2 minutes and
    // -5 seconds would pass as 115.
    if (!std::isfinite(*m) || !std::isfinite(*s) || *m < 0 || *s < 0) return std::nullopt;
    return checked(*m * 60 + *s);
  }
  if (parts.size() == 3) {
    const auto a = read_decimal(trim(parts[0]));
    const auto b = read_decimal(trim(parts[1]));
    if (!a || !b || *a < 0 || *b < 0) return std::nullopt;
    const std::string_view c = trim(parts[2]);
    // A decimal mark in the third part settles it as seconds, whatever hours_allowed says:
    // "1:02:03.5" is 3723.5.
    if (std::any_of(c.begin(), c.end(), [](char ch) { return ch == '.' || ch == ','; })) {
      const auto s = read_with_comma(c);
      if (!s || !std::isfinite(*s) || *s < 0) return std::nullopt;
      return checked(*a * 3600 + *b * 60 + *s);
    }
    if (!digits_only(c)) return std::nullopt;
    const auto f = read_decimal(c);
    if (!f) return std::nullopt;
    // Without a decimal mark the third part is ambiguous. "1:02:50" is 3770 seconds with hours
    // allowed and 62.5 without. A third part of other than two digits, or a value out of clock
    // range, falls back to minutes, seconds and fraction: "00:75:10" is 75.1.
    if (hours_allowed && c.size() == 2 && *a <= 12 && *b < 60 && *f < 60)
      return checked(*a * 3600 + *b * 60 + *f);
    return checked(*a * 60 + *b + *f / fraction_divisor(c.size()));
  }
  return std::nullopt;
}

}  // namespace zevo::core::lyrics
