/*
 * Gives interface texts in Russian or English. The Russian text is itself the key: translate()
 * returns it unchanged under "ru", otherwise looks it up and falls back to it when there is no
 * entry. The language is read from uiLanguage() at the time of the call, so a text fetched earlier
 * stays in the old language.
 */
#include "ui/base/i18n/translate.h"

#include <unordered_map>

#include "ui/base/i18n/translation_table.h"

namespace zevo::ui::i18n {

namespace {

const std::unordered_map<std::string_view, std::string_view>& table() {
  // Built on first use and never freed. It holds views, so the table's texts must stay alive.
  static const auto* map = [] {
    auto* m = new std::unordered_map<std::string_view, std::string_view>();
    auto entries = translationEntries();
    m->reserve(entries.size());
    for (const auto& e : entries) m->emplace(e.russian, e.english);
    return m;
  }();
  return *map;
}

}  // namespace

kit::ValueNotifier<std::string>& uiLanguage() {
  static auto* language = new kit::ValueNotifier<std::string>("ru");
  return *language;
}

std::string normalizeUiLanguage(std::string_view stored) {
  return stored == "en" ? "en" : "ru";
}

std::optional<std::string_view> englishFor(std::string_view russian) {
  const auto& t = table();
  auto it = t.find(russian);
  if (it == t.end()) return std::nullopt;
  return it->second;
}

std::string translate(std::string_view russian) {
  if (uiLanguage().value() == "ru") return std::string(russian);
  if (auto english = englishFor(russian)) return std::string(*english);
  return std::string(russian);
}

std::string_view plural(std::int64_t n, std::string_view one, std::string_view few,
                        std::string_view many, std::string_view englishOne,
                        std::string_view englishOther) {
  if (uiLanguage().value() != "ru") return n == 1 ? englishOne : englishOther;
  // In C++ -1 % 10 is -1; adding the modulus and reducing again gives 9.
  auto euclid = [](std::int64_t a, std::int64_t m) { return ((a % m) + m) % m; };
  const std::int64_t d = euclid(n, 10);
  const std::int64_t h = euclid(n, 100);
  if (d == 1 && h != 11) return one;
  // 12 ends in 2 but falls in the teens, so it takes many; 22 goes on to few.
  if (d < 2 || d > 4 || (h >= 10 && h <= 19)) return many;
  return few;
}

std::string fillPlaceholder(std::string text, std::string_view name, std::string_view value) {
  const std::string token = "{" + std::string(name) + "}";
  for (std::size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
  return text;
}

std::string_view pickByLanguage(std::string_view russian, std::string_view english) {
  return uiLanguage().value() == "en" ? english : russian;
}

std::string_view digitGroupSeparator() {
  return "\u2009";
}

}  // namespace zevo::ui::i18n
