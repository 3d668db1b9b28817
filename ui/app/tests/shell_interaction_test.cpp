// The root view and the main shell driven through the real key and pointer
// paths: the navigator port, Escape over a dialog and a pushed page, Escape
// on a detail tab, Ctrl+B, and the room entry that opens a dialog without
// changing the tab.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <stdexcept>

#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/pointer_event.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/app_fonts.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/helpers/header_scroll_state.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/search/unified_search_slot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

// Feeds key and pointer events into a UI root, steps a virtual clock with the frames, and judges
// the outcome by sampled pixels, drawn texts and the mounted navigation state. The fixture mounts
// the root view for each test. Tests that need their own slot or session build a local root
// instead, after installing it, inside a block that destroys the tree before the shared state is
// put back. Pixel and tap positions assume a 1280 by 820 window.
std::uint32_t pixel(cairo_surface_t* img, int x, int y) {
  return kit::testing::pixelRgb(img, x, y);
}

// The sum of the three channels, 0 to 765, good enough to tell darker from lighter: 0x9B7BFF gives
// 155 + 123 + 255 = 533.
int brightness(std::uint32_t rgb) {
  return int(rgb >> 16 & 0xFF) + int(rgb >> 8 & 0xFF) + int(rgb & 0xFF);
}

// Starts signed out. A test signs somebody in by setting `username` and `gen` and then calling
// `changed` itself, in that order, so that the listener already sees the new values.
class FakeSession : public SessionPort {
 public:
  kit::Task<bool> restore() override { co_return false; }
  bool hasBearerToken() const override { return false; }
  long long currentUserId() const override { return 0; }
  std::optional<std::string> currentUsername() const override { return username; }
  // Holds one listener: a later registration replaces the earlier one. The returned subscription
  // captures this object, so the session must outlive whoever listens; an empty `changed`
  // afterwards shows that the listener has let go.
  kit::Subscription onCurrentUserChanged(std::function<void()> fn) override {
    changed = std::move(fn);
    return kit::Subscription([this] { changed = nullptr; });
  }
  int generation() const override { return gen; }
  void onAppResumed() override {}
  // Not a coroutine, so the exception leaves the call itself and not a later await.
  kit::Task<Share> getShare(std::string) override { throw std::runtime_error("none"); }
  std::function<void()> changed;
  std::optional<std::string> username;
  int gen = 0;
};

// `root` is declared after the clock, the preferences and the settings, so it is destroyed before
// them, and the pointer that refers to it goes first of all.
class ShellInteractionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  ShellInteractionTest() : override_(clock_) {
    root.setView(std::make_shared<RootApp>(prefs, settings));
    // Mounts the shell before the test body, so mountedShellNav() and the ports can be used from
    // its first line.
    frames(2);
  }
  // The language is global, so it is set back to the one whose labels and positions the tests rely
  // on.
  ~ShellInteractionTest() override { i18n::uiLanguage().set("ru"); }

  // Runs `n` frames 50 ms apart (animations end within a few).
  kit::CairoSurface frames(int n) {
    // The frames are drawn onto one image in turn, and the caller gets it as the last one left it.
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820));
    for (int i = 0; i < n; ++i) {
      // The clock and the frame time move by the same 50 ms, so timers and animations agree:
      // frames(8) is 400 ms for both.
      clock_.advance(std::chrono::milliseconds(50));
      nowUs_ += 50'000;
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), {1280, 820});
      // Lets the work this frame started finish, so that its result can show in the next frame.
      clock_.settle();
    }
    return img;
  }
  void key(std::uint32_t k, std::uint32_t mods = 0) {
    kit::KeyEvent e;
    e.key = k;
    e.modifiers = mods;
    root.dispatchKey(e);
    // The same event goes out again as the release, so a key is never left held down for the next
    // step.
    e.phase = kit::KeyPhase::up;
    root.dispatchKey(e);
  }
  // Clicks far enough apart never count as a double click.
  void tap(kit::Offset at) {
    mouse_.wait(500);
    mouse_.down(at);
    mouse_.wait(40);
    mouse_.up();
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  UiPreferences prefs;
  MemorySettings settings;
  kit::UiRoot root;
  kit::testing::FakePointer mouse_{root, 1, kit::PointerDeviceKind::mouse};
  std::int64_t nowUs_ = 1'000'000;
};

TEST_F(ShellInteractionTest, NavigatorPortOpensASharedPlaylistPageThatEscapeCloses) {
  NavigatorPort* port = appPorts().navigator;
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(port->ready());
  // Taken before the page opens, as proof that the sampled point really has the accent colour of
  // the selected row.
  const auto before = frames(1);
  port->openSharedPlaylist("abc");
  auto shown = frames(8);
  // The pushed page covers the sidebar: the selected home row is gone.
  EXPECT_EQ(pixel(before.get(), 20, 113), 0x9B7BFFu);
  EXPECT_NE(pixel(shown.get(), 20, 113), 0x9B7BFFu);
  key(kit::keys::kEscape);
  auto back = frames(8);
  EXPECT_EQ(pixel(back.get(), 20, 113), 0x9B7BFFu);
  EXPECT_EQ(mountedShellNav()->tab, DesktopNavTab::home);
}

TEST_F(ShellInteractionTest, RoomEntryOpensADialogWithoutChangingTheTabAndEscapeClosesIt) {
  const auto before = frames(1);
  // The point depends on the window size and the sidebar's layout; a moved entry needs a new
  // position here.
  tap({100, 449});  // "Слушать вместе"
  auto open = frames(8);
  EXPECT_EQ(mountedShellNav()->tab, DesktopNavTab::home);
  // The dialog's barrier darkens what is behind it.
  EXPECT_LT(brightness(pixel(open.get(), 20, 113)), brightness(pixel(before.get(), 20, 113)));
  key(kit::keys::kEscape);
  auto closed = frames(8);
  EXPECT_EQ(pixel(closed.get(), 20, 113), pixel(before.get(), 20, 113));
  EXPECT_EQ(mountedShellNav()->tab, DesktopNavTab::home);
}

TEST_F(ShellInteractionTest, NewPlaylistDialogCreatesTheTypedNameAndOpensIt) {
  // The lambda below refers to the local `created`, so the saved backend must be back before this
  // test ends.
  const PlaylistBackend saved = playlistBackend();
  std::vector<std::string> created;
  playlistBackend().createPlaylist = [&](std::string name) -> kit::Task<core::Playlist> {
    created.push_back(name);
    core::Playlist p;
    p.id = "fresh";
    p.name = name;
    co_return p;
  };
  frames(1);
  tap({100, 574});  // "Новый плейлист"
  frames(8);
  kit::KeyEvent typed;
  // Text without a key code, so it reaches the dialog's field as typed characters and not as a
  // shortcut.
  typed.key = 0;
  typed.text = "  Вечер ";
  root.dispatchKey(typed);
  key(kit::keys::kReturn);
  frames(8);
  // Restored ahead of the checks, because a failing ASSERT returns from the test at once.
  playlistBackend() = saved;
  // Covers two rules: the spaces around the name are cut off, and one press of Return creates
  // exactly one playlist.
  EXPECT_EQ(created, std::vector<std::string>{"Вечер"});
  ASSERT_NE(mountedShellNav(), nullptr);
  EXPECT_EQ(mountedShellNav()->tab, DesktopNavTab::library);
  // The opened collection is found by the id the backend returned, not by the typed name.
  EXPECT_EQ(mountedShellNav()->collectionId, std::optional<std::string>("fresh"));
}

// The future is taken by value, so it lives in the coroutine frame for as long as the answer is
// outstanding.
kit::Task<std::vector<core::Playlist>> awaitPlaylists(
    kit::Future<std::vector<core::Playlist>> answer) {
  std::vector<core::Playlist> lists = co_await std::move(answer);
  co_return lists;
}

TEST_F(ShellInteractionTest, ALateSidebarReloadNeverReplacesANewerOne) {
  const PlaylistBackend saved = playlistBackend();
  // A deque, because adding at its end leaves the completers already in it where they are.
  std::deque<kit::Completer<std::vector<core::Playlist>>> answers;
  playlistBackend().myPlaylists = [&answers] {
    answers.emplace_back();
    return awaitPlaylists(answers.back().future());
  };
  auto named = [](std::string id, std::string name) {
    core::Playlist p;
    p.id = std::move(id);
    p.name = std::move(name);
    return p;
  };
  // Each bump is followed by a frame of its own, so that the shell starts two separate reloads and
  // does not fold them into one.
  bump(libraryRevision());
  frames(1);
  bump(libraryRevision());
  frames(1);
  // Other readers may ask too, so the count is a lower bound and the answers below are picked from
  // the end.
  ASSERT_GE(answers.size(), 2u);
  // The newer reload answers first, the older one after it.
  answers[answers.size() - 1].complete(std::vector<core::Playlist>{named("n", "Новый список")});
  frames(2);
  answers[answers.size() - 2].complete(std::vector<core::Playlist>{named("o", "Старый список")});
  frames(2);
  // Reads still waiting get an empty answer before their completers go out of scope.
  for (auto& a : answers) a.complete(std::vector<core::Playlist>{});
  frames(1);
  playlistBackend() = saved;
  std::vector<std::string> texts;
  kit::testing::collectTexts(root.renderRoot(), texts);
  // Both checks are needed: the newer list has to be on screen, and the older one, though answered
  // last, must not be.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Новый список"), texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "Старый список"), texts.end());
}

kit::Task<std::optional<std::string>> awaitValue(kit::Future<std::optional<std::string>> answer) {
  std::optional<std::string> value = co_await std::move(answer);
  co_return value;
}

// Answers a read only when the test says so.
class PendingSettings final : public SettingsStore {
 public:
  // One completer for each read, in the order asked; the test completes them by hand.
  std::deque<kit::Completer<std::optional<std::string>>> reads;
  kit::Task<std::optional<std::string>> get(std::string) override {
    reads.emplace_back();
    return awaitValue(reads.back().future());
  }
  kit::Task<void> set(std::string, std::string) override { co_return; }
};

TEST_F(ShellInteractionTest, APreferenceReadAnsweredAfterItsShellIsGoneChangesNothing) {
  // Declared outside the block, so the store and its pending reads outlive the root that started
  // them.
  PendingSettings slow;
  {
    kit::UiRoot other;
    other.setView(std::make_shared<MainShell>(slow));
    kit::testing::pump(other, {1280, 820});
    // Without a read in flight the rest of the test would prove nothing, so it stops here.
    ASSERT_FALSE(slow.reads.empty());
    // Replacing the view takes the shell out of the tree while its reads are still unanswered.
    other.setView(kit::sizedBox(1.0, 1.0));
    kit::testing::pump(other, {1280, 820});
  }
  // The reads the gone shell started resume into nothing of it (the
  // address-sanitizer build reports a read resumed into freed state).
  for (auto& r : slow.reads) r.complete(std::optional<std::string>("1"));
  // The fixture's own frames settle the clock, which gives the resumed reads their chance to run.
  frames(2);
}

// The handle lies 4 px past the sidebar's edge: the sidebar starts at 8 and is 236 wide by
// default, so the grip is at 8 + 236 + 4 = 248.
TEST_F(ShellInteractionTest, DraggingTheSidebarResizerWidensItAndStoresTheWidthOnRelease) {
  DesktopNavState* nav = mountedShellNav();
  ASSERT_NE(nav, nullptr);
  frames(1);
  mouse_.wait(16);
  mouse_.down({248, 400});
  // Four moves of 10 px, from 258 to 288, so the drag covers 40 px and the width may grow by that
  // much at most.
  for (int x = 258; x <= 288; x += 10) {
    mouse_.wait(16);
    mouse_.moveTo({double(x), 400});
  }
  // Settled before the check, so that a write already queued during the drag would be seen.
  clock_.settle();
  EXPECT_GT(nav->navWidth, kNavWidthDefault);
  // Uses count, since operator[] would itself add the key.
  EXPECT_EQ(settings.values.count("ui_desktop_nav_width"), 0u) << "stored on release only";
  mouse_.wait(16);
  mouse_.up();
  frames(1);
  const double dragged = nav->navWidth;
  EXPECT_GT(dragged, kNavWidthDefault);
  EXPECT_LE(dragged, kNavWidthDefault + 40.01);
  EXPECT_EQ(settings.values["ui_desktop_nav_width"], formatWidth(dragged));

  // A double click puts the default back, stored.
  const double x = 8 + dragged + 4;
  // Two clicks 16 ms apart at the handle's new place make the double click; at a width of 276 that
  // place would be 288.
  for (int i = 0; i < 2; ++i) {
    mouse_.wait(16);
    mouse_.down({x, 400});
    mouse_.wait(16);
    mouse_.up();
  }
  frames(1);
  EXPECT_DOUBLE_EQ(nav->navWidth, kNavWidthDefault);
  EXPECT_EQ(settings.values["ui_desktop_nav_width"], "236.0");
}

TEST(ShellSearchKeysTest, CtrlKFocusesTheFieldAndEscapeLeavesItThenClearsIt) {
  kit::VirtualClock clock;
  kit::ClockOverride override(clock);
  const ShellSlots saved = shellSlots();
  ShellSearchHandles handles;
  shellSlots().search = [&](ShellSearchHandles h) {
    // Copied before `h` is moved on, so that the test keeps the same focus node and text
    // controller the field uses.
    handles = h;
    return makeUnifiedSearchSlot(std::move(h), QuickSearchSources{});
  };
  UiPreferences prefs;
  MemorySettings settings;
  {
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    auto frame = [&] {
      kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), {1280, 820});
      clock.advance(std::chrono::milliseconds(50));
    };
    auto press = [&](std::uint32_t key, std::uint32_t mods, std::string text) {
      kit::KeyEvent e;
      e.key = key;
      e.modifiers = mods;
      e.text = std::move(text);
      root.dispatchKey(e);
      frame();
    };
    frame();
    // The slot is built by the first frame, so the handles are empty until then.
    ASSERT_TRUE(handles.searchFocus && handles.searchText);
    press('k', kit::kModControl, "");
    EXPECT_TRUE(handles.searchFocus->hasFocus());
    press(' ', 0, " ");  // typed into the field, not play/pause
    press('a', 0, "a");
    EXPECT_EQ(handles.searchText->text(), " a");
    // The window-wide handler runs before the field's own Escape.
    press(kit::keys::kEscape, 0, "");
    EXPECT_FALSE(handles.searchFocus->hasFocus());
    EXPECT_EQ(handles.searchText->text(), " a");
    press(kit::keys::kEscape, 0, "");  // the shell's own: clears the search
    EXPECT_EQ(handles.searchText->text(), "");
    press('/', 0, "/");
    EXPECT_TRUE(handles.searchFocus->hasFocus());
    EXPECT_EQ(handles.searchText->text(), "") << "the slash only moves the focus";
  }
  shellSlots() = saved;
}

// The quick results float 70 px below the top of the content column, 22 px
// in from its left (72 with the sidebar hidden) and 118 from its right (72
// while the side panel is not allowed).
TEST(ShellSearchKeysTest, TheQuickResultsSitByTheColumnsInsets) {
  // A plain TEST has no fixture to register the fonts, and the measured sizes depend on them.
  registerSourceTreeFonts();
  kit::VirtualClock clock;
  kit::ClockOverride override(clock);
  const ShellSlots saved = shellSlots();
  ShellSearchHandles handles;
  shellSlots().search = [&](ShellSearchHandles h) {
    handles = h;
    QuickSearchSources sources;
    // `q` is taken by value, so it stays valid in the coroutine frame; "night" gives "night drive"
    // and "nightcall".
    sources.suggestions = [](std::string q) -> kit::Task<std::vector<std::string>> {
      co_return std::vector<std::string>{q + " drive", q + "call"};
    };
    return makeUnifiedSearchSlot(std::move(h), std::move(sources));
  };
  UiPreferences prefs;
  MemorySettings settings;
  {
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    std::int64_t now = 1'000'000;
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        now += 100'000;
        clock.advance(std::chrono::milliseconds(100));
        root.beginFrame(kit::FrameTime(now));
        kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820));
        kit::CairoContext cr(cairo_create(img.get()));
        root.render(cr.get(), {1280, 820});
        clock.settle();
      }
    };
    auto bounds = [&](const kit::Key& key) { return test::boundsOfKey(root, key); };
    frames(2);
    ASSERT_TRUE(handles.searchFocus && handles.searchText && handles.nav);
    handles.searchFocus->requestFocus();
    handles.searchText->setText("night");
    // 400 ms of virtual time, in which the field can ask for suggestions and the panel can appear.
    frames(4);
    struct Case {
      bool navHidden, sideAllowed;
      double left, right;
    };
    // One root serves all four cases, and each differs from the one before in a single flag, so a
    // wrong inset points to the flag just changed.
    const Case cases[] = {{false, true, 22, 118},
                          {true, true, 72, 118},
                          {true, false, 72, 72},
                          {false, false, 22, 72}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.navHidden) + std::to_string(c.sideAllowed));
      kit::spawn(handles.nav->setNavHidden(c.navHidden));
      kit::spawn(handles.nav->setRightSideEnabled(c.sideAllowed));
      // Gives the sidebar and the side panel 600 ms to reach their final places before anything is
      // measured.
      frames(6);
      const std::optional<kit::Rect> column = bounds(kit::Key(shellContentAreaKey()));
      const std::optional<kit::Rect> panel = bounds(kit::Key("quick_results"));
      ASSERT_TRUE(column && panel) << "no dropdown";
      // The insets are measured from the column and not from the window, as the column itself
      // moves when the sidebar is hidden.
      EXPECT_NEAR(panel->top - column->top, 70, 0.5);
      EXPECT_NEAR(panel->left - column->left, c.left, 0.5);
      EXPECT_NEAR(column->right - panel->right, c.right, 0.5);
      EXPECT_GT(panel->height(), 40) << "the suggestions show";
    }
  }
  shellSlots() = saved;
}

// The shell's "Слушать вместе" follows the room its slots name: the unread
// chat count shows as it comes.
TEST(ShellSearchKeysTest, TheSidebarFollowsTheInstalledRoom) {
  registerSourceTreeFonts();
  kit::VirtualClock clock;
  kit::ClockOverride override(clock);
  const ShellSlots saved = shellSlots();
  // Declared before the root, because the indicator hands the shell a pointer to it.
  kit::ValueNotifier<int> unread{0};
  // The count is read anew at each call, while the notifier pointer lets the shell learn that it
  // should call again.
  shellSlots().roomIndicator = [&] { return RoomIndicator{&unread, true, unread.value()}; };
  UiPreferences prefs;
  MemorySettings settings;
  {
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    auto frame = [&] {
      kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), {1280, 820});
      clock.advance(std::chrono::milliseconds(50));
      clock.settle();
    };
    auto shows = [&](const std::string& text) {
      const std::vector<std::string> texts = kit::testing::textsOf(root);
      return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    frame();
    frame();
    ASSERT_TRUE(shows("Слушать вместе"));
    // Rules out a "7" that was on screen for another reason before the count changed.
    EXPECT_FALSE(shows("7"));
    unread.set(7);
    frame();
    EXPECT_TRUE(shows("7")) << "the sidebar did not follow the room";
  }
  shellSlots() = saved;
}

TEST_F(ShellInteractionTest, UserZoomScalesTheShellAndCanMakeItCompact) {
  // 1280 / 1.25 = 1024 logical pixels: the compact rail, drawn 1.25 times
  // as large. The rail's panel ends at 84 logical pixels, its gap at 92.
  uiZoom().set(1.25);
  auto zoomed = frames(2);
  // Logical positions are multiplied by the zoom to get image pixels: 88 * 1.25 = 110 lies in the
  // gap between the rail's panel and the next one.
  EXPECT_EQ(pixel(zoomed.get(), int(88 * 1.25), 400), 0x07070Bu);
  EXPECT_EQ(pixel(zoomed.get(), int(12 * 1.25), 450), 0x0E0E15u);
  // The selected home entry sits lower than at 1.0 (113 logical pixels).
  EXPECT_EQ(pixel(zoomed.get(), int(20 * 1.25), int(151 * 1.25)), 0x9B7BFFu);
  // The zoom is global, so going back to 1.0 is both the second half of the check and the clean-up
  // for later tests.
  uiZoom().set(1.0);
  auto plain = frames(2);
  EXPECT_EQ(pixel(plain.get(), 20, 113), 0x9B7BFFu);
  EXPECT_EQ(pixel(plain.get(), 240, 400), 0x0E0E15u);  // the full sidebar again
}

TEST(ShellHomeTest, ANewSignedInUserGetsAFreshShell) {
  kit::VirtualClock clock;
  kit::ClockOverride override(clock);
  FakeSession session;
  // Installed before the root is built, so that the shell finds a session to listen to when it
  // mounts.
  appPorts().session = &session;
  UiPreferences prefs;
  MemorySettings settings;
  {
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    root.layoutFrame({1280, 820});
    DesktopNavState* first = mountedShellNav();
    ASSERT_NE(first, nullptr);
    // Leaves the start tab, so that finding home again later shows a new state and not the old one
    // kept.
    first->select(DesktopNavTab::week);
    ASSERT_TRUE(session.changed);
    // A sign-in raises the session generation.
    session.username = "vera";
    session.gen = 1;
    session.changed();
    root.layoutFrame({1280, 820});
    // Fetched again, because `first` belongs to the shell that the sign-in replaced and must not
    // be used from here on.
    ASSERT_NE(mountedShellNav(), nullptr);
    EXPECT_EQ(mountedShellNav()->tab, DesktopNavTab::home);
  }
  // Stands after the block on purpose: the root is destroyed by now, and its subscription should
  // have gone with it.
  EXPECT_FALSE(session.changed) << "the shell home stops listening when it goes";
  // The port points to a local, so it is cleared before the session goes out of scope.
  appPorts().session = nullptr;
}

TEST_F(ShellInteractionTest, EscapeGoesBackFromADetailTabAndCtrlBHidesTheSidebar) {
  DesktopNavState* nav = mountedShellNav();
  ASSERT_NE(nav, nullptr);
  nav->select(DesktopNavTab::week);
  // Opened from the week tab, so that going back has to return there; a fixed return to home would
  // fail the check.
  nav->openArtist("Aurora Quartet");
  frames(1);
  key(kit::keys::kEscape);
  EXPECT_EQ(nav->tab, DesktopNavTab::week);
  key(kit::keys::kEscape);  // a main tab with nothing to clear: ignored
  EXPECT_EQ(nav->tab, DesktopNavTab::week);

  key('b', kit::kModControl);
  auto hidden = frames(2);
  EXPECT_TRUE(nav->navHidden);
  // The centre panel now starts at the left inset.
  EXPECT_EQ(pixel(hidden.get(), 120, 500), 0x0E0E15u);
  // The same keys toggle the sidebar, so a second press has to bring it back.
  key('b', kit::kModControl);
  frames(1);
  EXPECT_FALSE(nav->navHidden);
}

}  // namespace
}  // namespace zevo::ui
