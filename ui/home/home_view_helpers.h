#pragma once
// Small view pieces the home views share: a text style, a tappable area
// with the click cursor and a rounded box.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/painting/decoration.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct HomePalette;

kit::TextStyle homeText(double size, int weight, kit::Color color);
// Taps (and secondary taps) on the whole box; the click cursor over it; a
// key when given.
kit::ViewPtr homeTap(std::function<void()> onTap, kit::ViewPtr child, const char* key = nullptr,
                     std::function<void()> onSecondary = {});
kit::BoxDecoration homeBox(std::optional<kit::Color> fill, double radius,
                           std::optional<kit::BorderSide> border = std::nullopt);
// A mix with no tracks: its icon, "В подборке пока нет треков" and a
// "Повторить" pill (tapped: `onRetry`; `retryKey` names the pill).
kit::ViewPtr mixEmptyState(const HomePalette& p, const std::string& icon,
                           std::function<void()> onRetry, const char* retryKey);

}  // namespace zevo::ui
