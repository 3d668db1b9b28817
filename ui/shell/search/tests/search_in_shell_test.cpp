// The unified search field inside the real root view and main shell: typed
// into through the key path, its quick results float over the page, Escape
// closes them, Enter opens the search page, and the field keeps its text
// across navigation changes that do not touch the query.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/pointer_event.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/app_fonts.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/search/tests/quick_search_fixture.h"
#include "ui/shell/search/unified_search_slot.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Tracks = std::vector<core::Track>;

// The fixture draws at this size and the offsets below are window pixels, so a change to the
// shell's layout or to this size means choosing both points again.
constexpr kit::Size kWindow{1280, 820};
constexpr kit::Offset kField{720, 68};
constexpr kit::Offset kUnderField{700, 200};  // inside the dropdown when it shows

// Reads one pixel of an ARGB32 image as a native-endian number and drops the alpha byte, so
// comparisons see colour alone. For (700, 200) in a 1280 px wide image the offset is 200 * 5120 +
// 700 * 4 = 1026800 bytes. The flush makes cairo finish pending drawing before the memory is read.
std::uint32_t pixel(cairo_surface_t* img, kit::Offset at) {
  cairo_surface_flush(img);
  std::uint32_t v;
  std::memcpy(&v,
              cairo_image_surface_get_data(img) + int(at.y) * cairo_image_surface_get_stride(img) +
                  int(at.x) * 4,
              4);
  return v & 0xFFFFFF;
}

// Mounts the real root view with a search slot built on scripted sources, and keeps the handles
// the shell passed in, so tests watch the same text and focus objects the field uses.
class SearchInShellTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
  }
  SearchInShellTest() : override_(clock_) {
    favourites.automatic = [](const std::string&) {
      return Tracks{track("soundcloud", "1", "Night Drive", "Neon Rider", 201)};
    };
    history.automatic = [](const std::string&) { return Tracks{}; };
    online.automatic = [](const std::string&) { return Tracks{}; };
    suggest.automatic = [](const std::string&) { return Strings{"night drive"}; };
    // Must be set before the root view is mounted, because the shell calls it while it is built.
    // The slot pointer kept here does not own the slot; the shell receives it.
    shellSlots().search = [this](ShellSearchHandles handles) {
      QuickSearchSources s;
      s.suggestions = [this](std::string q) { return suggest.call(std::move(q)); };
      s.searchProvider = [this](std::string, std::string q) { return online.call(std::move(q)); };
      s.favoriteTracks = [this] { return favourites.call(""); };
      s.listenHistory = [this] { return history.call(""); };
      text = handles.searchText;
      focus = handles.searchFocus;
      auto made = makeUnifiedSearchSlot(std::move(handles), std::move(s));
      slot = made.get();
      return made;
    };
    root.setView(std::make_shared<RootApp>(prefs, settings));
    frames(2);
  }
  // The empty view is drawn while the scripted sources still live, so the shell goes first. The
  // global hook captures this fixture and is cleared before the fixture ends.
  ~SearchInShellTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    shellSlots().search = nullptr;
  }

  // Each round moves the timers and the frame time by the same 50 ms, draws, then runs the async
  // work that is ready. What that work changes shows in the next round, not in the returned image
  // after the last one.
  kit::CairoSurface frames(int n) {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWindow.width), int(kWindow.height)));
    for (int i = 0; i < n; ++i) {
      clock_.advance(std::chrono::milliseconds(50));
      nowUs_ += 50'000;
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), kWindow);
      clock_.settle();
    }
    return img;
  }
  void key(std::uint32_t k, std::string typed = {}) {
    kit::KeyEvent e;
    e.key = k;
    e.text = std::move(typed);
    root.dispatchKey(e);
    e.phase = kit::KeyPhase::up;
    e.text.clear();
    root.dispatchKey(e);
  }
  // Sends one key per byte, so the text must be ASCII; a multi-byte letter would be split.
  void type(const std::string& latin) {
    for (char c : latin) key(static_cast<std::uint32_t>(c), std::string(1, c));
  }
  // Clicks far enough apart never count as a double click.
  void tap(kit::Offset at) {
    mouse_.wait(500);
    mouse_.down(at);
    mouse_.wait(40);
    mouse_.up();
  }

  // Declared before the override that refers to it, so it is built earlier and destroyed later.
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  UiPreferences prefs;
  MemorySettings settings;
  Scripted<std::vector<std::string>> suggest;
  Scripted<Tracks> online, favourites, history;
  ShellSearchSlot* slot = nullptr;
  std::shared_ptr<kit::TextEditingController> text;
  std::shared_ptr<kit::FocusNode> focus;
  kit::UiRoot root;
  kit::testing::FakePointer mouse_{root, 1, kit::PointerDeviceKind::mouse};
  std::int64_t nowUs_ = 1'000'000;
};

TEST_F(SearchInShellTest, TypedTextOpensQuickResultsOverThePageEscapeClosesThemAndEnterSearches) {
  ASSERT_NE(slot, nullptr) << "the shell made the search slot";
  const auto before = frames(1);
  tap(kField);
  frames(1);
  ASSERT_TRUE(focus->hasFocus());
  type("night");
  // Eight frames make 400 ms, enough for the 260 ms wait before the quick results.
  const auto open = frames(8);
  EXPECT_EQ(text->text(), "night");
  EXPECT_TRUE(slot->quickResultsOpen());
  EXPECT_NE(pixel(open.get(), kUnderField), pixel(before.get(), kUnderField))
      << "the panel over the page";

  key(kit::keys::kEscape);
  const auto closed = frames(8);
  EXPECT_FALSE(slot->quickResultsOpen());
  EXPECT_FALSE(focus->hasFocus());
  EXPECT_EQ(pixel(closed.get(), kUnderField), pixel(before.get(), kUnderField));
  // Escape closes the panel without navigating. It also keeps the text, which is why Enter below
  // searches for "night" without retyping.
  EXPECT_EQ(mountedShellNav()->tab, DesktopNavTab::home);

  tap(kField);
  frames(1);
  key(kit::keys::kReturn);
  frames(4);
  EXPECT_EQ(mountedShellNav()->tab, DesktopNavTab::search);
  EXPECT_EQ(mountedShellNav()->searchQuery, "night");
  EXPECT_FALSE(slot->quickResultsOpen());
}

TEST_F(SearchInShellTest, TheTypedTextStaysThroughANavigationChangeThatLeavesTheQuery) {
  tap(kField);
  frames(1);
  type("nig");
  frames(2);
  ASSERT_EQ(text->text(), "nig");
  // Changes the navigation state while "nig" is typed but not submitted. The two frames before and
  // four after make 300 ms, so the panel's wait has passed too.
  kit::spawn(mountedShellNav()->setNavHidden(true));
  frames(4);
  EXPECT_EQ(text->text(), "nig");
  EXPECT_TRUE(slot->quickResultsOpen());
}

}  // namespace
}  // namespace zevo::ui::test
