// The search page in the real shell, its query typed into the shell's
// field and submitted with Enter: each submission searches the providers
// once and records the query once, also while the search tab is shown
// (where the field sets the query before the shell raises its serial).
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/catalogue/pages/catalogue_pages_mount.h"
#include "ui/catalogue/pages/tests/page_fakes.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/frame/tests/shell_fixture.h"
#include "ui/shell/search/unified_search_slot.h"

namespace zevo::ui {
namespace {

using testing::track;

class SearchInShell : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  SearchInShell() : override_(clock_) {
    savedBackend_ = playlistBackend();
    playlistBackend().myPlaylists = shell_fixture::twoPlaylists;
    installShellPlayback(&playback_);
    savedSlots_ = shellSlots();
    savedSources_ = pageSources();
    shellSlots().search = [](ShellSearchHandles h) {
      return makeUnifiedSearchSlot(std::move(h), QuickSearchSources{});
    };
    installCataloguePages(shellSlots());
    fake_.search["all|neon rider"] = {track("soundcloud", "1001", "Night Drive", "Neon Rider")};
    fake_.search["all|aurora"] = {track("youtube", "a", "Northern Lights", "Aurora")};
    pageSources() = fake_.sources();
    prefs_.animationQuality.set(kit::AnimationQuality::off);
    root_.setView(std::make_shared<RootApp>(prefs_, settings_));
    frames(4);
  }
  ~SearchInShell() override {
    root_.setView(nullptr);
    while (kit::drain_main_context() > 0) {
    }
    shellSlots() = savedSlots_;
    pageSources() = savedSources_;
    installShellPlayback(nullptr);
    playlistBackend() = savedBackend_;
  }

  void frames(int n) {
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820));
    for (int i = 0; i < n; ++i) {
      while (kit::drain_main_context() > 0) {
      }
      clock_.advance(std::chrono::milliseconds(50));
      nowUs_ += 50'000;
      root_.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root_.render(cr.get(), {1280, 820});
      clock_.settle();
    }
  }
  void key(std::uint32_t k, std::uint32_t mods = 0, std::string text = {}) {
    kit::KeyEvent e;
    e.key = k;
    e.modifiers = mods;
    e.text = std::move(text);
    root_.dispatchKey(e);
    e.phase = kit::KeyPhase::up;
    e.text.clear();
    root_.dispatchKey(e);
  }
  // Clicks into the top bar's field, replaces its text and presses Enter.
  void submit(const std::string& text) {
    mouse_.wait(500);
    mouse_.down({540, 68});
    mouse_.wait(40);
    mouse_.up();
    frames(2);
    key(kit::keys::kA, kit::kModControl);
    key(0, 0, text);
    frames(1);
    key(kit::keys::kReturn);
    frames(6);
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  shell_fixture::StillPlayback playback_;
  PlaylistBackend savedBackend_;
  ShellSlots savedSlots_;
  PageSources savedSources_;
  testing::FakeSources fake_;
  UiPreferences prefs_;
  MemorySettings settings_;
  kit::UiRoot root_;
  kit::testing::FakePointer mouse_{root_, 1, kit::PointerDeviceKind::mouse};
  std::int64_t nowUs_ = 1'000'000;
};

TEST_F(SearchInShell, EachSubmissionSearchesOnceAndRecordsTheQueryOnce) {
  submit("neon rider");  // from the home tab: the search page opens
  ASSERT_EQ(mountedShellNav()->tab, DesktopNavTab::search);
  EXPECT_EQ(fake_.count("search all|neon rider"), 1);
  EXPECT_EQ(fake_.count("remember neon rider"), 1);

  submit("aurora");  // on the search tab
  EXPECT_EQ(fake_.count("search all|aurora"), 1);
  EXPECT_EQ(fake_.count("remember aurora"), 1);

  submit("aurora");  // the same text again searches again, once
  EXPECT_EQ(fake_.count("search all|aurora"), 2);
  EXPECT_EQ(fake_.count("remember aurora"), 2);
  EXPECT_EQ(fake_.count("search all|neon rider"), 1);
}

}  // namespace
}  // namespace zevo::ui
