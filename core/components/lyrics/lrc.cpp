/*
 * Turns LRC text into timed lines in two stages. Each row is first read into an entry: its leading
 * tags give times, an offset or header data, and the remainder is cleaned of inline time tags.
 * Then entries are expanded into one emitted line per time, untimed rows are given times between
 * their neighbours, and the result is sorted and merged. The offset is added only in the second
 * stage, so all rows must be read before any time is final.
 */
#include "core/components/lyrics/lrc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "core/components/lyrics/credit.h"
#include "core/components/lyrics/lrc_time.h"
#include "core/components/lyrics/numbers.h"
#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

constexpr double kMergeWindowSec = 0.040000001;
constexpr long kMaxOffsetMs = 15000;

// Times of all entries live in one list; an entry names its slice.
struct Entry {
  std::uint32_t first_time = 0;
  std::uint32_t time_count = 0;  // 0 for an untimed entry
  std::string text;
};

// a equals the lower-case ASCII text b, ignoring ASCII case.
bool equals_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != b[i]) return false;
  }
  return true;
}

bool header_key(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"ar", "ti", "al", "by",   "re",    "ve",
                                               "id", "au", "la", "tool", "length"};
  for (auto k : kKeys)
    if (equals_ci(key, k)) return true;
  return false;
}

// The value of an offset tag in milliseconds, clamped; none when it does not read.
std::optional<long> offset_value(std::string_view value) {
  std::string_view v = trim(value);
  while (v.ends_with("ms")) v.remove_suffix(2);
  // The second trim removes the space that stood before the unit, as in "250 ms".
  v = trim(v);
  const auto d = read_decimal(v);
  if (!d) return std::nullopt;
  // NaN would pass through the clamp, and converting it to long is undefined, so it becomes 0
  // first. A value of 90000 ends as 15000.
  double ms = std::isnan(*d) ? 0.0 : round_half_away(*d);
  ms = std::clamp(ms, -static_cast<double>(kMaxOffsetMs), static_cast<double>(kMaxOffsetMs));
  return static_cast<long>(ms);
}

// Rounds seconds to whole milliseconds: 1.23456 becomes 1.235. A time pushed below zero by a
// negative offset becomes 0.
double to_millis_grid(double t) {
  return round_half_away(std::max(t, 0.0) * 1000) / 1000;
}

// Returns views into text, which must outlive them. There is at least one line, even for empty
// text.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find('\n', start);
    if (at == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool is_music_note(std::string_view s) {
  return s == "\u2669" || s == "\u266A" || s == "\u266B" || s == "\u266C";
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Adds text as a new row unless some row already equals it apart from ASCII case: "Hello" with
// "hello" stays one row. An empty last is simply filled.
void merge_into(std::string& last, std::string_view text) {
  if (text.empty()) return;
  if (last.empty()) {
    last = text;
    return;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = last.find('\n', start);
    const std::string_view row =
        trim(std::string_view(last).substr(start, at == std::string::npos ? at : at - start));
    if (same_ignoring_ascii_case(row, text)) return;  // a repeated row
    if (at == std::string::npos) break;
    start = at + 1;
  }
  last += '\n';
  last += text;
}

}  // namespace

// Stricter than parse_lrc_time, because it also judges brackets in the middle of sung text. "1.50"
// has no colon and only one dot, so it stays as words; "1.02.50" is a time.
bool is_time_tag(std::string_view inside) {
  const std::string_view t = trim(inside);
  if (t.size() < 4 || t.size() > 14) return false;
  if (t[0] < '0' || t[0] > '9') return false;
  if (t.find(':') == std::string_view::npos && std::count(t.begin(), t.end(), '.') != 2)
    return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == ':')) return false;
  return parse_lrc_time(t, false).has_value();
}

std::string clean_lyric_text(std::string_view text) {
  // One pass: time tags are skipped, everything else is copied with runs of
  // white space collapsed to single spaces (which also trims).
  std::string out;
  out.reserve(text.size());
  // Shared by all calls of put, so white space on both sides of a skipped tag gives one space: "a
  // <00:12.00> b" becomes "a b". A tag inside a word leaves no gap.
  bool pending_space = false;
  auto put = [&](std::string_view run) {
    std::size_t i = 0;
    while (i < run.size()) {
      // A stretch of characters that are not white space, copied at once.
      std::size_t end = i;
      while (end < run.size()) {
        const auto b = static_cast<unsigned char>(run[end]);
        if (b < 0x80) {
          if (b == ' ' || (b >= 0x09 && b <= 0x0D)) break;
          ++end;
          continue;
        }
        if (b == 0xC2 || (b >= 0xE1 && b <= 0xE3)) {
          // The only lead bytes of white space beyond ASCII.
          auto ch = utf8_at_slow(run, end);
          if (is_white_space_slow(ch.cp)) break;
          end += ch.len;
          continue;
        }
        const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        // The bound keeps end inside run when the last character is cut short.
        end += std::min(len, run.size() - end);
      }
      if (end > i) {
        if (pending_space) out.push_back(' ');
        pending_space = false;
        out.append(run.substr(i, end - i));
        i = end;
        continue;
      }
      // White space is only remembered here and written before the next visible stretch. Leading
      // and trailing space therefore never reach the output.
      pending_space = !out.empty();
      i += utf8_at(run, i).len;
    }
  };
  // Positions of the next closing brackets, found lazily so the walk stays
  // linear however many opening brackets the text holds.
  std::size_t next_square = 0, next_angle = 0;
  bool square_known = false, angle_known = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t open = i;
    while (open < text.size() && text[open] != '[' && text[open] != '<') ++open;
    put(text.substr(i, open - i));
    if (open == text.size()) break;
    i = open;
    const char c = text[i];
    const char close = c == '[' ? ']' : '>';
    std::size_t& next = c == '[' ? next_square : next_angle;
    bool& known = c == '[' ? square_known : angle_known;
    // A known position is reused while it lies ahead of i. npos stays valid for the rest of the
    // text, since no later start can find a bracket that an earlier one did not.
    if (!known || (next != std::string_view::npos && next <= i)) {
      next = text.find(close, i + 1);
      known = true;
    }
    if (next != std::string_view::npos && is_time_tag(text.substr(i + 1, next - i - 1))) {
      i = next + 1;
      continue;
    }
    // Copies just the opening bracket and resumes right behind it, so a tag directly after it is
    // still found: "[[00:12.00]" leaves "[".
    put(text.substr(i, 1));
    ++i;
  }
  if (is_music_note(out)) return {};
  return out;
}

std::vector<LrcLine> parse_synced_lyrics(std::string_view lrc_input, bool hour_flag) {
  // Text from outside may hold invalid UTF-8; the lines handed on must not.
  std::string repaired;
  std::string_view lrc_text = lrc_input;
  if (!utf8_is_valid(lrc_input)) {
    repaired = make_valid_utf8(lrc_input);
    lrc_text = repaired;
  }
  std::vector<Entry> entries;
  std::vector<double> all_times;
  std::size_t timed_count = 0;
  long offset_ms = 0;

  const auto lines = split_lines(lrc_text);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    // A byte order mark in front of the first '[' would keep the tag loop from starting.
    std::string_view line = trim(lines[index]);
    while (line.starts_with("\uFEFF")) line.remove_prefix(3);
    if (line.empty()) continue;

    // Times added from this index on belong to the current row.
    const std::size_t times_start = all_times.size();
    bool header = false;
    std::string_view rest = line;
    // Takes tags off the front until one is neither offset, header nor time; that one stays in
    // rest and becomes part of the text.
    while (rest.starts_with('[')) {
      const std::size_t close = rest.find(']');
      if (close == std::string_view::npos) break;
      const std::string_view inside = trim(rest.substr(1, close - 1));
      const std::string_view after = trim_start(rest.substr(close + 1));
      const std::size_t colon = inside.find(':');
      if (colon != std::string_view::npos) {
        const std::string_view key = trim(inside.substr(0, colon));
        if (equals_ci(key, "offset")) {
          if (auto ms = offset_value(inside.substr(colon + 1))) {
            // The last readable offset wins and shifts every row, also those above it.
            offset_ms = *ms;
            header = true;
            rest = after;
            continue;
          }
        }
        if (!key.empty() && header_key(key)) {
          header = true;
          rest = after;
          continue;
        }
      }
      if (auto t = parse_lrc_time(inside, hour_flag)) {
        all_times.push_back(*t);
        rest = after;
        continue;
      }
      break;
    }

    if (all_times.size() > times_start) {
      std::string text = clean_lyric_text(rest);
      const double earliest =
          *std::min_element(all_times.begin() + static_cast<long>(times_start), all_times.end());
      // The row number counts blank and header rows too, and the time is the earliest tag before
      // the offset. A dropped row takes its times back out, so no entry covers them.
      if (is_credit_line(text, index, earliest)) {
        all_times.resize(times_start);
        continue;
      }
      // A timed row is kept even with empty text, unlike an untimed one.
      entries.push_back({static_cast<std::uint32_t>(times_start),
                         static_cast<std::uint32_t>(all_times.size() - times_start),
                         std::move(text)});
      ++timed_count;
      continue;
    }
    // Text behind a header tag is dropped when the row has no time.
    if (header) continue;
    // An untimed row enclosed in brackets, such as "[Chorus]", is not treated as words.
    if (line.starts_with('[') && line.ends_with(']')) continue;
    std::string text = clean_lyric_text(line);
    if (text.empty() || is_credit_line(text, index, 0.0)) continue;
    entries.push_back({0, 0, std::move(text)});
  }

  auto times_of = [&](const Entry& e) {
    return std::span<const double>(all_times.data() + e.first_time, e.time_count);
  };

  const double offset_sec = static_cast<double>(offset_ms) / 1000.0;
  // Emitted lines name their entry; texts are copied once, into the result.
  struct Emitted {
    double time_sec;
    std::uint32_t entry;
  };
  std::vector<Emitted> emitted;
  emitted.reserve(entries.size() + all_times.size());
  for (std::size_t i = 0; i < entries.size();) {
    if (entries[i].time_count > 0) {
      for (double t : times_of(entries[i]))
        emitted.push_back({to_millis_grid(t + offset_sec), static_cast<std::uint32_t>(i)});
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < entries.size() && entries[end].time_count == 0) ++end;
    const std::size_t n = end - i;
    // Untimed rows are placed only between two timed entries and only when the text has at least
    // four timed rows; otherwise they are dropped. The run was extended to its full length, so
    // both neighbours are timed and their time lists are not empty.
    if (timed_count >= 4 && i > 0 && end < entries.size()) {
      const auto before = times_of(entries[i - 1]);
      const double next = times_of(entries[end]).front();
      // A row with several tags may also be sung later, so the latest of its times not after next
      // is taken: with 10 and 60 before 20, it is 10. If all lie after next, its first time serves
      // and the gap is 0.
      std::optional<double> prev;
      for (double t : before)
        if (t <= next && (!prev || t > *prev)) prev = t;
      const double p = prev.value_or(before.front());
      const double gap = std::max(next - p, 0.0);
      for (std::size_t k = 1; k <= n; ++k) {
        const double kk = static_cast<double>(k);
        // Spreads the rows evenly: two rows between 10 and 16 get 12 and 14. With hardly any gap
        // they follow at quarter-second steps and may pass next; the sort below puts them in
        // order.
        const double t = gap > 0.05 ? p + kk * gap / static_cast<double>(n + 1) : p + kk * 0.25;
        const double ms = to_millis_grid(t + offset_sec);
        // ms holds seconds on the millisecond grid; estimated times are rounded further to
        // hundredths.
        emitted.push_back({round_half_away(ms * 100) / 100, static_cast<std::uint32_t>(i + k - 1)});
      }
    }
    i = end;
  }

  // Stability keeps rows of equal time in the order they were emitted, which decides the order of
  // rows when they merge.
  std::stable_sort(emitted.begin(), emitted.end(),
                   [](const Emitted& a, const Emitted& b) { return a.time_sec < b.time_sec; });

  // Uses left per entry: the last use may take the text instead of a copy.
  std::vector<std::uint32_t> uses(entries.size(), 0);
  for (const auto& line : emitted) ++uses[line.entry];

  std::vector<LrcLine> result;
  result.reserve(emitted.size());
  for (const auto& line : emitted) {
    std::string& own = entries[line.entry].text;  // already trimmed by clean_lyric_text
    // Must count down for merged lines too, or the text would not be moved at its last use. Moving
    // earlier would leave later repeats of the row empty.
    const bool last_use = --uses[line.entry] == 0;
    // Measured from the start of the merged line, not from the row added last: 1.00, 1.03 and 1.06
    // give two lines.
    if (!result.empty() && std::abs(line.time_sec - result.back().time_sec) <= kMergeWindowSec) {
      merge_into(result.back().text, own);
      continue;
    }
    result.push_back({line.time_sec, last_use ? std::move(own) : own});
  }
  return result;
}

}  // namespace zevo::core::lyrics
