#include "core/components/lyrics/lrc.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/components/lyrics/credit.h"
#include "core/components/lyrics/lrc_time.h"
#include "core/components/lyrics/numbers.h"
#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

constexpr double kMergeWindowSec = 0.040000001;
constexpr long kMaxOffsetMs = 15000;

struct Entry {
  std::vector<double> times;  // empty for an untimed entry
  std::string text;
};

bool header_key(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"ar", "ti", "al", "by", "re", "ve",
                                               "id", "au", "la", "tool", "length"};
  const std::string lowered = ascii_lower(key);
  for (auto k : kKeys)
    if (lowered == k) return true;
  return false;
}

// The value of an offset tag in milliseconds, clamped; none when it does not read.
std::optional<long> offset_value(std::string_view value) {
  std::string_view v = trim(value);
  while (v.ends_with("ms")) v.remove_suffix(2);
  v = trim(v);
  const auto d = read_decimal(v);
  if (!d) return std::nullopt;
  double ms = std::isnan(*d) ? 0.0 : round_half_away(*d);
  ms = std::clamp(ms, -static_cast<double>(kMaxOffsetMs), static_cast<double>(kMaxOffsetMs));
  return static_cast<long>(ms);
}

double to_millis_grid(double t) { return round_half_away(std::max(t, 0.0) * 1000) / 1000; }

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

void merge_into(std::string& last, const std::string& text) {
  if (text.empty()) return;
  if (last.empty()) {
    last = text;
    return;
  }
  const std::string wanted = ascii_lower(text);
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = last.find('\n', start);
    const std::string_view row =
        trim(std::string_view(last).substr(start, at == std::string::npos ? at : at - start));
    if (ascii_lower(row) == wanted) return;  // a repeated row
    if (at == std::string::npos) break;
    start = at + 1;
  }
  last += '\n';
  last += text;
}

}  // namespace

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
  std::string out;
  out.reserve(text.size());
  // Positions of the next closing brackets, found lazily so the walk stays
  // linear however many opening brackets the text holds.
  std::size_t next_square = 0, next_angle = 0;
  bool square_known = false, angle_known = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '[' || c == '<') {
      const char close = c == '[' ? ']' : '>';
      std::size_t& next = c == '[' ? next_square : next_angle;
      bool& known = c == '[' ? square_known : angle_known;
      if (!known || (next != std::string_view::npos && next <= i)) {
        next = text.find(close, i + 1);
        known = true;
      }
      if (next != std::string_view::npos && is_time_tag(text.substr(i + 1, next - i - 1))) {
        i = next + 1;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  // Collapse runs of white space to single spaces (this also trims).
  std::string collapsed;
  collapsed.reserve(out.size());
  bool pending_space = false;
  for (std::size_t i = 0; i < out.size();) {
    auto ch = utf8_at(out, i);
    if (is_white_space(ch.cp)) {
      pending_space = !collapsed.empty();
    } else {
      if (pending_space) collapsed.push_back(' ');
      pending_space = false;
      collapsed.append(out, i, ch.len);
    }
    i += ch.len;
  }
  if (is_music_note(collapsed)) return {};
  return collapsed;
}

std::vector<LrcLine> parse_synced_lyrics(std::string_view lrc_input, bool hour_flag) {
  // Text from outside may hold invalid UTF-8; the lines handed on must not.
  const std::string lrc_text = make_valid_utf8(lrc_input);
  std::vector<Entry> entries;
  std::size_t timed_count = 0;
  long offset_ms = 0;

  const auto lines = split_lines(lrc_text);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    std::string_view line = trim(lines[index]);
    while (line.starts_with("\uFEFF")) line.remove_prefix(3);
    if (line.empty()) continue;

    std::vector<double> times;
    bool header = false;
    std::string_view rest = line;
    while (rest.starts_with('[')) {
      const std::size_t close = rest.find(']');
      if (close == std::string_view::npos) break;
      const std::string_view inside = trim(rest.substr(1, close - 1));
      const std::string_view after = trim_start(rest.substr(close + 1));
      const std::size_t colon = inside.find(':');
      if (colon != std::string_view::npos) {
        const std::string_view key = trim(inside.substr(0, colon));
        if (ascii_lower(key) == "offset") {
          if (auto ms = offset_value(inside.substr(colon + 1))) {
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
        times.push_back(*t);
        rest = after;
        continue;
      }
      break;
    }

    if (!times.empty()) {
      std::string text = clean_lyric_text(rest);
      const double earliest = *std::min_element(times.begin(), times.end());
      if (is_credit_line(text, index, earliest)) continue;
      entries.push_back({std::move(times), std::move(text)});
      ++timed_count;
      continue;
    }
    if (header) continue;
    if (line.starts_with('[') && line.ends_with(']')) continue;
    std::string text = clean_lyric_text(line);
    if (text.empty() || is_credit_line(text, index, 0.0)) continue;
    entries.push_back({{}, std::move(text)});
  }

  const double offset_sec = static_cast<double>(offset_ms) / 1000.0;
  std::vector<LrcLine> emitted;
  emitted.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size();) {
    if (!entries[i].times.empty()) {
      for (double t : entries[i].times) emitted.push_back({to_millis_grid(t + offset_sec), entries[i].text});
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < entries.size() && entries[end].times.empty()) ++end;
    const std::size_t n = end - i;
    if (timed_count >= 4 && i > 0 && end < entries.size()) {
      const auto& before = entries[i - 1].times;
      const double next = entries[end].times.front();
      std::optional<double> prev;
      for (double t : before)
        if (t <= next && (!prev || t > *prev)) prev = t;
      const double p = prev.value_or(before.front());
      const double gap = std::max(next - p, 0.0);
      for (std::size_t k = 1; k <= n; ++k) {
        const double kk = static_cast<double>(k);
        const double t = gap > 0.05 ? p + kk * gap / static_cast<double>(n + 1) : p + kk * 0.25;
        const double ms = to_millis_grid(t + offset_sec);
        emitted.push_back({round_half_away(ms * 100) / 100, entries[i + k - 1].text});
      }
    }
    i = end;
  }

  std::stable_sort(emitted.begin(), emitted.end(),
                   [](const LrcLine& a, const LrcLine& b) { return a.time_sec < b.time_sec; });

  std::vector<LrcLine> result;
  result.reserve(emitted.size());
  for (auto& line : emitted) {
    std::string text(trim(line.text));
    if (!result.empty() && std::abs(line.time_sec - result.back().time_sec) <= kMergeWindowSec) {
      merge_into(result.back().text, text);
      continue;
    }
    result.push_back({line.time_sec, std::move(text)});
  }
  return result;
}

}  // namespace zevo::core::lyrics
