// What a page switch builds again: the sidebar's rows whose selection
// changed, not the others nor the window frame's own pieces; and whom a
// kept row calls.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/frame/shell_sidebar.h"
#include "ui/shell/frame/shell_top_bar.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {
namespace {

core::Playlist named(std::string id, std::string name) {
  core::Playlist p;
  p.id = std::move(id);
  p.name = std::move(name);
  return p;
}

// A tab switch builds again only the entries whose selection changed (and
// the highlight); every other row keeps its view, so the build passes over
// it. A kept row still acts on the latest model's callbacks.
TEST(ShellSidebar, ATabSwitchBuildsAgainOnlyTheEntriesItChanges) {
  kit::VirtualClock clock;
  kit::ClockOverride use{clock};
  std::vector<std::pair<int, DesktopNavTab>> opened;  // (model, tab)
  SidebarModel m;
  m.tab = DesktopNavTab::home;
  m.playlists =
      SharedPlaylistList(std::vector<core::Playlist>{named("p1", "Дорога"), named("p2", "Вечер")});
  kit::UiRoot root;
  const kit::Size size{240, 800};
  auto show = [&](int serial, DesktopNavTab tab) {
    SidebarModel next = m;
    next.tab = tab;
    next.openTab = [&opened, serial](DesktopNavTab t) { opened.emplace_back(serial, t); };
    root.setView(kit::sizedBox(size.width, size.height, shellSidebar(std::move(next))));
    kit::testing::pump(root, size);
    kit::testing::pump(root, size);
  };
  auto viewOf = [&](DesktopNavTab t) {
    return &m.tabKeys[std::size_t(t)].currentElement()->view();
  };
  const DesktopNavTab tabs[] = {DesktopNavTab::home, DesktopNavTab::search, DesktopNavTab::library,
                                DesktopNavTab::profile, DesktopNavTab::week};
  show(1, DesktopNavTab::home);
  std::map<DesktopNavTab, const kit::View*> before;
  for (DesktopNavTab t : tabs) before[t] = viewOf(t);
  show(2, DesktopNavTab::search);
  for (DesktopNavTab t : tabs) {
    SCOPED_TRACE(int(t));
    const bool changed = t == DesktopNavTab::home || t == DesktopNavTab::search;
    EXPECT_EQ(viewOf(t) != before[t], changed);
  }
  // The library row, kept from the first build, taps through the second
  // model; its centre sums the offsets of the nodes above it.
  kit::RenderNode* row =
      m.tabKeys[std::size_t(DesktopNavTab::library)].currentElement()->renderNode();
  ASSERT_NE(row, nullptr);
  kit::Offset at{row->size().width / 2, row->size().height / 2};
  for (kit::RenderNode* n = row; n; n = n->parent()) at = at + n->parentData().offset;
  kit::testing::FakePointer mouse(root, 1, kit::PointerDeviceKind::mouse);
  mouse.tap(at);
  kit::testing::pump(root, size);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(2, DesktopNavTab::library));
}

// The real shell at 1280 × 820, built and laid out.
struct RealShell {
  RealShell() {
    registerSourceTreeFonts();
    root.setView(std::make_shared<RootApp>(prefs, settings));
    pump();
    pump();
  }
  void pump() { kit::testing::pump(root, size); }
  kit::VirtualClock clock;
  kit::ClockOverride use{clock};
  UiPreferences prefs;
  MemorySettings settings;
  kit::UiRoot root;
  const kit::Size size{1280, 820};
};

// The shell builds again on every page switch; the caption buttons and the
// rest of the window frame stay the views they were.
TEST(ShellFrame, APageSwitchKeepsTheWindowFramesPieces) {
  RealShell shell;
  kit::UiRoot& root = shell.root;
  auto captionViews = [&] {
    std::vector<const kit::View*> out;
    std::function<void(kit::Element&)> walk = [&](kit::Element& e) {
      if (dynamic_cast<const CaptionButton*>(&e.view())) out.push_back(&e.view());
      e.visitChildren(walk);
    };
    walk(*root.rootElement());
    return out;
  };
  const std::vector<const kit::View*> before = captionViews();
  ASSERT_EQ(before.size(), 3u);
  ASSERT_NE(mountedShellNav(), nullptr);
  for (DesktopNavTab t : {DesktopNavTab::search, DesktopNavTab::library}) {
    SCOPED_TRACE(int(t));
    mountedShellNav()->select(t);
    shell.pump();
    ASSERT_EQ(mountedShellNav()->tab, t);
    EXPECT_EQ(captionViews(), before);
  }
}

// The top bar's buttons and the column resizers stay the views they were
// across page switches; opening the side panel builds its button again.
TEST(ShellFrame, APageSwitchKeepsTheTopBarAndTheColumnResizers) {
  RealShell shell;
  kit::UiRoot& root = shell.root;
  struct Piece {
    const char* name;
    std::function<bool(const kit::View&)> is;
    std::size_t count;
  };
  const Piece pieces[] = {
      // The top bar's two and the sidebar header's.
      {"toolbar buttons",
       [](const kit::View& v) { return dynamic_cast<const ShellToolbarButton*>(&v) != nullptr; },
       3},
      // The sidebar's (the side panel is closed).
      {"column resizer",
       [](const kit::View& v) {
         return v.key == kit::Key("desktop_nav_resizer") ||
                v.key == kit::Key("desktop_side_resizer");
       },
       1},
  };
  auto views = [&](const Piece& p) {
    std::vector<const kit::View*> out;
    std::function<void(kit::Element&)> walk = [&](kit::Element& e) {
      if (p.is(e.view())) out.push_back(&e.view());
      e.visitChildren(walk);
    };
    walk(*root.rootElement());
    return out;
  };
  ASSERT_NE(mountedShellNav(), nullptr);
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.name);
    const std::vector<const kit::View*> before = views(p);
    ASSERT_EQ(before.size(), p.count);
    for (DesktopNavTab t : {DesktopNavTab::search, DesktopNavTab::library, DesktopNavTab::home}) {
      mountedShellNav()->select(t);
      shell.pump();
      ASSERT_EQ(mountedShellNav()->tab, t);
      EXPECT_EQ(views(p), before) << int(t);
    }
  }
  const std::vector<const kit::View*> buttons = views(pieces[0]);
  toggleShellSidePanel(*mountedShellNav());
  shell.pump();
  EXPECT_NE(views(pieces[0]), buttons) << "what the top bar shows changed";
}

}  // namespace
}  // namespace zevo::ui
