#include "ui/app/main_shell.h"

#include <string>

#include "toolkit/ui/gestures.h"
#include "toolkit/ui/media.h"
#include "toolkit/ui/views.h"
#include "ui/app/i18n/translate.h"
#include "ui/app/shell_colors.h"
#include "ui/app/shell_columns.h"

namespace zevo::ui {
namespace {

using kit::Color;
using kit::ViewPtr;

Color ui(std::uint32_t argb) { return Color::fromARGB(argb); }

const ShellColors& colorsOf(kit::BuildContext& ctx) {
  static const ShellColors fallback;
  const ShellColors* c = kit::watch<ShellColors>(ctx);
  return c ? *c : fallback;
}

class MainShellState : public kit::State<MainShell> {
 public:
  void initState() override {
    navState_ = std::make_unique<DesktopNavState>(*view().settings);
    navSub_ = navState_->listen([this] { setState(); });
  }
  void dispose() override {
    navSub_.cancel();
    navState_.reset();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = colorsOf(ctx);
    const double width = kit::mediaOf(ctx).size.width;
    const bool compact = width < kCompactShellWidth;
    const bool navVisible = !navState_->navHidden;
    const ShellColumns cols = computeShellColumns(compact, navVisible, false, navState_->navWidth,
                                                  navState_->sideWidth, width);
    kit::Children columns;
    if (navVisible) {
      columns.push_back(kit::sizedBox(cols.nav + kResizerStrip, std::nullopt, sidebar(c, compact)));
    }
    columns.push_back(kit::expanded(page(c)));
    return kit::padding(kit::EdgeInsets::only(0, kTitleStripHeight, 0, 0),
                        kit::row(std::move(columns),
                                 {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  }

 private:
  ViewPtr sidebar(const ShellColors& c, bool compact) {
    kit::Children rows;
    for (const auto& s : sidebarSections()) rows.push_back(sidebarRow(c, s, compact));
    kit::BoxDecoration panel;
    panel.color = ui(c.surfaceContainerLow);
    panel.borderRadius = kit::BorderRadius::circular(16);
    // The 8 px beside the column hold its resizer strip or, compact, a gap.
    return kit::padding(
        kit::EdgeInsets::only(8, 0, kResizerStrip, 8),
        kit::decorated(panel, kit::padding(8, kit::column(std::move(rows),
                                                          {.direction = kit::Axis::vertical,
                                                           .crossAxisAlignment =
                                                               kit::CrossAxisAlignment::stretch}))));
  }

  ViewPtr sidebarRow(const ShellColors& c, const SidebarSection& s, bool compact) {
    const bool selected = navState_->tab == s.tab;
    kit::BoxDecoration d;
    if (selected) d.color = ui(c.primary);
    d.borderRadius = kit::BorderRadius::circular(12);
    kit::TextStyle style;
    style.size = 14;
    style.weight = selected ? 600 : 500;
    style.color = ui(selected ? c.onPrimary : c.onSurfaceVariant);
    // The compact column has room for icons only.
    ViewPtr label = compact ? nullptr
                            : kit::align(kit::Alignment::centerLeft(),
                                         kit::text(i18n::translate(s.label), style,
                                                   {.maxLines = 1, .softWrap = false}));
    const DesktopNavTab tab = s.tab;
    kit::Gestures g;
    g.behavior = kit::HitBehavior::opaque;  // the whole row, not just its text
    g.onTap = [this, tab] {
      if (mounted() && navState_) navState_->select(tab);
    };
    return kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(
            std::move(g),
            kit::sizedBox(std::nullopt, kSidebarRowHeight,
                          kit::decorated(d, kit::padding(kit::EdgeInsets::symmetric(12, 0), label)))));
  }

  ViewPtr page(const ShellColors& c) {
    kit::TextStyle title;
    title.size = 28;
    title.weight = 700;
    title.color = ui(c.onSurface);
    return kit::padding(
        kit::EdgeInsets::only(24, 8, 24, 0),
        kit::align(kit::Alignment::topLeft(),
                   kit::text(i18n::translate(tabTitle(navState_->tab)), title, {.maxLines = 1})));
  }

  std::unique_ptr<DesktopNavState> navState_;
  kit::Subscription navSub_;
};

}  // namespace

const std::vector<SidebarSection>& sidebarSections() {
  static const std::vector<SidebarSection> sections{
      {DesktopNavTab::home, "Главная"},     {DesktopNavTab::search, "Поиск"},
      {DesktopNavTab::library, "Медиатека"}, {DesktopNavTab::profile, "Профиль"},
      {DesktopNavTab::settings, "Настройки"}, {DesktopNavTab::week, "Моя неделя"},
      {DesktopNavTab::history, "История"},
  };
  return sections;
}

std::string_view tabTitle(DesktopNavTab tab) {
  for (const auto& s : sidebarSections()) {
    if (s.tab == tab) return s.label;
  }
  return "";
}

std::unique_ptr<kit::StateBase> MainShell::createState() const {
  return std::make_unique<MainShellState>();
}

}  // namespace zevo::ui
