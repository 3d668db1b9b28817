#pragma once
// The main window's content once past sign-in: the sidebar with the main
// sections and the centre column showing the current section's page frame.
// It owns the desktop navigation state. Main thread only.

#include <memory>
#include <string_view>
#include <vector>

#include "toolkit/ui/view.h"
#include "ui/app/desktop_nav_state.h"
#include "ui/app/window_frame.h"

namespace zevo::ui {

class SettingsStore;

// One row of the sidebar: its tab and its Russian label (shown through
// translate).
struct SidebarSection {
  DesktopNavTab tab;
  std::string_view label;
};
// The sections in sidebar order.
const std::vector<SidebarSection>& sidebarSections();
// The Russian title of a tab's page ("" for tabs without a sidebar row).
std::string_view tabTitle(DesktopNavTab tab);

inline constexpr double kSidebarRowHeight = 40;

class MainShell : public kit::StatefulView {
 public:
  // The navigation preferences are read and written through `settings`,
  // which must outlive the shell.
  explicit MainShell(SettingsStore& store) : settings(&store) {}
  SettingsStore* settings;
  std::unique_ptr<kit::StateBase> createState() const override;
};

}  // namespace zevo::ui
