/*
 * Turns LRC text into timed and plain lyrics and lists the files such text could be read from.
 * parseLrc first unifies line ends, then sorts lines into control tags, credits and entries.
 * Without time tags the entries are joined as plain text; otherwise each tag becomes a line and
 * untimed runs are interpolated between their neighbours. The plain text of timed lyrics is built
 * last, from the normalised lines. The patterns are the only state shared between calls.
 */
#include "ui/lyrics/lrc_parser.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ui/common/matching/text_match.h"
#include "ui/common/matching/text_regex.h"

namespace zevo::ui {
namespace {

struct Patterns {
  TextRegex offset{R"(^\[offset\s*:\s*([+-]?\d+)\s*\]$)", TextRegex::caseless};
  TextRegex length{R"(^\[length\s*:\s*(\d{1,3})\s*:\s*(\d{1,2}(?:[.,]\d{1,3})?)\s*\]$)",
                   TextRegex::caseless};
  TextRegex meta{R"(^\[(ar|ti|al|by|re|ve|tool|id|la|au|kana|bg)\s*:.*\]$)", TextRegex::caseless};
  // Both tag patterns need exactly two digits after the first separator, so "<01:05.20>" is
  // removed from the text while "<1:5>" stays.
  TextRegex wordTag{R"(<\d{1,3}[:.]\d{2}(?:[:.,]\d{1,3})?>)"};
  TextRegex inlineTag{R"(\[\d{1,3}[:.]\d{2}(?:[:.,]\d{1,3})?\])"};
  TextRegex spaces{R"(\s{2,})"};
  TextRegex credit{
      R"(^(作词|作詞|作曲|编曲|編曲|制作人|製作人|录音|錄音|混音|母带|和声|吉他|贝斯|鼓)\s*[:：])"};
};

const Patterns& patterns() {
  static const Patterns p;
  return p;
}

bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A non-negative integer of digits only.
std::optional<long long> readInt(std::string_view s) {
  if (!allDigits(s)) return std::nullopt;
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // More digits than a long long can hold make from_chars report an error, so an oversized number
  // reads as none instead of wrapping.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// A non-negative decimal: digits with at most one point.
std::optional<double> readDecimal(std::string_view s) {
  // from_chars accepts a minus, and "-0" would pass the v < 0 test below, so signs are refused
  // first.
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  double v = 0;
  // The fixed format stops at an exponent, so "1e3" fails the full-length check; isfinite turns
  // away "inf" and "nan", which from_chars does parse.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < 0)
    return std::nullopt;
  return v;
}

// Keeps empty pieces, so there is always at least one: "a::b" gives three. The views point into s,
// which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    const size_t i = s.find(sep, start);
    out.push_back(
        s.substr(start, i == std::string_view::npos ? std::string_view::npos : i - start));
    if (i == std::string_view::npos) return out;
    start = i + 1;
  }
}

// The scale follows the digits written: "5", "50" and "500" all mean half a second. Any other
// length counts as hundredths.
double fractionDivisor(std::string_view c) {
  return c.size() == 3 ? 1000 : c.size() == 1 ? 10 : 100;
}

double roundMs(double t) {
  return std::round(t * 1000) / 1000;
}

// ASCII white space off both ends (inside tags and after them).
std::string_view trimView(std::string_view s) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

struct Entry {
  std::vector<double> times;
  bool timed = false;
  std::string text;
};

}  // namespace

std::optional<double> parseLrcTime(std::string_view tag, std::optional<double> duration) {
  std::string t = trimText(tag);
  std::replace(t.begin(), t.end(), ',', '.');
  if (t.empty()) return std::nullopt;
  if (t.find(':') != std::string::npos) {
    auto parts = split(t, ':');
    for (auto& p : parts) p = trimView(p);
    // Neither part has an upper limit: "90:00" is 5400 s and "1:75" is 135 s.
    if (parts.size() == 2) {
      auto m = readInt(parts[0]);
      auto s = readDecimal(parts[1]);
      if (!m || !s) return std::nullopt;
      return double(*m) * 60 + *s;
    }
    if (parts.size() == 3) {
      auto a = readInt(parts[0]);
      auto b = readInt(parts[1]);
      if (!a || !b) return std::nullopt;
      const std::string_view c = parts[2];
      // A point in the last part settles the reading as hours, minutes and seconds: "1:02:03.5" is
      // 3723.5 s. A comma does the same, having become a point above.
      if (c.find('.') != std::string_view::npos) {
        auto cv = readDecimal(c);
        if (!cv) return std::nullopt;
        return double(*a) * 3600 + double(*b) * 60 + *cv;
      }
      auto ci = readInt(c);
      if (!ci) return std::nullopt;
      // "01:02:03" is 3723 s when the track is known to last an hour or more. Otherwise the last
      // part is a fraction and the tag means 62.03 s.
      if (duration && *duration >= 3600 && c.size() <= 2 && *b < 60 && *ci < 60)
        return double(*a) * 3600 + double(*b) * 60 + double(*ci);
      return double(*a) * 60 + double(*b) + double(*ci) / fractionDivisor(c);
    }
    return std::nullopt;
  }
  // Without a colon only the three-part form is a time: "01.02.50" is 62.5 s. None for everything
  // else is what lets parseLrc tell "[Chorus]" from a time tag.
  auto parts = split(t, '.');
  if (parts.size() == 3) {
    auto a = readInt(parts[0]), b = readInt(parts[1]), c = readInt(parts[2]);
    if (a && b && c) return double(*a) * 60 + double(*b) + double(*c) / fractionDivisor(parts[2]);
  }
  return std::nullopt;
}

std::optional<LyricsResult> parseLrc(std::string_view input, std::optional<double> duration) {
  const Patterns& re = patterns();
  std::string text;
  text.reserve(input.size());
  // The mark U+FEFF is dropped wherever it stands, not just at the start, and both CRLF and a lone
  // CR become a single LF.
  for (size_t i = 0; i < input.size(); ++i) {
    if (input.compare(i, 3, "\xEF\xBB\xBF") == 0) {  // U+FEFF
      i += 2;
      continue;
    }
    if (input[i] == '\r') {
      text += '\n';
      if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
      continue;
    }
    text += input[i];
  }
  if (trimText(text).empty()) return std::nullopt;
  // Written as a negated comparison so that NaN, like zero and negative values, counts as unknown.
  if (duration && !(*duration > 0)) duration.reset();

  std::vector<Entry> entries;
  size_t totalTags = 0;
  int creditCount = 0;
  long long offsetMs = 0;
  std::optional<double> length;
  for (std::string_view raw : split(text, '\n')) {
    // line and rest are views into owned, so it must live for the whole iteration.
    const std::string owned = trimText(raw);
    std::string_view line = owned;
    if (line.empty()) continue;
    if (auto m = re.offset.find(line)) {
      std::string_view n = *m->groups[1];
      // from_chars takes a minus but no plus. A number that overflows leaves the earlier offset in
      // place; a readable one is held to 15 seconds either way, and the last such tag wins.
      if (!n.empty() && n.front() == '+') n.remove_prefix(1);
      long long v = 0;
      auto [p, ec] = std::from_chars(n.data(), n.data() + n.size(), v);
      if (ec == std::errc() && p == n.data() + n.size())
        offsetMs = std::clamp<long long>(v, -15000, 15000);
      continue;
    }
    if (auto m = re.length.find(line)) {
      std::string secs(*m->groups[2]);
      std::replace(secs.begin(), secs.end(), ',', '.');
      auto mins = readInt(*m->groups[1]);
      auto s = readDecimal(secs);
      if (mins && s) length = double(*mins) * 60 + *s;
      continue;
    }
    if (re.meta.matches(line)) continue;
    Entry e;
    std::string_view rest = line;
    // Takes time tags off the front: "[00:10][01:20]La" gives one entry with the times 10 and 80.
    // The first bracket that is not a time ends the loop and remains in rest.
    while (!rest.empty() && rest.front() == '[') {
      const size_t close = rest.find(']');
      if (close == std::string_view::npos) break;
      auto t = parseLrcTime(rest.substr(1, close - 1), duration);
      if (!t) break;
      e.times.push_back(*t);
      e.timed = true;
      rest = rest.substr(close + 1);
      // Leading white space off; the line's end was trimmed already.
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    }
    // An untimed line that is wholly bracketed and has a colon, such as "[foo:bar]", is dropped as
    // an unknown tag. "[Chorus]" has no colon and stays as text.
    if (!e.timed && line.front() == '[' && line.back() == ']' &&
        line.find(':') != std::string_view::npos)
      continue;
    std::string clean = re.wordTag.replaceAll(rest, "");
    clean = re.inlineTag.replaceAll(clean, "");
    clean = re.spaces.replaceAll(clean, " ");
    clean = trimText(clean);
    // Credits are looked for until eight lines have counted, credits and lines with text alike.
    // After that a line with such a heading is kept as lyrics.
    if (creditCount < 8) {
      if (re.credit.find(clean)) {
        ++creditCount;
        continue;
      }
      if (!clean.empty()) ++creditCount;
    }
    // A timed entry is kept even without text, while an untimed one needs some.
    if (e.timed) {
      totalTags += e.times.size();
      e.text = std::move(clean);
      entries.push_back(std::move(e));
    } else if (!clean.empty()) {
      e.text = std::move(clean);
      entries.push_back(std::move(e));
    }
  }
  if (entries.empty()) return std::nullopt;

  LyricsResult r;
  r.source = "local";
  r.duration = length;
  if (totalTags == 0) {
    std::string plain;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i) plain += '\n';
      plain += entries[i].text;
    }
    if (plain.empty()) return std::nullopt;
    r.plain = std::move(plain);
    return r;
  }

  // A positive offset moves lines earlier: with 500, a tag at 10 s becomes 9.5 s. Times that would
  // fall below zero become 0.
  auto shifted = [&](double t) { return roundMs(std::max(0.0, t - double(offsetMs) / 1000)); };
  std::vector<core::LrcLine> lines;
  for (size_t i = 0; i < entries.size();) {
    if (entries[i].timed) {
      // Repeated tags are added in tag order, so lines need not be in time order yet, and
      // lines.back() below is the last one added, not the latest in time.
      for (double t : entries[i].times) lines.push_back({shifted(t), entries[i].text});
      ++i;
      continue;
    }
    size_t j = i;
    while (j < entries.size() && !entries[j].timed) ++j;
    const size_t n = j - i;
    // Untimed runs are placed only when the text has more than three time tags; otherwise they are
    // left out of the result.
    if (totalTags > 3) {
      const double g = lines.empty() ? 0.0 : lines.back().time_sec;
      // A run at the end of the text has no next tag and is given two seconds per line instead.
      const double next =
          j < entries.size() ? shifted(entries[j].times.front()) : g + 2.0 * double(n);
      // The n lines divide the gap into n + 1 equal steps: two lines between 10 s and 16 s get 12
      // s and 14 s. The floor of 0.2 s covers a next time that is at or before g.
      const double gap = std::max(0.2, next - g);
      for (size_t k = 1; k <= n; ++k)
        lines.push_back({std::round((double(k) / double(n + 1) * gap + g) * 100) / 100,
                         entries[i + k - 1].text});
    }
    i = j;
  }
  lines = normalizeSyncedLines(std::move(lines));
  std::string plain;
  for (const auto& l : lines) {
    std::string t = trimText(l.text);
    if (t.empty()) continue;
    if (!plain.empty()) plain += '\n';
    plain += t;
  }
  // Time tags without any words give no result at all, even when timed lines were collected.
  if (plain.empty()) return std::nullopt;
  r.plain = std::move(plain);
  r.synced = std::move(lines);
  return r;
}

std::vector<std::string> lrcPathsFor(const std::string& path) {
  std::string low = path;
  for (char& c : low)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (low.size() >= 4 && low.compare(low.size() - 4, 4, ".lrc") == 0) return {path};
  const size_t slash = path.find_last_of('/');
  const size_t back = path.find_last_of('\\');
  // With -1 for a missing separator, s + 1 is where the file name starts. A dot counts only after
  // that index, so "/a.b/song" keeps its whole path and "/m/.hidden" is not cut down to "/m/".
  const long s = std::max(slash == std::string::npos ? -1L : long(slash),
                          back == std::string::npos ? -1L : long(back));
  const size_t dot = path.find_last_of('.');
  const std::string base =
      (dot != std::string::npos && long(dot) > s + 1) ? path.substr(0, dot) : path;
  return {base + ".lrc", base + ".LRC"};
}

std::vector<std::string> localLyricsPaths(const core::Track& track) {
  const bool local = track.source == "local";
  std::vector<std::string> candidates;
  if (local) candidates.push_back(track.id);
  candidates.push_back(track.url);
  candidates.push_back(track.id);
  std::vector<std::string> out;
  for (const auto& c : candidates) {
    std::string p = trimText(c);
    if (p.empty() || p.rfind("http://", 0) == 0 || p.rfind("https://", 0) == 0) continue;
    if (p.rfind("file://", 0) == 0) {
      // GLib allocates the path, hence the copy and g_free. Null means the URI could not be
      // converted, and that candidate is skipped.
      gchar* f = g_filename_from_uri(p.c_str(), nullptr, nullptr);
      if (!f) continue;
      p = f;
      g_free(f);
      if (p.empty()) continue;
    } else if (!local && p.find('/') == std::string::npos && p.find('\\') == std::string::npos) {
      // For a track that is not local, a value without a separator is taken as an id, not as a
      // file name.
      continue;
    }
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace zevo::ui
