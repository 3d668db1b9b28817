/*
 * Reduces raw track titles to the song name and reads tempo and version tags from them.
 * clean_title splits a title into plain and bracketed segments, decides which brackets stay, cuts
 * at featuring markers, then trims dash tails and noise endings until nothing changes. Those cuts
 * require letters or digits on their left, so a title made of noise is not cut to nothing.
 * title_tags scans the raw title instead, since cleaning can remove the brackets and tails that
 * carry tags.
 */
#include "core/components/lyrics/clean.h"

#include <cmath>
#include <span>
#include <vector>

#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

// For '[a (b)]' full is the whole text and inner is 'a (b)'; plain text leaves inner empty.
struct Segment {
  bool bracket = false;
  std::string full;   // plain text, or the bracket with its brackets
  std::string inner;  // the bracket without its outermost brackets
};

bool is_quote(char32_t c) {
  return c == 0x22 || c == 0xAB || c == 0xBB || c == 0x201C || c == 0x201D;
}
bool is_open_bracket(char32_t c) {
  return c == '(' || c == '[' || c == 0x3010;
}
bool is_close_bracket(char32_t c) {
  return c == ')' || c == ']' || c == 0x3011;
}

// Splits at outermost brackets only: 'A (b) c' gives 'A ', '(b)' and ' c'. Kinds are not paired,
// so '(b]' is one bracket too. A closing bracket with none open is plain text, and quotes are
// dropped.
std::vector<Segment> segments_of(std::string_view text) {
  std::vector<Segment> out;
  std::string plain;
  Segment part;
  int depth = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto ch = utf8_at(text, i);
    const std::string_view raw = text.substr(i, ch.len);
    i += ch.len;
    if (is_quote(ch.cp)) continue;
    if (is_open_bracket(ch.cp)) {
      if (depth == 0) {
        if (!plain.empty()) out.push_back({false, std::move(plain), {}});
        // A moved-from string has an unspecified value, so it is cleared before reuse.
        plain.clear();
        part = {true, std::string(raw), {}};
      } else {
        part.full += raw;
        part.inner += raw;
      }
      ++depth;
    } else if (is_close_bracket(ch.cp) && depth > 0) {
      part.full += raw;
      if (depth == 1) {
        out.push_back(std::move(part));
        part = {};
      } else {
        part.inner += raw;
      }
      --depth;
    } else if (depth == 0) {
      plain += raw;
    } else {
      part.full += raw;
      part.inner += raw;
    }
  }
  if (depth > 0) plain += part.full;  // an unclosed bracket stays as text
  if (!plain.empty()) out.push_back({false, std::move(plain), {}});
  return out;
}

std::string collapse_spaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool pending = false;
  for (std::size_t i = 0; i < s.size();) {
    auto ch = utf8_at(s, i);
    if (is_white_space(ch.cp)) {
      // A space is held back until another character follows, so neither leading nor trailing ones
      // reach the result.
      pending = !out.empty();
    } else {
      if (pending) out.push_back(' ');
      pending = false;
      out.append(s.substr(i, ch.len));
    }
    i += ch.len;
  }
  return out;
}

using CharList = std::span<const std::string_view>;

// The entries are strings, not chars, because a dash such as U+2013 takes three bytes in UTF-8.
// The list is searched afresh after each hit, so entries come off in any order.
std::string_view strip_end(std::string_view s, CharList chars) {
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (auto c : chars)
      if (s.ends_with(c)) {
        s.remove_suffix(c.size());
        again = true;
        break;
      }
  }
  return s;
}

std::string_view strip_start(std::string_view s, CharList chars) {
  for (bool again = true; again && !s.empty();) {
    again = false;
    for (auto c : chars)
      if (s.starts_with(c)) {
        s.remove_prefix(c.size());
        again = true;
        break;
      }
  }
  return s;
}

// Holds no space, so stripping stops at one; cut_featuring trims before and after.
constexpr std::string_view kAfterMarker[] = {",", "-", "/", ";", "\u2013", "\u2014", "|"};
// With the space included, 'Song - (' comes down to 'Song' in one call.
constexpr std::string_view kAfterSuffix[] = {" ", "(", ")",      "-",      "/",
                                             "[", "]", "\u2013", "\u2014", "|"};
constexpr std::string_view kFinal[] = {" ", "-", "/", "\u2013", "\u2014", "|"};

// Lower case, to match lowered text. The spaces belong to the markers and keep ' ft ' from
// matching inside 'left '.
constexpr std::string_view kFeaturing[] = {
    " feat. ",       " feat ",  " ft. ",  " ft ",          " featuring ", " prod. by ", " prod by ",
    " produced by ", " prod. ", " prod ", " при участии ", " при уч. ",   " при уч ",   " уч. "};
constexpr std::string_view kDashes[] = {" - ", " \u2013 ", " \u2014 ", " | "};
// The first entry that passes the tests is cut and ends the pass, so longer phrases stand before
// their own endings: 'official audio' before 'audio'.
constexpr std::string_view kNoiseSuffixes[] = {"official music video",
                                               "official lyric video",
                                               "official video",
                                               "official audio",
                                               "lyrics video",
                                               "lyric video",
                                               "music video",
                                               "visualizer",
                                               "премьера клипа",
                                               "текст песни",
                                               "премьера",
                                               "official",
                                               "lyrics",
                                               "audio",
                                               "клип",
                                               "4k",
                                               "hd",
                                               "hq"};
constexpr std::string_view kNoisePhrases[] = {
    " feat.",  " feat ",   " ft.",  " ft ",  " featuring ", " prod.",     " prod ",   " при уч",
    " уч.",    "official", "video", "audio", "lyric",       "visualizer", "remaster", "deluxe",
    "edition", "explicit", "clean", "bonus", "клип",        "премьер",    "текст"};
constexpr std::string_view kNoiseWords[] = {"ost", "hd", "hq", "4k", "mv", "pv"};
constexpr std::string_view kNoiseNameWords[] = {
    "upload", "reupload", "channel", "archive", "records", "label",  "lyrics", "audio",
    "vibes",  "edits",    "musik",   "канал",   "архив",   "музыка", "релиз"};
constexpr std::string_view kPartWords[] = {"part", "pt", "часть", "ч"};

// Returns 0 for anything else, numbers above four included, and the caller then adds no tag.
int part_number(std::string_view w) {
  if (w == "1" || w == "i" || w == "one") return 1;
  if (w == "2" || w == "ii" || w == "two") return 2;
  if (w == "3" || w == "iii" || w == "three") return 3;
  if (w == "4" || w == "iv" || w == "four") return 4;
  return 0;
}

// Step 5: cut at featuring markers until none counts.
std::string cut_featuring(std::string cur) {
  for (;;) {
    const LoweredText lt = lowercase_with_offsets(cur);
    // The added space lets a marker match at the very end: 'song feat' contains ' feat ' only with
    // it.
    const std::string hay = lt.text + " ";
    std::size_t best = std::string::npos;
    for (auto marker : kFeaturing) {
      const std::size_t pos = hay.find(marker);
      if (pos == std::string::npos) continue;
      // Lowering can change how many bytes a character takes, so the position is mapped back
      // before cur is cut.
      const std::size_t orig = lt.original_offset(pos);
      if (orig == std::string_view::npos) continue;
      // A marker with no letter or digit before it is skipped, as the cut would leave no title.
      if (alnum_count(std::string_view(cur).substr(0, orig)) == 0) continue;
      // The earliest marker wins: 'Song feat. A prod. B' becomes 'Song' in one round. Each round
      // shortens cur, so the loop ends.
      if (orig < best) best = orig;
    }
    if (best == std::string::npos) return cur;
    std::string_view cut = trim(std::string_view(cur).substr(0, best));
    cut = trim(strip_end(cut, kAfterMarker));
    cur = std::string(cut);
  }
}

// One pass of step 6: the dash tails, then at most one noise suffix.
std::string cut_tails_once(std::string cur, bool keep_versions) {
  for (auto sep : kDashes) {
    // Only the last occurrence of each separator is tried: 'A - B - remix' can lose 'remix' here,
    // but not 'B'.
    const std::size_t at = cur.rfind(sep);
    if (at == std::string::npos) continue;
    const std::string_view left = std::string_view(cur).substr(0, at);
    const std::string_view right = std::string_view(cur).substr(at + sep.size());
    if (left.empty() || alnum_count(left) < 2) continue;
    // A version suffix is cut in either mode; a tail that merely carries version tags is cut only
    // when versions are not to be kept.
    bool cut = is_version_suffix(right);
    if (!cut && !keep_versions) {
      TagSet tags;
      collect_version_tags(right, true, tags);
      cut = !tags.empty();
    }
    if (cut) cur = std::string(trim(left));
  }
  const LoweredText lt = lowercase_with_offsets(cur);
  for (auto suffix : kNoiseSuffixes) {
    // The <= spares a title that is nothing but the suffix, and also makes start at least 1, so
    // that start - 1 cannot wrap.
    if (lt.text.size() <= suffix.size() || !lt.text.ends_with(suffix)) continue;
    const std::size_t start = lt.text.size() - suffix.size();
    // The character just before the suffix, in the lowered text.
    std::size_t prev = start - 1;
    while (prev > 0 && (static_cast<unsigned char>(lt.text[prev]) & 0xC0) == 0x80) --prev;
    // A letter or digit in front means the suffix only ends a longer word, as 'hd' does in 'uhd'.
    if (is_alphanumeric(utf8_at(lt.text, prev).cp)) continue;
    const std::size_t orig = lt.original_offset(start);
    if (orig == std::string_view::npos) continue;
    if (alnum_count(std::string_view(cur).substr(0, orig)) == 0) continue;
    cur = std::string(strip_end(std::string_view(cur).substr(0, orig), kAfterSuffix));
    break;
  }
  return cur;
}

}  // namespace

std::string clean_title(std::string_view text, bool keep_versions) {
  const auto segments = segments_of(text);
  std::string first;
  for (const auto& s : segments) {
    if (!s.bracket) {
      first += s.full;
      continue;
    }
    TagSet tags;
    if (keep_versions) collect_version_tags(s.inner, true, tags);
    // A bracket stays only if it has a version tag and is not noise. Otherwise a space takes its
    // place, so 'A(x)B' becomes 'A B' and not 'AB'.
    if (!tags.empty() && !is_noise_bracket(s.inner)) {
      first += ' ';
      first += s.full;
      first += ' ';
    } else {
      first += ' ';
    }
  }
  std::string assembled = std::move(first);
  // Hardly anything stands outside the brackets, as in '(Hello)', so the title is rebuilt with the
  // text inside those that are not noise.
  if (alnum_count(assembled) < 2) {
    std::string second;
    for (const auto& s : segments) {
      if (!s.bracket) {
        second += s.full;
      } else if (!is_noise_bracket(s.inner)) {
        second += ' ';
        second += s.inner;
        second += ' ';
      }
    }
    // Last resort when only noise is left: '(Official Video)' yields 'Official Video' instead of
    // an empty title.
    if (alnum_count(second) == 0)
      for (const auto& s : segments)
        if (s.bracket) {
          second += ' ';
          second += s.inner;
        }
    assembled = std::move(second);
  }

  std::string cur = cut_featuring(collapse_spaces(assembled));
  // One cut can expose the next: 'Song official video hd' loses 'hd' first and 'official video' in
  // the second pass. A pass never lengthens the text, so the loop ends.
  for (;;) {
    std::string next = cut_tails_once(cur, keep_versions);
    if (next == cur) break;
    cur = std::move(next);
  }
  std::string_view out = trim(cur);
  out = strip_start(strip_end(out, kFinal), kFinal);
  return std::string(out);
}

bool is_noise_bracket(std::string_view text) {
  if (tempo_tag_of(text) != TempoTag::Normal) return true;
  // Padding lets phrases with a leading or trailing space match at the edges: 'ft X' becomes ' ft
  // x '.
  const std::string spaced = " " + to_lower(text) + " ";
  for (auto p : kNoisePhrases)
    if (spaced.find(p) != std::string::npos) return true;
  // These short words count only when they are the bracket's single word.
  const auto words = match_words(text);
  return words.size() == 1 && in(kNoiseWords, words[0]);
}

// An empty name counts as noise. The noise words match anywhere, even inside longer words, while
// the later tests apply only to names without a space.
bool is_noise_name(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.empty()) return true;
  const std::string lowered = to_lower(t);
  for (auto w : kNoiseNameWords)
    if (lowered.find(w) != std::string::npos) return true;
  if (t.find(' ') != std::string_view::npos) return false;
  if (t.find('_') != std::string_view::npos) return true;
  bool letter = false, upper = false;
  std::size_t digits = 0;
  for (std::size_t i = 0; i < t.size();) {
    auto ch = utf8_at(t, i);
    if (is_alphabetic(ch.cp)) letter = true;
    if (is_upper_case(ch.cp)) upper = true;
    if (ch.cp >= '0' && ch.cp <= '9') ++digits;
    i += ch.len;
  }
  // So 'adele' is noise and 'Adele' is not; 'DJ123' is noise for its three digits, 'DJ12' is not.
  if (letter && !upper) return true;
  return digits >= 3;
}

// Adds to tags without clearing them, so a caller can collect from several texts. 'live' needs
// in_brackets, as it is also an ordinary title word, for example in 'Live Forever'.
void collect_version_tags(std::string_view text, bool in_brackets, TagSet& tags) {
  const auto words = match_words(text);
  // Written as i + 1 < size() because size() - 1 would wrap on an empty list.
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    if (in(kPartWords, words[i]))
      if (int n = part_number(words[i + 1])) tags.insert("part:" + std::to_string(n));
  for (const auto& w : words) {
    // 'ii' and 'iii' count without a part word before them; a lone 'i' does not.
    if (w == "ii")
      tags.insert("part:2");
    else if (w == "iii")
      tags.insert("part:3");
    else if (w == "remix" || w == "rmx" || w == "ремикс")
      tags.insert("remix");
    else if (w == "vip")
      tags.insert("vip");
    else if (w == "acoustic" || w == "unplugged" || w.starts_with("акустик"))
      tags.insert("acoustic");
    else if (in_brackets && (w == "live" || w == "концерт"))
      tags.insert("live");
  }
}

TitleTags title_tags(std::string_view title, const std::optional<std::string>& artist) {
  TitleTags out;
  out.tempo = tempo_tag_of(title);
  // The artist text is consulted only when the title itself gives no tempo.
  if (out.tempo == TempoTag::Normal && artist) out.tempo = tempo_tag_of(*artist);
  auto factor = speed_factor(title);
  if (!factor && artist) factor = speed_factor(*artist);
  if (factor) {
    const double pct = std::round(*factor * 100);
    // A factor of 1.25 is stored as 125. The clamp comes before the cast, because converting an
    // out-of-range double to an integer is undefined.
    out.speed_percent = static_cast<std::uint16_t>(pct < 0 ? 0 : pct > 65535 ? 65535 : pct);
  }
  collect_version_tags(title, false, out.tags);

  int depth = 0;
  std::string inner;
  for (std::size_t i = 0; i < title.size();) {
    auto ch = utf8_at(title, i);
    const std::string_view raw = title.substr(i, ch.len);
    i += ch.len;
    if (is_open_bracket(ch.cp)) {
      if (depth > 0) inner += raw;
      ++depth;
    } else if (is_close_bracket(ch.cp) && depth > 0) {
      // Tags are collected when the outermost bracket closes, with nested text included; a bracket
      // left open adds nothing here.
      if (--depth == 0) {
        collect_version_tags(inner, true, out.tags);
        inner.clear();
      } else {
        inner += raw;
      }
    } else if (depth > 0) {
      inner += raw;
    }
  }

  // The text after the last dash is treated like a bracket, so 'Song - live' gets the live tag
  // that the scan of the whole title leaves out.
  for (std::string_view sep : {" - ", " \u2013 ", " \u2014 "}) {
    const std::size_t at = title.rfind(sep);
    if (at != std::string_view::npos)
      collect_version_tags(title.substr(at + sep.size()), true, out.tags);
  }
  return out;
}

}  // namespace zevo::core::lyrics
