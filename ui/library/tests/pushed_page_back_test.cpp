// The pages the library pushes on the root navigator (a shared playlist's
// page, a local playlist's page) lead their app bar with the back arrow,
// which leaves the page for the one below.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/library/playlist_page.h"
#include "ui/library/shared_playlist_page.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// Runs a core task to its end before returning its result, so the setup calls below take effect
// strictly in the order written.
template <class T>
T await(kit::Task<T> task) {
  return kit::block_on(std::move(task));
}

// Walks the element tree depth first and returns the bounds of the first element that carries the
// key and has a render node. A match without a render node is passed over and its children are
// still searched. Gives nullopt when nothing matches or no view is mounted.
std::optional<kit::Rect> boundsOfKey(kit::UiRoot& root, const kit::Key& key) {
  std::optional<kit::Rect> found;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    if (found) return;
    if (e.view().key == key && e.renderNode()) {
      found = e.boundsIn();
      return;
    }
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return found;
}

class PushedPageBack : public ::testing::Test {
 public:
  // Runs once for the suite. The directory variables are set before the core starts, so whatever
  // it resolves from them lands in the temporary directory. The core is one instance per process,
  // hence the check before init.
  static void SetUpTestSuite() {
    dir_ = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, dir_->path().c_str(), 1);
    unsetenv("ZEVO_SERVICE_URL");  // a shared playlist's page then fails at once
    registerSourceTreeFonts();
    auto& core = native::NativeCore::instance();
    if (!core.initialised()) {
      ASSERT_NO_THROW(await(core.init()));
    }
    await(native::initLibrary((dir_->path() / "library").string()));
  }

 protected:
  void TearDown() override { root_.setView(nullptr); }
  // Frames until `done`, the main loop running between them.
  bool frameUntil(const std::function<bool()>& done) {
    // The check follows a drain and a pump, so `done` sees the tree after a fresh frame. If it
    // still fails after 20 seconds the result is false, and the caller reports it.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      kit::drain_main_context();
      kit::testing::pump(root_, size_);
      if (done()) return true;
      g_usleep(1000);
    }
    return false;
  }

  static zevo::test::TempDir* dir_;
  kit::UiRoot root_;
  kit::Size size_{1000, 700};
};
zevo::test::TempDir* PushedPageBack::dir_ = nullptr;

TEST_F(PushedPageBack, TheAppBarsBackArrowLeavesThePage) {
  core::Track t;
  t.source = "soundcloud";
  t.id = "1";
  t.title = "Night Drive";
  t.artist = "Dawn Patrol";
  const core::Playlist road = await(native::createPlaylist("Дорога домой"));
  await(native::addTrackToPlaylist(road.id, t));
  struct Case {
    const char* name;
    std::function<kit::ViewPtr()> page;
  } cases[] = {{"a shared playlist", [] { return publicPlaylistPage("c0de"); }},
               {"a local playlist", [id = road.id] { return playlistPage(id); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::BuildContext* home = nullptr;
    kit::MediaData media;
    media.size = size_;
    media.disableAnimations = true;
    // Unmounts the previous case's tree first, so each case starts with a new navigator and one
    // route.
    root_.setView(nullptr);
    root_.setView(kit::mediaScope(media, kit::navigator([&](kit::BuildContext& ctx) {
                                    home = &ctx;
                                    return kit::text("home");
                                  })));
    // The navigator's builder runs during this pump and fills `home`, which is needed to look up
    // the navigator.
    kit::testing::pump(root_, size_);
    ASSERT_NE(home, nullptr);
    kit::NavigatorState* nav = kit::navigatorOf(*home);
    nav->push(std::make_shared<kit::PageRoute>([&c](kit::BuildContext&) { return c.page(); }));
    ASSERT_TRUE(frameUntil([&] { return boundsOfKey(root_, kit::Key("pushed_page_back")).has_value(); }))
        << "no back arrow on the page";
    // Home and the pushed page make 2 routes; the tap must bring that down to 1.
    EXPECT_EQ(nav->routes().size(), 2u);
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    // The bounds are read again for the tap, and the assertion above guarantees that the arrow was
    // found.
    mouse.tap(boundsOfKey(root_, kit::Key("pushed_page_back"))->center());
    EXPECT_TRUE(frameUntil([&] { return nav->routes().size() == 1; })) << "the page stayed";
  }
}

}  // namespace
}  // namespace zevo::ui
