/*
 * Offers a searchable grid of flags in a dialog and puts the chosen one into a text field. A
 * shared PickerState ties the parts together: the search text drives the list, and a chip edits
 * the target field and then closes the dialog through the stored handle. The text rule for the
 * insertion is a plain function on strings and byte offsets; the controller overload only wraps
 * it. The flag table is built once and read by both the search and the chips.
 */
#include "ui/account/country_flag_picker.h"

#include <glib.h>

#include <algorithm>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

using i18n::translate;

namespace {

// Each letter becomes the regional indicator at the same distance from A: for "RU", R is 17 and
// gives U+1F1F7, U is 20 and gives U+1F1FA. The code must be upper-case A to Z, and one flag takes
// 8 bytes of UTF-8.
std::string regionalIndicators(const char* code) {
  std::string out;
  for (const char* c = code; *c; ++c) {
    char buf[8];
    const gint n = g_unichar_to_utf8(gunichar(0x1F1E6 + (*c - 'A')), buf);
    out.append(buf, std::size_t(n));
  }
  return out;
}

// Uses GLib's Unicode lower-casing because the names are Cyrillic as well as Latin; a byte-wise
// tolower would not fold them. The returned buffer belongs to the caller, so it is copied and
// freed.
std::string lower(const std::string& s) {
  gchar* l = g_utf8_strdown(s.c_str(), gssize(s.size()));
  std::string out(l);
  g_free(l);
  return out;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  // A blank string ends here, so the substr below has at least one character to keep.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Flags are drawn by the flag font first, as the app theme's fallback
// list has it; the app font then takes the code.
std::string chipFamily() {
  // With fallbacks A and B and the default font D the result is "A, D, B"; with no fallbacks it is
  // D alone.
  const auto& fallback = appFontFallback();
  std::string family = fallback.empty() ? std::string() : fallback.front() + ", ";
  family += kit::kDefaultFontFamily;
  for (std::size_t i = 1; i < fallback.size(); ++i) family += ", " + fallback[i];
  return family;
}

using kit::ViewPtr;

ViewPtr tappableArea(std::function<void()> onTap, ViewPtr child) {
  kit::Gestures g;
  // Opaque makes the whole box answer the tap, including the gaps around the text.
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), std::move(child)));
}

// Lives as long as the dialog's builder holds it, so the query and its focus survive rebuilds. Tap
// callbacks take weak pointers, which keeps them from extending that life. `field` may be null,
// and then a chip just closes the dialog.
struct PickerState {
  std::shared_ptr<kit::TextEditingController> field;
  std::shared_ptr<kit::TextEditingController> query = std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::FocusNode> queryFocus = std::make_shared<kit::FocusNode>();
  DialogHandle dialog;
};

ViewPtr chip(const AccountColors& c, const CountryFlag& f, std::function<void()> onTap) {
  kit::TextStyle style = accountText(14, 600, c.onSurface);
  style.family = chipFamily();
  kit::BoxDecoration d;
  d.color = c.surfaceContainerHigh;
  d.borderRadius = kit::BorderRadius::circular(10);
  d.border = kit::BorderSide{c.outlineVariant.withOpacity(0.6), 1, {}};
  // Any interface language other than "en" gets the Russian name.
  const std::string& name = i18n::uiLanguage().value() == "en" ? f.en : f.ru;
  // Keyed by code so a chip keeps its identity while the search adds and removes its neighbours.
  return kit::keyed(
      kit::Key("flag_" + f.code),
      kit::tooltip(name, tappableArea(std::move(onTap),
                                      kit::decorated(d, kit::padding(kit::EdgeInsets{10, 6, 10, 6},
                                                                     kit::text(f.emoji + " " + f.code,
                                                                               style))))));
}

ViewPtr chips(const AccountColors& c, const std::shared_ptr<PickerState>& s) {
  std::weak_ptr<PickerState> weak = s;
  kit::Children out;
  for (const CountryFlag& f : countryFlagMatches(s->query->text())) {
    // The emoji is copied into the callback: `f` refers into a temporary result that is gone after
    // the loop.
    out.push_back(chip(c, f, [weak, emoji = f.emoji] {
      auto st = weak.lock();
      if (!st) return;
      if (st->field) insertFlagAtSelection(*st->field, emoji);
      closeDialog(st->dialog);
    }));
  }
  return kit::scrollView(kit::wrap(std::move(out), {.spacing = 8, .runSpacing = 8}));
}

ViewPtr pickerBody(kit::BuildContext& ctx, const std::shared_ptr<PickerState>& s) {
  const AccountColors c = accountColorsOf(ctx);
  std::weak_ptr<PickerState> weak = s;
  kit::TextFieldOptions o;
  o.controller = s->query;
  o.focusNode = s->queryFocus;
  o.style = accountText(15, 500, c.onSurface);
  o.hint = translate("Поиск страны…");
  o.hintStyle = accountText(15, 400, c.onSurfaceVariant);
  o.caretColor = c.primary;
  o.selectionColor = c.primary.withOpacity(0.35);
  o.autofocus = true;
  o.prefix = kit::padding(kit::EdgeInsets{0, 0, 8, 0}, shellIcon("search", 20, c.onSurfaceVariant));
  kit::BoxDecoration fieldBox;
  fieldBox.color = c.surfaceContainerHigh.withOpacity(0.72);
  fieldBox.borderRadius = kit::BorderRadius::circular(14);
  fieldBox.border = kit::BorderSide{c.outlineVariant.withOpacity(0.7), 1, {}};
  ViewPtr search = kit::decorated(
      fieldBox, kit::sizedBox(std::nullopt, 46,
                              kit::padding(kit::EdgeInsets{12, 0, 12, 0},
                                           kit::align(kit::Alignment::centerLeft(),
                                                      kit::textField(std::move(o))))));
  // The query is listened to here alone, so typing rebuilds the chips and leaves the search field,
  // with its caret and focus, untouched.
  ViewPtr list = kit::listenableBuilder(
      *s->query, [s](kit::BuildContext& inner) { return chips(accountColorsOf(inner), s); });
  // The height is capped at 360 px; the flexible list takes what the search field and the gap
  // leave and scrolls within it.
  ViewPtr content = kit::constrained(
      {0, 420, 0, 360},
      kit::column({search, kit::sizedBox(std::nullopt, 12), kit::flexible(list)},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                   .mainAxisSize = kit::MainAxisSize::min}));
  return accountDialogFrame(
      ctx,
      kit::column(
          {kit::text(translate("Выбрать флаг страны"), accountText(18, 800, c.onSurface)),
           kit::sizedBox(std::nullopt, 14), content, kit::sizedBox(std::nullopt, 14),
           kit::row({kit::spacer(),
                     accountButton(c, {.kind = AccountButtonKind::text,
                                       .label = translate("Отмена"),
                                       .height = 40,
                                       .onTap =
                                           [weak] {
                                             if (auto st = weak.lock()) closeDialog(st->dialog);
                                           }})})},
          {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
           .mainAxisSize = kit::MainAxisSize::min}),
      464);
}

}  // namespace

// Built on first use; the language makes that initialisation thread-safe. The list is not changed
// afterwards, so the reference stays valid for later callers.
const std::vector<CountryFlag>& countryFlags() {
  static const std::vector<CountryFlag> list = [] {
    struct Row {
      const char *code, *ru, *en;
    };
    static const Row rows[] = {
        {"RU", "Россия", "Russia"},        {"JP", "Япония", "Japan"},
        {"CN", "Китай", "China"},          {"KZ", "Казахстан", "Kazakhstan"},
        {"BY", "Беларусь", "Belarus"},     {"UA", "Украина", "Ukraine"},
        {"US", "США", "USA"},              {"KR", "Южная Корея", "South Korea"},
        {"DE", "Германия", "Germany"},     {"GB", "Великобритания", "UK"},
        {"FR", "Франция", "France"},       {"IT", "Италия", "Italy"},
        {"ES", "Испания", "Spain"},        {"TR", "Турция", "Turkey"},
        {"PL", "Польша", "Poland"},        {"AM", "Армения", "Armenia"},
        {"GE", "Грузия", "Georgia"},       {"AZ", "Азербайджан", "Azerbaijan"},
        {"UZ", "Узбекистан", "Uzbekistan"}, {"KG", "Кыргызстан", "Kyrgyzstan"},
        {"MD", "Молдова", "Moldova"},      {"LV", "Латвия", "Latvia"},
        {"LT", "Литва", "Lithuania"},      {"EE", "Эстония", "Estonia"},
        {"FI", "Финляндия", "Finland"},    {"SE", "Швеция", "Sweden"},
        {"NO", "Норвегия", "Norway"},      {"NL", "Нидерланды", "Netherlands"},
        {"CH", "Швейцария", "Switzerland"}, {"AT", "Австрия", "Austria"},
        {"CZ", "Чехия", "Czechia"},        {"RS", "Сербия", "Serbia"},
        {"PT", "Португалия", "Portugal"},  {"GR", "Греция", "Greece"},
        {"IL", "Израиль", "Israel"},       {"AE", "ОАЭ", "UAE"},
        {"TH", "Таиланд", "Thailand"},     {"VN", "Вьетнам", "Vietnam"},
        {"IN", "Индия", "India"},          {"ID", "Индонезия", "Indonesia"},
        {"CA", "Канада", "Canada"},        {"BR", "Бразилия", "Brazil"},
        {"AR", "Аргентина", "Argentina"},  {"MX", "Мексика", "Mexico"},
        {"AU", "Австралия", "Australia"},  {"TW", "Тайвань", "Taiwan"},
    };
    std::vector<CountryFlag> out;
    for (const Row& r : rows) out.push_back({regionalIndicators(r.code), r.ru, r.en, r.code});
    return out;
  }();
  return list;
}

// Compares lower-cased text as bytes, which suits UTF-8 since a valid character cannot match in
// the middle of another. "us" finds Russia and Belarus ahead of USA, because the table order is
// kept and matches are not ranked. The result is a copy the caller owns.
std::vector<CountryFlag> countryFlagMatches(const std::string& query) {
  const std::string q = lower(trimmed(query));
  if (q.empty()) return countryFlags();
  std::vector<CountryFlag> out;
  for (const CountryFlag& f : countryFlags()) {
    if (lower(f.ru).find(q) != std::string::npos || lower(f.en).find(q) != std::string::npos ||
        lower(f.code).find(q) != std::string::npos || f.emoji.find(q) != std::string::npos)
      out.push_back(f);
  }
  return out;
}

// For "abcd" with the range 1 to 3 and an 8-byte flag the result is "a", the flag and "d", with
// the caret at 1 + 8 = 9.
FlagInsertion insertFlagAtSelection(const std::string& text, long long start, long long end,
                                    const std::string& emoji) {
  const auto size = static_cast<long long>(text.size());
  // Tested first, so the substr calls below get a start that lies inside the text.
  if (start < 0 || end < 0 || start > size) return {text + emoji, size + static_cast<long long>(emoji.size())};
  // A bad end collapses the range to a plain insertion at `start`, so no text is lost.
  if (end < start || end > size) end = start;
  std::string out = text.substr(0, std::size_t(start)) + emoji + text.substr(std::size_t(end));
  return {std::move(out), start + static_cast<long long>(emoji.size())};
}

void insertFlagAtSelection(kit::TextEditingController& field, const std::string& emoji) {
  const kit::TextSelection sel = field.selection();
  FlagInsertion r = insertFlagAtSelection(field.text(), static_cast<long long>(sel.start()),
                                          static_cast<long long>(sel.end()), emoji);
  // setText drops the composing text and leaves the caret at the end.
  field.setText(std::move(r.text));
  // Both ends are equal: a bare caret after the flag, so further typing goes behind it.
  field.setSelection({std::size_t(r.caret), std::size_t(r.caret)});
}

kit::ViewPtr textFieldSuffixButton(std::shared_ptr<kit::TextEditingController> field) {
  return kit::builder([field](kit::BuildContext& ctx) -> ViewPtr {
    const AccountColors c = accountColorsOf(ctx);
    return kit::tooltip(
        translate("Добавить флаг страны"),
        tappableArea([field, &ctx] { showCountryFlagPicker(ctx, field); },
                     kit::sizedBox(36, 36, kit::center(shellIcon("flag", 20, c.onSurfaceVariant)))));
  });
}

void showCountryFlagPicker(kit::BuildContext& ctx,
                           std::shared_ptr<kit::TextEditingController> field) {
  auto s = std::make_shared<PickerState>();
  s->field = std::move(field);
  kit::DialogOptions options;
  options.maxWidth = 464;
  // The handle is stored after the builder has been handed over. The callbacks read `dialog` when
  // tapped, not when built, so they find the stored one.
  s->dialog = showAccountDialog(
      ctx, [s](kit::BuildContext& inner) -> ViewPtr { return pickerBody(inner, s); }, options);
}

}  // namespace zevo::ui
