#include "ui/account/country_flag_picker.h"

#include <algorithm>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/app/i18n/translate.h"
#include "ui/catalogue/matching/text_match.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

// The regional indicator pair of a two-letter code (U+1F1E6 is "A").
std::string flagEmoji(std::string_view code) {
  std::string out;
  for (char ch : code) {
    const unsigned cp = 0x1F1E6u + static_cast<unsigned>(ch - 'A');
    out += static_cast<char>(0xF0);
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// The chips' font: the flag font first, so that the pairs draw as flags.
std::string chipFamily() {
  std::string family;
  for (const std::string& f : appFontFallback()) {
    if (!family.empty()) family += ',';
    family += f;
    if (f == appFontFallback().front()) family += std::string(",") + std::string(kAppFontFamily);
  }
  return family;
}

ViewPtr flagChip(const AccountColors& c, const CountryFlag& flag, bool english,
                 std::function<void()> onTap) {
  kit::TextStyle style = accountText(14, 600, c.onSurface);
  style.family = chipFamily();
  kit::BoxDecoration d;
  d.color = c.surfaceContainerHigh;
  d.borderRadius = kit::BorderRadius::circular(10);
  d.border = kit::BorderSide{c.outlineVariant.withOpacity(0.6), 1.0, {}};
  kit::Gestures tap;
  tap.behavior = kit::HitBehavior::opaque;
  tap.onTap = std::move(onTap);
  return kit::tooltip(
      english ? flag.nameEn : flag.nameRu,
      kit::mouseRegion(
          {.cursor = "pointer"},
          kit::gestureDetector(
              std::move(tap),
              kit::decorated(d, kit::padding(kit::EdgeInsets{10, 6, 10, 6},
                                             kit::text(flag.emoji + " " + flag.code, style))))));
}

}  // namespace

const std::vector<CountryFlag>& countryFlags() {
  static const std::vector<CountryFlag> list = [] {
    struct Row {
      const char *code, *ru, *en;
    };
    static constexpr Row rows[] = {
        {"RU", "Россия", "Russia"},
        {"JP", "Япония", "Japan"},
        {"CN", "Китай", "China"},
        {"KZ", "Казахстан", "Kazakhstan"},
        {"BY", "Беларусь", "Belarus"},
        {"UA", "Украина", "Ukraine"},
        {"US", "США", "USA"},
        {"KR", "Южная Корея", "South Korea"},
        {"DE", "Германия", "Germany"},
        {"GB", "Великобритания", "UK"},
        {"FR", "Франция", "France"},
        {"IT", "Италия", "Italy"},
        {"ES", "Испания", "Spain"},
        {"TR", "Турция", "Turkey"},
        {"PL", "Польша", "Poland"},
        {"AM", "Армения", "Armenia"},
        {"GE", "Грузия", "Georgia"},
        {"AZ", "Азербайджан", "Azerbaijan"},
        {"UZ", "Узбекистан", "Uzbekistan"},
        {"KG", "Кыргызстан", "Kyrgyzstan"},
        {"MD", "Молдова", "Moldova"},
        {"LV", "Латвия", "Latvia"},
        {"LT", "Литва", "Lithuania"},
        {"EE", "Эстония", "Estonia"},
        {"FI", "Финляндия", "Finland"},
        {"SE", "Швеция", "Sweden"},
        {"NO", "Норвегия", "Norway"},
        {"NL", "Нидерланды", "Netherlands"},
        {"CH", "Швейцария", "Switzerland"},
        {"AT", "Австрия", "Austria"},
        {"CZ", "Чехия", "Czechia"},
        {"RS", "Сербия", "Serbia"},
        {"PT", "Португалия", "Portugal"},
        {"GR", "Греция", "Greece"},
        {"IL", "Израиль", "Israel"},
        {"AE", "ОАЭ", "UAE"},
        {"TH", "Таиланд", "Thailand"},
        {"VN", "Вьетнам", "Vietnam"},
        {"IN", "Индия", "India"},
        {"ID", "Индонезия", "Indonesia"},
        {"CA", "Канада", "Canada"},
        {"BR", "Бразилия", "Brazil"},
        {"AR", "Аргентина", "Argentina"},
        {"MX", "Мексика", "Mexico"},
        {"AU", "Австралия", "Australia"},
        {"TW", "Тайвань", "Taiwan"},
    };
    std::vector<CountryFlag> out;
    for (const Row& r : rows) out.push_back({flagEmoji(r.code), r.ru, r.en, r.code});
    return out;
  }();
  return list;
}

std::vector<const CountryFlag*> countryFlagMatches(std::string_view query) {
  const std::string q = lowerText(trimText(query));
  std::vector<const CountryFlag*> out;
  for (const CountryFlag& f : countryFlags()) {
    if (q.empty() || lowerText(f.nameRu).find(q) != std::string::npos ||
        lowerText(f.nameEn).find(q) != std::string::npos ||
        lowerText(f.code).find(q) != std::string::npos || f.emoji.find(q) != std::string::npos)
      out.push_back(&f);
  }
  return out;
}

FlagInsertion insertFlagAtSelection(std::string_view text, long long start, long long end,
                                    std::string_view emoji) {
  FlagInsertion out;
  const auto size = static_cast<long long>(text.size());
  if (start < 0 || end < 0 || start > size) {
    out.text = std::string(text) + std::string(emoji);
    out.caret = out.text.size();
    return out;
  }
  if (end < start || end > size) end = start;
  out.text = std::string(text.substr(0, static_cast<std::size_t>(start)));
  out.text += emoji;
  out.caret = out.text.size();
  out.text += text.substr(static_cast<std::size_t>(end));
  return out;
}

void insertFlagInto(kit::TextEditingController& field, std::string_view emoji) {
  const kit::TextSelection sel = field.selection();
  FlagInsertion next = insertFlagAtSelection(field.text(), static_cast<long long>(sel.start()),
                                             static_cast<long long>(sel.end()), emoji);
  field.setComposing({});
  field.setText(std::move(next.text));
  field.setSelection({next.caret, next.caret});
}

void showCountryFlagPicker(kit::BuildContext& ctx,
                           std::shared_ptr<kit::TextEditingController> field) {
  auto search = std::make_shared<kit::TextEditingController>();
  auto focus = std::make_shared<kit::FocusNode>();
  auto cell = std::make_shared<DialogHandle>();
  kit::DialogOptions options;
  options.maxWidth = 464;
  *cell = showAccountDialog(
      ctx,
      [search, focus, cell, field](kit::BuildContext& inner) -> ViewPtr {
        const AccountColors c = accountColorsOf(inner);
        AccountFieldOptions f;
        f.controller = search;
        f.focus = focus;
        f.label = i18n::translate("Поиск страны…");
        f.autofocus = true;
        f.suffix = kit::sizedBox(36, 36, kit::center(shellIcon("search", 20, c.onSurfaceVariant)));
        ViewPtr chips =
            kit::listenableBuilder(*search, [search, cell, field](kit::BuildContext& b) {
              const AccountColors cc = accountColorsOf(b);
              const bool english = i18n::uiLanguage().value() == "en";
              kit::Children children;
              for (const CountryFlag* flag : countryFlagMatches(search->text())) {
                std::string emoji = flag->emoji;
                children.push_back(flagChip(cc, *flag, english, [cell, field, emoji] {
                  if (field) insertFlagInto(*field, emoji);
                  closeDialog(*cell);
                }));
              }
              return kit::wrap(std::move(children), {.spacing = 8, .runSpacing = 8});
            });
        ViewPtr body = kit::column(
            {kit::text(i18n::translate("Выбрать флаг страны"), accountText(18, 800, c.onSurface)),
             kit::sizedBox(std::nullopt, 14), accountField(c, f), kit::sizedBox(std::nullopt, 12),
             kit::constrained({0, 420, 0, 360 - 52 - 26},
                              kit::scrollView(kit::align(kit::Alignment::topLeft(), chips))),
             kit::sizedBox(std::nullopt, 12),
             kit::row(
                 {kit::spacer(), accountButton(c, {.kind = AccountButtonKind::text,
                                                   .label = i18n::translate("Отмена"),
                                                   .height = 40,
                                                   .onTap = [cell] { closeDialog(*cell); }})})},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
             .mainAxisSize = kit::MainAxisSize::min});
        return accountDialogFrame(inner, kit::constrained({0, 420, 0, kit::kInfinity}, body), 464);
      },
      options);
}

ViewPtr textFieldSuffixButton(std::shared_ptr<kit::TextEditingController> field, kit::Color color) {
  return kit::builder([field, color](kit::BuildContext& ctx) -> ViewPtr {
    kit::Gestures tap;
    tap.behavior = kit::HitBehavior::opaque;
    kit::BuildContext* at = &ctx;
    tap.onTap = [at, field] {
      if (at->mounted()) showCountryFlagPicker(*at, field);
    };
    return kit::tooltip(
        i18n::translate("Добавить флаг страны"),
        kit::mouseRegion(
            {.cursor = "pointer"},
            kit::gestureDetector(
                std::move(tap), kit::sizedBox(36, 36, kit::center(shellIcon("flag", 20, color))))));
  });
}

}  // namespace zevo::ui
