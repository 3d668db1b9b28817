#pragma once
// The built-in Russian → English table behind translate(). Immutable.
#include <span>
#include <string_view>

namespace zevo::ui::i18n {

struct TranslationEntry {
  std::string_view russian;
  std::string_view english;
};

// Every entry, in table order; keys are unique.
std::span<const TranslationEntry> translationEntries();

}  // namespace zevo::ui::i18n
