#pragma once
// Country flags for the username and handle fields: the fixed list of 46
// flags with their names, the search over it, the insertion of a flag at a
// field's selection, the flag button at a field's end and the picker
// dialog it opens. Main thread only (the list and the two text rules: any
// thread).

#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct CountryFlag {
  std::string emoji;  // the code's two regional indicator symbols
  std::string ru, en;
  std::string code;  // ISO 3166-1 alpha-2
};

// The 46 flags in the picker's order.
const std::vector<CountryFlag>& countryFlags();

// The query trimmed and lower-cased; empty: every flag. Otherwise the flags
// whose Russian name, English name, code or emoji contains it, in list order.
std::vector<CountryFlag> countryFlagMatches(const std::string& query);

// The field text after the emoji replaces [start, end): a negative bound or
// a start past the text appends it; an end before the start or past the
// text replaces nothing. Offsets are bytes; `caret` is right after the emoji.
struct FlagInsertion {
  std::string text;
  long long caret = 0;
};
FlagInsertion insertFlagAtSelection(const std::string& text, long long start, long long end,
                                    const std::string& emoji);
// The same on a field's controller; the composing text is dropped.
void insertFlagAtSelection(kit::TextEditingController& field, const std::string& emoji);

// The flag button at a field's end ("Добавить флаг страны"): opens the
// picker, whose chosen flag goes into `field`.
kit::ViewPtr textFieldSuffixButton(std::shared_ptr<kit::TextEditingController> field);

// The picker dialog over `ctx`: "Выбрать флаг страны", the search field and
// the matching flags as chips; a chip inserts its flag into `field` and
// closes the picker, "Отмена" closes it untouched.
void showCountryFlagPicker(kit::BuildContext& ctx,
                           std::shared_ptr<kit::TextEditingController> field);

}  // namespace zevo::ui
