#pragma once
// Small views the statistics pages share: their text style, the tonal pill
// button, the centred empty state and the no-match line.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/shell/frame/shell_colors.h"

namespace zevo::ui {

kit::TextStyle statsStyle(double size, int weight, kit::Color color, bool tabular = false);
// An icon and a label on the primary colour at 16 % (hover: 24 %).
kit::ViewPtr statsPillButton(const ShellColors& c, const std::string& icon,
                             const std::string& label, std::function<void()> onTap, kit::Color fg,
                             kit::Color fill);
// An icon over one or two lines of text, centred.
kit::ViewPtr statsEmptyState(const ShellColors& c, const std::string& icon,
                             const std::string& title, const std::string& line = "");
// A rounded bar `height` high filled to `fraction` (0..1) in `fill` over
// `track`.
kit::ViewPtr statsBar(double fraction, kit::Color fill, kit::Color track, double height);
// The artist's picture through the process's avatars; none without them
// or when unknown.
kit::Task<std::optional<std::string>> artistPicture(std::string name);
// "Ничего не найдено по запросу «query»" (not translated: the same in both
// languages), the query trimmed with its case kept.
std::string noMatchText(const std::string& trimmedQuery);

}  // namespace zevo::ui
