/*
 * Handles a Range header in two steps. parse_range_header turns the text into bounds without
 * knowing the body's length, and resolve_range turns those bounds into an inclusive span once the
 * length is known. Bad syntax therefore shows up as a status in the first step, and a range the
 * body cannot satisfy as an absent span in the second.
 */
#include "core/components/proxy/byte_range.h"

#include <charconv>

#include "core/components/shared/text_helpers.h"

namespace zevo::core {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<uint64_t> parse_decimal_u64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars reports a number beyond 64 bits as an error, so it is refused, not wrapped.
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

ParsedRange parse_range_header(std::optional<std::string_view> value) {
  ParsedRange out;
  if (!value) return out;
  // Set up front so that every early return below carries it; `bounds` means something only with
  // Ok.
  out.status = RangeParse::Malformed;
  std::string_view v = trim(*value);
  auto eq = v.find('=');
  if (eq == std::string_view::npos || !ascii_iequals(trim(v.substr(0, eq)), "bytes")) return out;
  std::string_view set = trim(v.substr(eq + 1));
  // Must come before the dash search, or "0-1,5-9" would be split at its first dash and end as
  // Malformed.
  if (set.find(',') != std::string_view::npos) {
    out.status = RangeParse::MultiRange;
    return out;
  }
  auto dash = set.find('-');
  if (dash == std::string_view::npos) return out;
  std::string_view a = trim(set.substr(0, dash));
  std::string_view b = trim(set.substr(dash + 1));
  if (a.empty()) {
    // "-500" asks for the last 500 bytes; a lone "-" fails here because b is empty.
    auto n = parse_decimal_u64(b);
    if (!n) return out;
    out.bounds = {RequestedRange::Kind::Suffix, 0, 0, *n};
  } else {
    auto first = parse_decimal_u64(a);
    if (!first) return out;
    if (b.empty()) {
      out.bounds = {RequestedRange::Kind::From, *first, 0, 0};
    } else {
      auto last = parse_decimal_u64(b);
      if (!last || *last < *first) return out;
      out.bounds = {RequestedRange::Kind::FromTo, *first, *last, 0};
    }
  }
  out.status = RangeParse::Ok;
  return out;
}

std::optional<ByteSpan> resolve_range(const RequestedRange& bounds, uint64_t total) {
  // Also keeps total - 1 below from wrapping.
  if (total == 0) return std::nullopt;
  switch (bounds.kind) {
    case RequestedRange::Kind::Suffix:
      if (bounds.suffix == 0) return std::nullopt;
      // Of 1000 bytes, a suffix of 500 gives 500 to 999, and one of 2000 gives the whole body.
      return ByteSpan{bounds.suffix >= total ? 0 : total - bounds.suffix, total - 1};
    case RequestedRange::Kind::From:
      if (bounds.first >= total) return std::nullopt;
      return ByteSpan{bounds.first, total - 1};
    case RequestedRange::Kind::FromTo:
      if (bounds.first >= total) return std::nullopt;
      // Of 1000 bytes, "900-1500" gives 900 to 999.
      return ByteSpan{bounds.first, bounds.last >= total ? total - 1 : bounds.last};
  }
  return std::nullopt;
}

}  // namespace zevo::core
