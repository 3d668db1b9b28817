#include "ui/common/matching/text_match.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "ui/common/matching/text_regex.h"

namespace zevo::ui {
namespace {

// The text itself when it is valid UTF-8, else a repaired copy.
std::string validText(std::string_view text) {
  if (g_utf8_validate_len(text.data(), text.size(), nullptr)) return std::string(text);
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(fixed);
  g_free(fixed);
  return out;
}

std::u32string codepoints(std::string_view valid) {
  std::u32string out;
  out.reserve(valid.size());
  const char* p = valid.data();
  const char* end = p + valid.size();
  while (p < end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      out.push_back(c);
      ++p;
    } else {
      out.push_back(g_utf8_get_char(p));
      p = g_utf8_next_char(p);
    }
  }
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char buf[6];
  const int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
  out.append(buf, static_cast<size_t>(n));
}

bool isLetterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  switch (g_unichar_type(static_cast<gunichar>(c))) {
    case G_UNICODE_LOWERCASE_LETTER:
    case G_UNICODE_MODIFIER_LETTER:
    case G_UNICODE_OTHER_LETTER:
    case G_UNICODE_TITLECASE_LETTER:
    case G_UNICODE_UPPERCASE_LETTER:
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

bool isLetter(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return g_unichar_isalpha(static_cast<gunichar>(c));
}

bool isSpace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return g_unichar_isspace(static_cast<gunichar>(c));
}

bool asciiOnly(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Lower case, "ё" folded: the form keys and words are made from.
std::string foldedLower(std::string_view text) {
  return foldYo(lowerText(text));
}

std::string replaceEvery(std::string s, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    at += to.size();
  }
  return s;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

const TextRegex& re(const char* pattern, unsigned flags = TextRegex::caseless) {
  // Compiled once per pattern, kept for the process.
  static auto* cache = new std::unordered_map<std::string, std::unique_ptr<TextRegex>>();
  auto key = std::string(pattern) + (flags ? "\x01" : "\x00");
  auto it = cache->find(key);
  if (it == cache->end())
    it = cache->emplace(key, std::make_unique<TextRegex>(pattern, flags)).first;
  return *it->second;
}

}  // namespace

std::string foldYo(std::string_view text) {
  std::string out(text);
  out = replaceEvery(std::move(out), "\xD1\x91", "\xD0\xB5");   // ё → е
  return replaceEvery(std::move(out), "\xD0\x81", "\xD0\x95");  // Ё → Е
}

std::string lowerText(std::string_view text) {
  if (asciiOnly(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  const std::string valid = validText(text);
  gchar* low = g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size()));
  std::string out(low);
  g_free(low);
  return out;
}

std::string trimText(std::string_view text) {
  const std::u32string cps = codepoints(validText(text));
  size_t b = 0, e = cps.size();
  while (b < e && isSpace(cps[b])) ++b;
  while (e > b && isSpace(cps[e - 1])) --e;
  std::string out;
  for (size_t i = b; i < e; ++i) appendUtf8(out, cps[i]);
  return out;
}

std::string collapseSpaces(std::string_view text) {
  std::string out;
  bool pendingSpace = false;
  for (char32_t c : codepoints(validText(text))) {
    if (isSpace(c)) {
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out.push_back(' ');
    pendingSpace = false;
    appendUtf8(out, c);
  }
  return out;
}

std::string alnumKey(std::string_view text) {
  std::string out;
  for (char32_t c : codepoints(foldedLower(text)))
    if (isLetterOrDigit(c)) appendUtf8(out, c);
  return out;
}

std::vector<std::string> wordTokens(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (char32_t c : codepoints(foldedLower(text))) {
    if (isLetterOrDigit(c)) {
      appendUtf8(word, c);
    } else if (!word.empty()) {
      out.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(std::move(word));
  return out;
}

bool hasCyrillic(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    // U+0400..U+04FF are the two-byte sequences D0 80 .. D3 BF.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0xD0 && c <= 0xD3 && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
      return true;
  }
  return false;
}

std::string transliterate(std::string_view text) {
  static const std::unordered_map<char32_t, const char*> table = {
      {U'а', "a"},    {U'б', "b"}, {U'в', "v"},  {U'г', "g"},  {U'ґ', "g"},  {U'д', "d"},
      {U'е', "e"},    {U'ё', "e"}, {U'э', "e"},  {U'ж', "zh"}, {U'з', "z"},  {U'и', "i"},
      {U'і', "i"},    {U'й', "y"}, {U'ы', "y"},  {U'к', "k"},  {U'л', "l"},  {U'м', "m"},
      {U'н', "n"},    {U'о', "o"}, {U'п', "p"},  {U'р', "r"},  {U'с', "s"},  {U'т', "t"},
      {U'у', "u"},    {U'ф', "f"}, {U'х', "kh"}, {U'ц', "ts"}, {U'ч', "ch"}, {U'ш', "sh"},
      {U'щ', "shch"}, {U'ъ', ""},  {U'ь', ""},   {U'ю', "yu"}, {U'я', "ya"}, {U'є', "ye"},
      {U'ї', "yi"},
  };
  std::string out;
  for (char32_t c : codepoints(lowerText(text))) {
    auto it = table.find(c);
    if (it != table.end())
      out += it->second;
    else
      appendUtf8(out, c);
  }
  return out;
}

std::string phoneticFold(std::string_view text) {
  std::string s = alnumKey(text);
  static constexpr std::pair<std::string_view, std::string_view> kSteps[] = {
      {"shch", "sch"}, {"kh", "h"}, {"yo", "e"}, {"ya", "ia"}, {"ja", "ia"}, {"yu", "iu"},
      {"ju", "iu"},    {"ts", "c"}, {"w", "v"},  {"y", "i"},   {"j", "i"},
  };
  for (const auto& [from, to] : kSteps) s = replaceEvery(std::move(s), from, to);
  return s;
}

double levenshteinSimilarity(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return 0;
  if (a == b) return 1;
  const std::u32string x = codepoints(validText(a)), y = codepoints(validText(b));
  if (x.empty() || y.empty()) return 0;
  std::vector<int> prev(y.size() + 1), cur(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= x.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= y.size(); ++j) {
      const int sub = prev[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
    }
    std::swap(prev, cur);
  }
  const double d = prev[y.size()];
  const double longest = static_cast<double>(std::max(x.size(), y.size()));
  return std::clamp(1.0 - d / longest, 0.0, 1.0);
}

double directTitleScore(std::string_view a, std::string_view b) {
  const std::string ka = alnumKey(a), kb = alnumKey(b);
  if (ka.empty() || kb.empty()) return 0;
  if (ka == kb) return 1;
  const double s = levenshteinSimilarity(ka, kb);
  const size_t la = g_utf8_strlen(ka.data(), static_cast<gssize>(ka.size()));
  const size_t lb = g_utf8_strlen(kb.data(), static_cast<gssize>(kb.size()));
  if (std::min(la, lb) <= 3) return s;
  const std::vector<std::string> wa = wordTokens(a), wb = wordTokens(b);
  if (wa.empty() || wb.empty()) return s;
  const auto& shorter = wb.size() < wa.size() ? wb : wa;
  const auto& longer = wb.size() < wa.size() ? wa : wb;
  if (shorter.size() <= 1 ||
      static_cast<double>(shorter.size()) / static_cast<double>(longer.size()) < 0.66)
    return s;
  for (size_t start = 0; start + shorter.size() <= longer.size(); ++start) {
    if (std::equal(shorter.begin(), shorter.end(), longer.begin() + static_cast<long>(start)))
      return std::max(s, 0.9);
  }
  return s;
}

double titleSimilarity(std::string_view a, std::string_view b) {
  const double d = directTitleScore(a, b);
  if (d >= 0.98) return d;
  if (hasCyrillic(a) == hasCyrillic(b)) return d;
  const std::string ta = transliterate(a), tb = transliterate(b);
  const double t = directTitleScore(ta, tb) * 0.96;
  const std::string fa = phoneticFold(ta), fb = phoneticFold(tb);
  const double f = !fa.empty() && !fb.empty() ? levenshteinSimilarity(fa, fb) * 0.94 : 0;
  return std::max({d, t, f});
}

std::string cleanTitle(std::string_view title) {
  std::string t = trimText(title);
  if (t.empty()) return "";
  t = re(R"([\(\[\{][^\)\]\}]*(official|video|audio|lyric|lyrics|visualizer|hd|4k|hq|mv|clip|клип|премьера|текст|explicit|clean|remaster|remastered|slowed|reverb|sped\s*up|speed\s*up|nightcore|daycore|8d|bass\s*boosted|prod\.?|feat\.?|ft\.?|with\s+)[^\)\]\}]*[\)\]\}])")
          .replaceAll(t, " ");
  t = re(R"(\s+(?:feat\.?|ft\.?|featuring)\s+.*$)").replaceAll(t, "");
  t = re(R"(\s+[-–—|]\s*(?:official.*|audio.*|video.*|lyric.*|remaster.*|hq|hd)$)")
          .replaceAll(t, "");
  return collapseSpaces(t);
}

std::string cleanTitleForMatch(std::string_view title) {
  std::string t = cleanTitle(title);
  t = re(R"([\(\[\{][^\)\]\}]*[\)\]\}])").replaceAll(t, " ");
  t = re(R"(\s+[-–—]\s*(?:remaster|live|radio\s*edit|bonus\s*track|deluxe|single\s*version|album\s*version|acoustic|instrumental).*$)")
          .replaceAll(t, "");
  return collapseSpaces(t);
}

std::string cleanChannelName(std::string_view name) {
  std::string n = trimText(name);
  if (n.empty()) return "";
  n = re(R"(\s*-\s*Topic$)").replaceFirst(n, "");
  n = re(R"(VEVO$)").replaceFirst(n, "");
  n = re(R"(\s+(?:Official|Music|Channel|Records)$)").replaceFirst(n, "");
  return collapseSpaces(n);
}

bool isNoiseChannelName(std::string_view name) {
  const std::string n = trimText(name);
  if (n.empty()) return true;
  const std::string low = lowerText(n);
  if (containsAny(low, {"upload", "reupload", "channel", "archive", "records", "label", "lyrics",
                        "audio", "vibes", "edits", "musik", "канал", "архив", "музыка", "релиз"}))
    return true;
  const std::u32string cps = codepoints(n);
  if (std::any_of(cps.begin(), cps.end(), isSpace)) return false;
  const bool hasLetter = std::any_of(cps.begin(), cps.end(), isLetter);
  if (hasLetter && low == n) return true;
  int digits = 0;
  for (char c : n) digits += (c >= '0' && c <= '9') ? 1 : 0;
  return n.find('_') != std::string::npos || digits >= 3;
}

std::vector<std::string> splitArtists(std::string_view text) {
  std::string joined =
      re(R"(\s+(?:feat\.?|ft\.?|featuring|with|и|x|×)\s+)").replaceAll(validText(text), ",");
  joined = trimText(joined);
  std::vector<std::string> out;
  std::string piece;
  auto flush = [&] {
    std::string p = trimText(piece);
    if (!alnumKey(p).empty()) out.push_back(std::move(p));
    piece.clear();
  };
  for (char c : joined) {
    if (c == ',' || c == '&' || c == ';' || c == '/')
      flush();
    else
      piece.push_back(c);
  }
  flush();
  return out;
}

double artistSimilarity(std::string_view a, std::string_view b) {
  const std::string bc = cleanChannelName(b);
  double best = titleSimilarity(a, bc);
  const auto xs = splitArtists(a), ys = splitArtists(bc);
  for (const auto& x : xs)
    for (const auto& y : ys) best = std::max(best, titleSimilarity(x, y) * 0.98);
  return best;
}

std::vector<std::string> versionTags(std::string_view title) {
  const std::string t = foldedLower(validText(title));
  std::vector<std::string> tags;
  if (auto m = re(R"(\b(?:part|pt\.?|часть|ч\.?)\s*(\d+|i{1,3}|iv|v)\b)").find(t)) {
    std::string n(m->groups[1].value_or(""));
    static const std::unordered_map<std::string, std::string> roman = {
        {"i", "1"}, {"ii", "2"}, {"iii", "3"}, {"iv", "4"}, {"v", "5"}};
    if (auto it = roman.find(n); it != roman.end()) n = it->second;
    tags.push_back("part:" + n);
  }
  if (re(R"(\b(remix|rmx|ремикс)\b)").matches(t)) tags.push_back("remix");
  if (re(R"(\bvip\b)").matches(t)) tags.push_back("vip");
  if (re(R"(\b(acoustic|акустик|unplugged)\b)").matches(t)) tags.push_back("acoustic");
  if (re(R"(\b(live|лайв|концерт)\b)").matches(t)) tags.push_back("live");
  return tags;
}

CatalogSpeedHint detectSpeedVariant(std::string_view text) {
  const std::string t = validText(text);
  if (re(R"((sped\s*up|speed\s*up|spedup|speedup|nightcore|fast\s*ver(?:sion)?|pitched\s*up|high\s*pitch|chipmunk|спид\s*ап|спидап|найткор|быстр(?:ая|ой)\s*верс|ускор))")
          .matches(t))
    return CatalogSpeedHint::spedUp;
  if (re(R"((slowed|slow\s*down|slow\s*ver(?:sion)?|(?:super|ultra|mega|extra)\s*slow|reverb|daycore|chopped|screwed|pitched\s*down|low\s*pitch|слоу(?:ед|д)?|реверб|медленн(?:ая|ой)\s*верс|замедл))")
          .matches(t))
    return CatalogSpeedHint::slowed;
  auto factor = parseSpeedFactor(t);
  if (!factor) return CatalogSpeedHint::none;
  return *factor > 1 ? CatalogSpeedHint::spedUp : CatalogSpeedHint::slowed;
}

std::optional<double> parseSpeedFactor(std::string_view text) {
  const std::string t = validText(text);
  for (const char* pattern :
       {R"((?:^|[^\p{L}\p{N}])(\d+[.,]\d{1,2})\s*[xх×](?:$|[^\p{L}\p{N}]))",
        R"((?:^|[^\p{L}\p{N}])[xх×]\s*(\d+[.,]\d{1,2})(?:$|[^\p{L}\p{N}]))"}) {
    const TextRegex& r = re(pattern);
    // Matches may share their boundary character, so each walk restarts
    // one character after the previous match began.
    size_t from = 0;
    while (auto m = r.find(t, from)) {
      std::string number(m->groups[1].value_or(""));
      std::replace(number.begin(), number.end(), ',', '.');
      char* end = nullptr;
      const double f = std::strtod(number.c_str(), &end);
      if (end && *end == '\0' && f >= 0.45 && f <= 2.2 && std::abs(f - 1) >= 0.03) return f;
      from = m->begin + 1;
      while (from < t.size() && (static_cast<unsigned char>(t[from]) & 0xC0) == 0x80) ++from;
    }
  }
  return std::nullopt;
}

std::string stripReleaseSuffix(std::string_view title) {
  static constexpr std::string_view kSuffixes[] = {
      " - single",   " - ep",       " (single)",         " (ep)",
      " [explicit]", " (explicit)", " (deluxe edition)", " (deluxe)"};
  std::string t = trimText(title);
  auto endsWithAsciiIcase = [](std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    s = s.substr(s.size() - suffix.size());
    for (size_t i = 0; i < s.size(); ++i) {
      char c = s[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != suffix[i]) return false;
    }
    return true;
  };
  for (bool removed = true; removed;) {
    removed = false;
    for (std::string_view suffix : kSuffixes) {
      if (suffix.size() < t.size() && endsWithAsciiIcase(t, suffix)) {
        t = trimText(std::string_view(t).substr(0, t.size() - suffix.size()));
        removed = true;
        break;
      }
    }
  }
  return t;
}

std::string albumKindOf(std::string_view text, int trackCount) {
  const std::string t = foldedLower(validText(text));
  if (t.find("мини-альбом") != std::string::npos || t.find("миниальбом") != std::string::npos)
    return "ep";
  for (const std::string& w : wordTokens(t)) {
    if (w == "single" || w == "сингл") return "single";
    if (w == "ep" || w == "еп") return "ep";
    if (w == "album" || w == "альбом" || w == "compilation" || w == "сборник") return "album";
  }
  if (trackCount <= 2) return "single";
  if (trackCount <= 6) return "ep";
  return "album";
}

}  // namespace zevo::ui
