/*
 * Reduces titles and artist fields to comparable forms and measures how alike two of them are.
 * Similarity combines an edit distance over compact keys with a check on whole words. Artist
 * fields lose their channel suffixes first, then become one comma-separated text that is cut into
 * names. Dash tails are removed from the right for as long as they name a version. No state is
 * kept between calls.
 */
#include "core/components/lyrics/compare.h"

#include <algorithm>

#include "core/components/lyrics/clean.h"
#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

// Keeps a single row of the distance table: after round i, row[j] is the distance between the
// first i characters of a and the first j of b. diag saves the value up and to the left before it
// is overwritten.
std::size_t levenshtein(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diag = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      const std::size_t sub = diag + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({up + 1, row[j - 1] + 1, sub});
      diag = up;
    }
  }
  return row[b.size()];
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Skips the inserted text, so a replacement that contains the pattern is not replaced again.
    // The pattern must not be empty.
    pos += to.size();
  }
}

}  // namespace

std::string clean_channel_name(std::string_view text) {
  std::string_view t = trim(text);
  // Repeats until nothing matches, so "NameVEVO - Topic" loses both suffixes. A name that is
  // nothing but a suffix, such as "VEVO", stays.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::string_view suffix : {" - Topic", " - topic", "VEVO", "vevo"}) {
      if (!t.ends_with(suffix)) continue;
      const std::string_view before = trim(t.substr(0, t.size() - suffix.size()));
      if (before.empty()) continue;
      t = before;
      changed = true;
    }
  }
  return std::string(t);
}

double title_similarity(std::string_view a, std::string_view b) {
  const std::string ka = compact_key(a);
  const std::string kb = compact_key(b);
  if (ka.empty() || kb.empty()) return 0.0;
  if (ka == kb) return 1.0;
  const auto ca = code_points(ka);
  const auto cb = code_points(kb);
  const double m = static_cast<double>(std::max(ca.size(), cb.size()));
  // One differing character in four gives 1 - 1/4 = 0.75.
  double s = 1.0 - static_cast<double>(levenshtein(ca, cb)) / m;
  // Keys under four characters get no word bonus; otherwise a very short title would score 0.9
  // against every longer one containing it as a word.
  if (ca.size() >= 4 && cb.size() >= 4) {
    const auto wa = match_words(a);
    const auto wb = match_words(b);
    if (!wa.empty() && !wb.empty()) {
      const auto& shorter = wb.size() < wa.size() ? wb : wa;
      const auto& longer = wb.size() < wa.size() ? wa : wb;
      const bool all = std::all_of(shorter.begin(), shorter.end(), [&](const std::string& w) {
        return std::find(longer.begin(), longer.end(), w) != longer.end();
      });
      if (all) s = std::max(s, 0.9);
    }
  }
  return s;
}

std::vector<std::string> artist_name_parts(std::string_view text) {
  std::string t = clean_channel_name(text);
  // The spaces around the comma let the separators below match right after a bracket: "A (feat.
  // B)" becomes "a  ,,b , " and yields "a" and "b".
  for (std::string_view bracket : {"(", ")", "[", "]", "\u3010", "\u3011"})
    replace_all(t, bracket, " , ");
  t = yo_to_e(to_lower(t));
  struct Sep {
    std::string_view text;
    bool cut;
  };
  static constexpr Sep kSeps[] = {
      {" featuring ", false}, {" feat. ", false},       {" feat ", false},    {" ft. ", false},
      {" ft ", false},        {" при участии ", false}, {" при уч. ", false}, {" при уч ", false},
      {" уч. ", false},       {" prod. by ", true},     {" prod by ", true},  {" with ", false},
      {" and ", false},       {" vs. ", false},         {" vs ", false},      {" x ", false},
      {" \u00D7 ", false},    {" и ", false},           {" + ", false}};
  // Runs in table order over the whole text. In "a prod. by b feat. c" the "feat." turns into a
  // comma first, then the cut drops everything from " prod. by " on, leaving "a".
  for (const auto& sep : kSeps) {
    if (sep.cut) {
      const std::size_t at = t.find(sep.text);
      if (at != std::string::npos) t.resize(at);
    } else {
      replace_all(t, sep.text, ",");
    }
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The extra step at t.size() closes the last name. Pieces without a compact key, such as those
  // between two commas, are dropped.
  for (std::size_t i = 0; i <= t.size(); ++i) {
    if (i < t.size() && t[i] != '&' && t[i] != ',' && t[i] != '/' && t[i] != ';') continue;
    const std::string_view piece = trim(std::string_view(t).substr(start, i - start));
    if (!compact_key(piece).empty()) parts.emplace_back(piece);
    start = i + 1;
  }
  return parts;
}

std::string strip_dash_suffix(std::string_view text) {
  std::string t = clean_title(text, false);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::string_view sep : {" - ", " \u2013 ", " \u2014 "}) {
      // Only the tail after the last dash of each kind is judged, so a tail without a version tag
      // shields the ones of that kind before it.
      const std::size_t at = t.rfind(sep);
      if (at == std::string::npos) continue;
      const std::string_view left = std::string_view(t).substr(0, at);
      TagSet tags;
      collect_version_tags(std::string_view(t).substr(at + sep.size()), true, tags);
      if (tags.empty() || left.empty() || alnum_count(left) < 2) continue;
      // left points into t, so the new string is built in full before t is replaced.
      t = std::string(trim(left));
      changed = true;
    }
  }
  return t;
}

}  // namespace zevo::core::lyrics
