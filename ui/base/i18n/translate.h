#pragma once
// UI texts are written in Russian and passed through translate() when shown;
// counted phrases go through plural(). The language is a process-wide
// two-valued preference: "ru" shows the text as written, anything else
// ("en" in practice) looks it up in the built-in table. Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/listenable.h"

namespace zevo::ui::i18n {

// "ru" until the stored preference is loaded.
kit::ValueNotifier<std::string>& uiLanguage();

// "en" for exactly "en", else "ru" (what the language preference stores).
std::string normalizeUiLanguage(std::string_view stored);

// The text to show: `russian` itself under "ru" or when the table has no
// such key (exact, whole-string match), else its English value. Placeholders
// such as "{n}" survive; callers fill them after translating.
std::string translate(std::string_view russian);

// The English value for an exact key, whatever the current language.
std::optional<std::string_view> englishFor(std::string_view russian);

// One of five caller-given forms: Russian one/few/many by the Russian rules
// (on the Euclidean remainders of n mod 10 and mod 100), or under any other
// language English one for exactly 1 and other for everything else.
std::string_view plural(std::int64_t n, std::string_view one, std::string_view few,
                        std::string_view many, std::string_view englishOne,
                        std::string_view englishOther);

// Replaces every "{name}" in `text` by `value` (plain text replacement).
std::string fillPlaceholder(std::string text, std::string_view name, std::string_view value);

// English for "en", Russian otherwise.
std::string_view pickByLanguage(std::string_view russian, std::string_view english);

// The digit group separator of number formatting: U+2009 THIN SPACE.
std::string_view digitGroupSeparator();

}  // namespace zevo::ui::i18n
