// The sidebar's rows across its builds: which are built again on a tab
// switch, and whom a kept row calls.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/shell/frame/shell_sidebar.h"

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

}  // namespace
}  // namespace zevo::ui
