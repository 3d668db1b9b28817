#pragma once
// The text rules every match across sources rests on: comparison keys and
// words, Cyrillic transliteration, edit-distance and title similarity,
// title and channel-name cleaning, artist splitting, version and speed tags,
// release suffixes and kinds. Pure functions: no state beyond patterns
// compiled once, no failure. Texts are UTF-8; invalid bytes are repaired
// first. Scores lie in 0..1, 1 meaning the same.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::ui {

enum class CatalogSpeedHint { none, slowed, spedUp };

// "ё" → "е", "Ё" → "Е".
std::string foldYo(std::string_view text);
// Full Unicode lower case.
std::string lowerText(std::string_view text);
// Trimmed of Unicode white space at both ends.
std::string trimText(std::string_view text);
// Every run of white space one space, trimmed.
std::string collapseSpaces(std::string_view text);

// foldYo, lower case, every run of non-letters/non-digits removed.
std::string alnumKey(std::string_view text);
// foldYo, lower case, split at runs of non-letters/non-digits.
std::vector<std::string> wordTokens(std::string_view text);
bool hasCyrillic(std::string_view text);
std::string transliterate(std::string_view text);
std::string phoneticFold(std::string_view text);
// phoneticFold of a text whose alnumKey is `key`.
std::string phoneticFoldOfKey(std::string key);

// A text's comparison forms, made once when it is compared with many
// others: its key and words, whether it has Cyrillic, and (on first need)
// the same of its transliteration. The scores over these forms are the
// scores over the texts. Not shared between threads while in use.
class ComparableText {
 public:
  struct Forms {
    std::string key;                 // alnumKey
    size_t length = 0;               // of the key, in characters
    std::vector<std::string> words;  // wordTokens
  };
  struct Transliterated {
    Forms forms;       // of transliterate(text)
    std::string fold;  // phoneticFold(transliterate(text))
  };
  explicit ComparableText(std::string_view text);
  const std::string& text() const { return text_; }
  const Forms& forms() const { return direct_; }
  bool cyrillic() const { return cyrillic_; }
  const Transliterated& transliterated() const;

 private:
  std::string text_;
  Forms direct_;
  bool cyrillic_ = false;
  mutable std::optional<Transliterated> transliterated_;
};

double levenshteinSimilarity(std::string_view a, std::string_view b);
double directTitleScore(std::string_view a, std::string_view b);
double directTitleScore(const ComparableText::Forms& a, const ComparableText::Forms& b);
// The score of every title and artist comparison: the direct score, and
// with exactly one side Cyrillic, the transliterated (× 0.96) and folded
// (× 0.94) scores.
double titleSimilarity(std::string_view a, std::string_view b);
double titleSimilarity(const ComparableText& a, const ComparableText& b);

std::string cleanTitle(std::string_view title);
std::string cleanTitleForMatch(std::string_view title);
// cleanTitleForMatch of a title that cleanTitle gave.
std::string cleanTitleForMatchOfClean(std::string_view cleaned);
std::string cleanChannelName(std::string_view name);
bool isNoiseChannelName(std::string_view name);
std::vector<std::string> splitArtists(std::string_view text);
double artistSimilarity(std::string_view a, std::string_view b);

// "part:N", "remix", "vip", "acoustic", "live", in that order.
std::vector<std::string> versionTags(std::string_view title);
CatalogSpeedHint detectSpeedVariant(std::string_view text);
std::optional<double> parseSpeedFactor(std::string_view text);

std::string stripReleaseSuffix(std::string_view title);
// "album", "ep" or "single".
std::string albumKindOf(std::string_view text, int trackCount);

}  // namespace zevo::ui
