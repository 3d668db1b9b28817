#pragma once
// The country-flag button at the end of the username and handle fields and
// the "Выбрать флаг страны" picker it opens: the fixed list of flags, the
// search over their names and codes, and the insertion of the chosen flag
// at the field's selection. Main thread only (the views); the rules are pure.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct CountryFlag {
  std::string emoji;  // the two regional indicator symbols of the code
  std::string nameRu, nameEn;
  std::string code;  // ISO 3166-1 alpha-2
};

// The 46 flags, in the picker's order.
const std::vector<CountryFlag>& countryFlags();

// The flags the search text shows, in list order: all for a blank text,
// else those whose Russian name, English name, code or emoji contains the
// trimmed, lower-cased text.
std::vector<const CountryFlag*> countryFlagMatches(std::string_view query);

// The text and caret after putting `emoji` at a selection given as byte
// offsets: a negative start or end, or a start past the text, appends it;
// otherwise it replaces start..end (an end before the start or past the
// text replaces nothing).
struct FlagInsertion {
  std::string text;
  std::size_t caret = 0;  // byte offset right after the emoji
};
FlagInsertion insertFlagAtSelection(std::string_view text, long long start, long long end,
                                    std::string_view emoji);
// The same on a field's controller: its text, then a caret after the flag.
void insertFlagInto(kit::TextEditingController& field, std::string_view emoji);

// The modal picker over `ctx`; a chosen flag goes into `field`.
void showCountryFlagPicker(kit::BuildContext& ctx,
                           std::shared_ptr<kit::TextEditingController> field);

// The flag icon button (tooltip "Добавить флаг страны") that opens the
// picker for `field`; for AccountFieldOptions::suffix and the profile
// dialogs' username fields.
kit::ViewPtr textFieldSuffixButton(std::shared_ptr<kit::TextEditingController> field,
                                   kit::Color color);

}  // namespace zevo::ui
