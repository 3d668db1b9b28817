/*
 * Scores how alike two titles or artist names are, and reads cleaned names, version tags, speed
 * hints and release kinds out of free text. For scoring, text is lower-cased with ё folded to е,
 * and one walk then yields a key of letters and digits together with the word list. A title score
 * is the best of a direct, a transliterated and a phonetic comparison, the last two only when just
 * one side has Cyrillic. ComparableText keeps these forms, so a text compared many times is
 * prepared once. Cleaning and tagging use regular expressions from a process-wide cache.
 */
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

// Appends the code points of valid UTF-8 to `out`.
void appendCodepoints(std::string_view valid, std::u32string& out) {
  const char* p = valid.data();
  const char* end = p + valid.size();
  while (p < end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      out.push_back(c);
      ++p;
    } else {
      // g_utf8_get_char doesn't check its input and could read past the end of a cut character,
      // which is why callers must pass valid UTF-8.
      out.push_back(g_utf8_get_char(p));
      p = g_utf8_next_char(p);
    }
  }
}

std::u32string codepoints(std::string_view valid) {
  std::u32string out;
  // The byte count is an upper bound for the number of characters, so the string never grows while
  // it is filled.
  out.reserve(valid.size());
  appendCodepoints(valid, out);
  return out;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  // g_unichar_to_utf8 writes up to six bytes and no terminator, so the append relies on the
  // returned length.
  char buf[6];
  const int n = g_unichar_to_utf8(static_cast<gunichar>(c), buf);
  out.append(buf, static_cast<size_t>(n));
}

bool isLetterOrDigit(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  // Combining marks fall to the default, so a separate accent ends a word just as punctuation
  // does.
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

// Both replacements keep the length, and neither can make or break the
// other's pair, so one walk gives what two whole-text passes gave.
void foldYoInPlace(std::string& s) {
  // Writing the bound as i + 1 also covers empty text, where size() - 1 would wrap around. After a
  // replacement the extra ++i steps over the second byte of the pair.
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '\xD1' && s[i + 1] == '\x91') {  // ё → е
      s[i] = '\xD0';
      s[i + 1] = '\xB5';
      ++i;
    } else if (s[i] == '\xD0' && s[i + 1] == '\x81') {  // Ё → Е
      s[i + 1] = '\x95';
      ++i;
    }
  }
}

// Lower case, "ё" folded: the form keys and words are made from. Always
// valid UTF-8 (lowerText repairs), so its characters are read directly.
std::string foldedLower(std::string_view text) {
  std::string out = lowerText(text);
  foldYoInPlace(out);
  return out;
}

// The key (letters and digits), its length in characters and the words of
// a text, from one folded lower-case copy; the bytes of a kept character
// are copied as they are (valid UTF-8 is its own shortest form).
void keyAndWords(std::string_view text, std::string* key, size_t* keyLength,
                 std::vector<std::string>* words) {
  // A null output pointer switches that output off. Ёж-Ёлка gives the key ежелка, the length 6 and
  // the words еж and елка.
  const std::string f = foldedLower(text);
  std::string word;
  size_t length = 0;
  const char* p = f.data();
  const char* end = p + f.size();
  while (p < end) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const char* next = c < 0x80 ? p + 1 : g_utf8_next_char(p);
    if (next > end) next = end;
    const char32_t cp = c < 0x80 ? c : g_utf8_get_char(p);
    if (isLetterOrDigit(cp)) {
      if (key) key->append(p, static_cast<size_t>(next - p));
      if (words) word.append(p, static_cast<size_t>(next - p));
      // Characters are counted, not bytes: a Cyrillic key of 6 letters takes 12 bytes, and the
      // short title rule in directTitleScore needs the 6.
      ++length;
    } else if (words && !word.empty()) {
      words->push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word
      // starts.
      word.clear();
    }
    p = next;
  }
  // A word that runs to the end of the text has no separator after it to push it.
  if (words && !word.empty()) words->push_back(std::move(word));
  if (keyLength) *keyLength = length;
}

// levenshteinSimilarity of two valid UTF-8 texts, with the rows and
// characters in buffers kept per thread.
double editSimilarity(std::string_view a, std::string_view b) {
  // The empty test comes before the equality test, so two empty texts score 0 and not 1.
  if (a.empty() || b.empty()) return 0;
  if (a == b) return 1;
  // The buffers keep their capacity between calls. Old content does no harm: the decoder clears x
  // and y, prev is filled below, and each cell of cur is written before it is read.
  thread_local std::u32string x, y;
  thread_local std::vector<int> prev, cur;
  auto decode = [](std::string_view s, std::u32string& out) {
    out.clear();
    appendCodepoints(s, out);
  };
  decode(a, x);
  decode(b, y);
  if (x.empty() || y.empty()) return 0;
  prev.resize(y.size() + 1);
  cur.resize(y.size() + 1);
  // Row zero: turning an empty text into the first j characters of y takes j insertions.
  for (size_t j = 0; j <= y.size(); ++j) prev[j] = static_cast<int>(j);
  for (size_t i = 1; i <= x.size(); ++i) {
    cur[0] = static_cast<int>(i);
    for (size_t j = 1; j <= y.size(); ++j) {
      // Each cell is the cheapest of deleting a character of x, inserting one of y, or pairing the
      // two, which is free when they are equal.
      const int sub = prev[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
    }
    // The finished row becomes prev for the next round, which is also why the result is read from
    // prev and not from cur.
    std::swap(prev, cur);
  }
  const double d = prev[y.size()];
  const double longest = static_cast<double>(std::max(x.size(), y.size()));
  // One edit against a longest length of 9 gives 1 - 1/9, about 0.89.
  return std::clamp(1.0 - d / longest, 0.0, 1.0);
}

std::string replaceEvery(std::string s, std::string_view from, std::string_view to) {
  size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    // The search goes on behind the inserted text, so a replacement is never replaced again within
    // the same pass.
    at += to.size();
  }
  return s;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (text.find(w) != std::string_view::npos) return true;
  return false;
}

// The map is never destroyed and holds the expressions through pointers, so references that
// callers keep in their own statics stay valid when the map grows and while the process exits.
const TextRegex& re(const char* pattern, unsigned flags = TextRegex::caseless) {
  // Compiled once per pattern, kept for the process.
  static auto* cache = new std::unordered_map<std::string, std::unique_ptr<TextRegex>>();
  // The marker separates the entry of a pattern compiled with flags from that of the same pattern
  // compiled without.
  auto key = std::string(pattern) + (flags ? "\x01" : "\x00");
  auto it = cache->find(key);
  if (it == cache->end())
    it = cache->emplace(key, std::make_unique<TextRegex>(pattern, flags)).first;
  return *it->second;
}

}  // namespace

std::string foldYo(std::string_view text) {
  std::string out(text);
  foldYoInPlace(out);
  return out;
}

std::string lowerText(std::string_view text) {
  // Plain ASCII is valid UTF-8 already and needs neither the check nor the conversion by GLib.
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
  // Works on characters, so Unicode spaces are trimmed as well. For text of spaces alone b reaches
  // e and the result is empty.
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
      // A space is only remembered once something has been written, and is put out only before
      // another character. That drops leading and trailing runs: "  a \t b " becomes "a b".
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
  keyAndWords(text, &out, nullptr, nullptr);
  return out;
}

std::vector<std::string> wordTokens(std::string_view text) {
  std::vector<std::string> out;
  keyAndWords(text, nullptr, nullptr, &out);
  return out;
}

// Scans bytes without decoding. In valid text the bytes D0 to D3 only ever begin a character, so
// there can be no hit in the middle of another one.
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
  // Only small letters are listed, because the text is lower-cased before the lookup. The hard and
  // soft signs map to nothing and vanish; characters outside the table pass through unchanged.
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
  return phoneticFoldOfKey(alnumKey(text));
}

std::string phoneticFoldOfKey(std::string s) {
  // The steps run in this order over the whole text, longer groups before the single letters they
  // contain: yozh becomes ezh, whereas turning y into i first would leave iozh and the yo step
  // would find nothing.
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
  const bool valid = g_utf8_validate_len(a.data(), a.size(), nullptr) &&
                     g_utf8_validate_len(b.data(), b.size(), nullptr);
  // Valid texts are compared without a copy. Otherwise broken bytes become replacement characters,
  // so "ab\xff" counts as three characters and scores 2/3 against "ab".
  if (valid) return editSimilarity(a, b);
  return editSimilarity(validText(a), validText(b));
}

// The direct forms are made at once because each title comparison reads them; the Latin ones wait
// for the first comparison that needs them.
ComparableText::ComparableText(std::string_view text) : text_(text) {
  keyAndWords(text, &direct_.key, &direct_.length, &direct_.words);
  cyrillic_ = hasCyrillic(text);
}

// Fills a cache from a const method, so the first call on an object is a write and must not run on
// two threads at once. The reference stays good as long as the object is neither changed nor
// destroyed.
const ComparableText::Transliterated& ComparableText::transliterated() const {
  if (!transliterated_) {
    Transliterated t;
    const std::string latin = transliterate(text_);
    keyAndWords(latin, &t.forms.key, &t.forms.length, &t.forms.words);
    t.fold = phoneticFoldOfKey(t.forms.key);
    transliterated_ = std::move(t);
  }
  return *transliterated_;
}

double directTitleScore(std::string_view a, std::string_view b) {
  return directTitleScore(ComparableText(a).forms(), ComparableText(b).forms());
}

double directTitleScore(const ComparableText::Forms& a, const ComparableText::Forms& b) {
  const std::string &ka = a.key, &kb = b.key;
  if (ka.empty() || kb.empty()) return 0;
  if (ka == kb) return 1;
  const double s = editSimilarity(ka, kb);
  // With three characters or fewer in either key, a word run says too little, so the edit score
  // stands alone.
  if (std::min(a.length, b.length) <= 3) return s;
  const std::vector<std::string>&wa = a.words, &wb = b.words;
  if (wa.empty() || wb.empty()) return s;
  const auto& shorter = wb.size() < wa.size() ? wb : wa;
  const auto& longer = wb.size() < wa.size() ? wa : wb;
  // The shorter title needs at least two words and 0.66 of the longer one's count: 2 of 3 passes,
  // 2 of 4 does not.
  if (shorter.size() <= 1 ||
      static_cast<double>(shorter.size()) / static_cast<double>(longer.size()) < 0.66)
    return s;
  // Slides the shorter word list along the longer one. Hello World inside Hello World Again has an
  // edit score of 1 - 5/15, about 0.67, and is raised to 0.9; a higher edit score is kept.
  for (size_t start = 0; start + shorter.size() <= longer.size(); ++start) {
    if (std::equal(shorter.begin(), shorter.end(), longer.begin() + static_cast<long>(start)))
      return std::max(s, 0.9);
  }
  return s;
}

double titleSimilarity(std::string_view a, std::string_view b) {
  return titleSimilarity(ComparableText(a), ComparableText(b));
}

double titleSimilarity(const ComparableText& a, const ComparableText& b) {
  const double d = directTitleScore(a.forms(), b.forms());
  // The other two scores can't exceed 0.96 and 0.94, so the work of transliterating is skipped
  // when they could not win.
  if (d >= 0.98) return d;
  // Transliteration helps only across scripts; when both texts have Cyrillic or neither has, the
  // direct score is final.
  if (a.cyrillic() == b.cyrillic()) return d;
  const ComparableText::Transliterated &ta = a.transliterated(), &tb = b.transliterated();
  const double t = directTitleScore(ta.forms, tb.forms) * 0.96;
  const std::string &fa = ta.fold, &fb = tb.fold;
  // The phonetic score catches spellings that differ by convention: Хор gives khor, which scores
  // 0.72 against hor, while the folds are equal and give 0.94.
  const double f = !fa.empty() && !fb.empty() ? editSimilarity(fa, fb) * 0.94 : 0;
  return std::max({d, t, f});
}

std::string cleanTitle(std::string_view title) {
  std::string t = trimText(title);
  if (t.empty()) return "";
  // A bracketed group goes as a whole when it holds one of these words; other groups, such as
  // (Remix), stay because they name a different version.
  static const TextRegex& tags = re(
      R"([\(\[\{][^\)\]\}]*(official|video|audio|lyric|lyrics|visualizer|hd|4k|hq|mv|clip|клип|премьера|текст|explicit|clean|remaster|remastered|slowed|reverb|sped\s*up|speed\s*up|nightcore|daycore|8d|bass\s*boosted|prod\.?|feat\.?|ft\.?|with\s+)[^\)\]\}]*[\)\]\}])");
  static const TextRegex& feat = re(R"(\s+(?:feat\.?|ft\.?|featuring)\s+.*$)");
  static const TextRegex& tail =
      re(R"(\s+[-–—|]\s*(?:official.*|audio.*|video.*|lyric.*|remaster.*|hq|hd)$)");
  // Each group is replaced by a space so that its neighbours don't run together; the final
  // collapse removes the surplus. The feat and tail patterns then cut through to the end of the
  // text.
  t = tags.replaceAll(t, " ");
  t = feat.replaceAll(t, "");
  t = tail.replaceAll(t, "");
  return collapseSpaces(t);
}

std::string cleanTitleForMatch(std::string_view title) {
  return cleanTitleForMatchOfClean(cleanTitle(title));
}

// Expects the output of cleanTitle, so a caller that already holds a cleaned title can skip that
// pass. Here every bracketed group goes, whatever it says: "Song (Remix) - Live at Wembley" ends
// as "Song".
std::string cleanTitleForMatchOfClean(std::string_view cleaned) {
  static const TextRegex& brackets = re(R"([\(\[\{][^\)\]\}]*[\)\]\}])");
  static const TextRegex& edition = re(
      R"(\s+[-–—]\s*(?:remaster|live|radio\s*edit|bonus\s*track|deluxe|single\s*version|album\s*version|acoustic|instrumental).*$)");
  std::string t = brackets.replaceAll(cleaned, " ");
  t = edition.replaceAll(t, "");
  return collapseSpaces(t);
}

std::string cleanChannelName(std::string_view name) {
  std::string n = trimText(name);
  if (n.empty()) return "";
  static const TextRegex& topic = re(R"(\s*-\s*Topic$)");
  static const TextRegex& vevo = re(R"(VEVO$)");
  static const TextRegex& word = re(R"(\s+(?:Official|Music|Channel|Records)$)");
  // Each pattern is anchored at the end, so one cut can expose the next suffix: "Band Official -
  // Topic" becomes "Band Official" and then "Band". Each is removed at most once.
  n = topic.replaceFirst(n, "");
  n = vevo.replaceFirst(n, "");
  n = word.replaceFirst(n, "");
  return collapseSpaces(n);
}

bool isNoiseChannelName(std::string_view name) {
  const std::string n = trimText(name);
  if (n.empty()) return true;
  const std::string low = lowerText(n);
  // The words count anywhere in the name, and before the test for spaces, so a name of several
  // words can be noise too.
  if (containsAny(low, {"upload", "reupload", "channel", "archive", "records", "label", "lyrics",
                        "audio", "vibes", "edits", "musik", "канал", "архив", "музыка", "релиз"}))
    return true;
  const std::u32string cps = codepoints(n);
  // From here on only names without spaces are judged; a name of several words passes.
  if (std::any_of(cps.begin(), cps.end(), isSpace)) return false;
  const bool hasLetter = std::any_of(cps.begin(), cps.end(), isLetter);
  // A name without letters has no case to judge and goes on to the digit count: 42 passes, 1999
  // does not.
  if (hasLetter && low == n) return true;
  int digits = 0;
  for (char c : n) digits += (c >= '0' && c <= '9') ? 1 : 0;
  return n.find('_') != std::string::npos || digits >= 3;
}

std::vector<std::string> splitArtists(std::string_view text) {
  static const TextRegex& joiners = re(R"(\s+(?:feat\.?|ft\.?|featuring|with|и|x|×)\s+)");
  // Joining words become commas only with white space on both sides, so an x or и inside a name
  // doesn't split it.
  std::string joined = joiners.replaceAll(validText(text), ",");
  joined = trimText(joined);
  std::vector<std::string> out;
  std::string piece;
  auto flush = [&] {
    std::string p = trimText(piece);
    if (!alnumKey(p).empty()) out.push_back(std::move(p));
    piece.clear();
  };
  // Splitting by bytes is sound because these ASCII separators never occur inside a multi-byte
  // UTF-8 character.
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
  // Only b is cleaned as a channel name, so the order of the arguments matters.
  const std::string bc = cleanChannelName(b);
  // The whole names can score a full 1, while a pair of single artists is held to 0.98, so sharing
  // one artist ranks just below being the same line-up.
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
    // Digits are kept as written and Roman numerals up to v are converted, so "Pt. II" and "Part
    // 2" both give part:2.
    std::string n(m->groups[1].value_or(""));
    static const std::unordered_map<std::string, std::string> roman = {
        {"i", "1"}, {"ii", "2"}, {"iii", "3"}, {"iv", "4"}, {"v", "5"}};
    if (auto it = roman.find(n); it != roman.end()) n = it->second;
    tags.push_back("part:" + n);
  }
  // The tags follow the order of these tests, not their order in the title, so titles with the
  // same tags give equal lists.
  if (re(R"(\b(remix|rmx|ремикс)\b)").matches(t)) tags.push_back("remix");
  if (re(R"(\bvip\b)").matches(t)) tags.push_back("vip");
  if (re(R"(\b(acoustic|акустик|unplugged)\b)").matches(t)) tags.push_back("acoustic");
  if (re(R"(\b(live|лайв|концерт)\b)").matches(t)) tags.push_back("live");
  return tags;
}

CatalogSpeedHint detectSpeedVariant(std::string_view text) {
  const std::string t = validText(text);
  static const TextRegex& fast = re(
      R"((sped\s*up|speed\s*up|spedup|speedup|nightcore|fast\s*ver(?:sion)?|pitched\s*up|high\s*pitch|chipmunk|спид\s*ап|спидап|найткор|быстр(?:ая|ой)\s*верс|ускор))");
  static const TextRegex& slow = re(
      R"((slowed|slow\s*down|slow\s*ver(?:sion)?|(?:super|ultra|mega|extra)\s*slow|reverb|daycore|chopped|screwed|pitched\s*down|low\s*pitch|слоу(?:ед|д)?|реверб|медленн(?:ая|ой)\s*верс|замедл))");
  // Fast words are tried first and win when both kinds occur; a numeric factor is read only when
  // no word matched.
  if (fast.matches(t)) return CatalogSpeedHint::spedUp;
  if (slow.matches(t)) return CatalogSpeedHint::slowed;
  auto factor = parseSpeedFactor(t);
  if (!factor) return CatalogSpeedHint::none;
  // The factor is never 1 here, because parseSpeedFactor refuses values closer to 1 than 0.03.
  return *factor > 1 ? CatalogSpeedHint::spedUp : CatalogSpeedHint::slowed;
}

std::optional<double> parseSpeedFactor(std::string_view text) {
  const std::string t = validText(text);
  static const TextRegex& suffix =
      re(R"((?:^|[^\p{L}\p{N}])(\d+[.,]\d{1,2})\s*[xх×](?:$|[^\p{L}\p{N}]))");
  static const TextRegex& prefix =
      re(R"((?:^|[^\p{L}\p{N}])[xх×]\s*(\d+[.,]\d{1,2})(?:$|[^\p{L}\p{N}]))");
  // The whole text is searched for the suffix form before the prefix form, so "x1.5 (1,25x)" gives
  // 1.25 although 1.5 stands first.
  for (const TextRegex* pattern : {&suffix, &prefix}) {
    const TextRegex& r = *pattern;
    // Matches may share their boundary character, so each walk restarts
    // one character after the previous match began.
    size_t from = 0;
    while (auto m = r.find(t, from)) {
      std::string number(m->groups[1].value_or(""));
      std::replace(number.begin(), number.end(), ',', '.');
      char* end = nullptr;
      const double f = std::strtod(number.c_str(), &end);
      // A number outside the limits doesn't end the search; the walk goes on to the next match.
      if (end && *end == '\0' && f >= 0.45 && f <= 2.2 && std::abs(f - 1) >= 0.03) return f;
      // One byte further may fall inside a multi-byte character, so the loop moves on to the start
      // of the next one.
      from = m->begin + 1;
      while (from < t.size() && (static_cast<unsigned char>(t[from]) & 0xC0) == 0x80) ++from;
    }
  }
  return std::nullopt;
}

std::string stripReleaseSuffix(std::string_view title) {
  // The entries must be lower-case ASCII, since the comparison lowers only the title. The leading
  // space is part of each, so a suffix has to stand apart from the name.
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
  // Starts over after each removal, since cutting one suffix can uncover another. Each round
  // shortens the title, so the loop ends.
  for (bool removed = true; removed;) {
    removed = false;
    for (std::string_view suffix : kSuffixes) {
      // The suffix must be strictly shorter than the title, so a removal never takes the whole
      // text.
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
  // Has to come before the word test: wordTokens splits at the hyphen, and the second half alone
  // would read as album.
  if (t.find("мини-альбом") != std::string::npos || t.find("миниальбом") != std::string::npos)
    return "ep";
  // The first word that names a kind decides, and it outranks the track count.
  for (const std::string& w : wordTokens(t)) {
    if (w == "single" || w == "сингл") return "single";
    if (w == "ep" || w == "еп") return "ep";
    if (w == "album" || w == "альбом" || w == "compilation" || w == "сборник") return "album";
  }
  // With no such word the count decides: up to 2 is a single, 3 to 6 an EP, 7 or more an album. A
  // count of 0 also gives single.
  if (trackCount <= 2) return "single";
  if (trackCount <= 6) return "ep";
  return "album";
}

}  // namespace zevo::ui
