// The page slots of the root view and the main shell: which page record and
// order number the navigation state names, pages built from their slots on
// first open only, the plain frame of an empty slot, the side-panel, player
// bar, pushed-page and sign-in slots, the sign-in/shell switch, the theme
// fade and the notice snack bar.
#include "ui/shell/frame/shell_pages.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

using Tab = DesktopNavTab;
using kit::testing::textsOf;

// Compares a whole paragraph, not a part of it: "slot 1" is not found in "slot 10".
bool hasText(kit::UiRoot& root, const std::string& text) {
  const auto texts = textsOf(root);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

int timesShown(kit::UiRoot& root, const std::string& text) {
  const auto texts = textsOf(root);
  return int(std::count(texts.begin(), texts.end(), text));
}

std::uint32_t pixel(cairo_surface_t* img, int x, int y) {
  return kit::testing::pixelRgb(img, x, y);
}

// The name is derived from the id ("a" gives "List a"), so lists with different ids also differ in
// name.
core::Playlist playlist(std::string id) {
  core::Playlist p;
  p.id = id;
  p.name = "List " + id;
  return p;
}

// Only source and id vary, since these are what the record tests look for in artistSource and
// albumKey.
native::Track track(std::string source, std::string id) {
  native::Track t;
  t.source = std::move(source);
  t.id = std::move(id);
  t.title = "T";
  t.artist = "A";
  return t;
}

// A library collection is numbered 10 plus its index in the lists: "a" is 10 and "c", at index 2,
// is 12. An id that is not in the lists, such as "gone", gets 10 as well.
TEST(ShellPageOrder, EachPageHasItsOrderNumber) {
  const std::vector<core::Playlist> lists{playlist("a"), playlist("b"), playlist("c")};
  struct Case {
    Tab tab;
    std::string collection;
    int order;
  };
  const Case cases[] = {
      {Tab::home, "", 0},      {Tab::search, "", 1},
      {Tab::library, "", 2},   {Tab::library, "a", 10},
      {Tab::library, "c", 12}, {Tab::library, "gone", 10},
      {Tab::favorites, "", 3}, {Tab::week, "", 4},
      {Tab::history, "", 5},   {Tab::notifications, "", 50},
      {Tab::together, "", 51}, {Tab::userProfile, "", 60},
      {Tab::artist, "", 60},   {Tab::sharedPlaylist, "", 60},
      {Tab::album, "", 60},    {Tab::collection, "", 61},
      {Tab::profile, "", 70},  {Tab::account, "", 71},
      {Tab::settings, "", 72}, {Tab::player, "", 80},
  };
  for (const auto& c : cases) {
    // A new record per case leaves the remaining fields at their defaults, so the expected number
    // follows from the tab, the collection id and the lists alone.
    ShellPageRecord r;
    r.tab = c.tab;
    r.collectionId = c.collection;
    EXPECT_EQ(shellPageOrder(r, lists), c.order) << int(c.tab) << " " << c.collection;
  }
}

TEST(ShellPageRecord, NamesThePageAndItsObject) {
  MemorySettings settings;
  DesktopNavState nav(settings);
  // A fresh navigation state must map to a default-constructed record; a new record field needs a
  // default that agrees with this.
  EXPECT_EQ(shellPageRecord(nav), ShellPageRecord{});

  nav.openArtist("Aurora", track("youtube", "x1"));
  ShellPageRecord artist = shellPageRecord(nav);
  EXPECT_EQ(artist.tab, Tab::artist);
  EXPECT_EQ(artist.artistName, "Aurora");
  EXPECT_EQ(artist.artistSource, "youtube");

  nav.openAlbumForTrack(track("soundcloud", "42"));
  // Without an explicit key the record falls back to the track: "|" followed by source, ":" and
  // id. The explicit key "album-7" below is used unchanged.
  EXPECT_EQ(shellPageRecord(nav).albumKey, "|soundcloud:42");
  nav.openAlbum(std::any(7), "album-7");
  EXPECT_EQ(shellPageRecord(nav).albumKey, "album-7");

  // A mix without a key of its own is a new page at each opening; one with
  // a key is the same page again.
  nav.openCollection(std::any(1));
  // Kept by value, because the next openCollection changes the state that the record is read from.
  const ShellPageRecord first = shellPageRecord(nav);
  nav.openCollection(std::any(1));
  EXPECT_NE(shellPageRecord(nav), first);
  nav.openCollection(std::any(2), "mix-2");
  const ShellPageRecord keyed = shellPageRecord(nav);
  nav.openCollection(std::any(2), "mix-2");
  EXPECT_EQ(shellPageRecord(nav), keyed);

  nav.openLibraryCollection("p1");
  EXPECT_EQ(shellPageRecord(nav).collectionId, "p1");
  nav.openUserProfile("vera");
  EXPECT_EQ(shellPageRecord(nav).profileHandle, "vera");
  nav.openSharedPlaylist("code9");
  EXPECT_EQ(shellPageRecord(nav).sharedCode, "code9");
  // key() has to tell records apart as well: a shared playlist and a keyed mix must not end up
  // with the same key.
  EXPECT_NE(shellPageRecord(nav).key(), keyed.key());
}

// A session the test scripts: configured or not, signed in or not, and its
// generation.
class ScriptedSession : public SessionPort {
 public:
  kit::Task<bool> restore() override { co_return false; }
  bool hasBearerToken() const override { return user; }
  // The id is 0 exactly when nobody is signed in, in step with the token, name and
  // hasCurrentUser(), which also follow the one user flag.
  long long currentUserId() const override { return user ? 5 : 0; }
  std::optional<std::string> currentUsername() const override {
    return user ? std::optional<std::string>("vera") : std::nullopt;
  }
  bool isConfigured() const override { return configured; }
  bool hasCurrentUser() const override { return user; }
  int generation() const override { return gen; }
  kit::Subscription onCurrentUserChanged(std::function<void()> fn) override {
    return changed.listen(std::move(fn));
  }
  void onAppResumed() override {}
  kit::Task<Share> getShare(std::string) override { throw std::runtime_error("none"); }

  // Writing these fields tells nobody. A test sets all the fields it wants first and then calls
  // notify(), so that listeners see one consistent state.
  bool configured = false, user = false;
  int gen = 0;
  kit::ChangeNotifier changed;
  void notify() { changed.notify_listeners(); }
};

// Finishes without waiting for anything, so the shell's playlist load ends with an empty list and
// no real backend is asked.
kit::Task<std::vector<core::Playlist>> noPlaylists() {
  co_return std::vector<core::Playlist>{};
}

// Runs the real root view against a scripted session and a virtual clock, drawing into an image.
// Tests install their slots, call start(), then alternate actions with frames(). The constructor
// saves the global slots, backend and session that the destructor restores.
class ShellPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  ShellPagesTest() : override_(clock_) {
    savedSlots_ = shellSlots();
    savedBackend_ = playlistBackend();
    playlistBackend().myPlaylists = noPlaylists;
    savedSession_ = appPorts().session;
    appPorts().session = &session;
  }
  ~ShellPagesTest() override {
    // The view tree goes first, while the session, preferences and settings it was built with are
    // still alive and the global hooks still in place.
    root.reset();
    appPorts().session = savedSession_;
    playlistBackend() = savedBackend_;
    shellSlots() = savedSlots_;
    i18n::uiLanguage().set("ru");
  }

  // May be called repeatedly in one test: the assignment destroys the previous root before setView
  // mounts a new view. Slots and session state the first frame depends on must be set beforehand.
  void start() {
    root = std::make_unique<kit::UiRoot>();
    root->setView(std::make_shared<RootApp>(prefs, settings));
    frames(2);
  }
  // Runs `n` frames `stepMs` apart.
  kit::CairoSurface frames(int n, int stepMs = 50) {
    // One surface serves all n frames, so the caller gets the state after the last one.
    kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 820));
    for (int i = 0; i < n; ++i) {
      clock_.advance(std::chrono::milliseconds(stepMs));
      // Milliseconds to microseconds, 50 to 50'000, keeping the frame time in step with clock_. A
      // large step is one late frame, not many small ones: frames(1, 3800) draws once, 3.8 s
      // later.
      nowUs_ += stepMs * 1000;
      root->beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root->render(cr.get(), {1280, 820});
      // Async work started by the input or the render gets its turn here, and its result is
      // visible from the next frame on. This is why tests ask for at least two frames after many
      // actions.
      clock_.settle();
    }
    return img;
  }
  // Installs a page for every tab that says which tab it is, and counts
  // how often each is made.
  void installCountingPages() {
    // Slots are indexed by the tab's enum value, so "slot 0" is home and "slot 4" is week;
    // reordering the enum changes these texts. Call it before start(), or the first home page is
    // not counted.
    for (std::size_t i = 0; i < kDesktopNavTabCount; ++i) {
      shellSlots().pages[i] = [this, i](const ShellPageArgs& args) -> kit::ViewPtr {
        ++made[Tab(i)];
        // Overwritten by each page made, whichever tab it is for, so a test reads it right after
        // opening the page it means.
        lastArgs = args;
        return kit::text("slot " + std::to_string(i), {});
      };
    }
  }
  // Looks the state up at each call, because a new start() or a new session generation replaces
  // the shell and with it the object. It throws, since gtest's ASSERT macros work only in
  // functions returning void.
  DesktopNavState& nav() {
    DesktopNavState* n = mountedShellNav();
    if (!n) throw std::runtime_error("no shell mounted");
    return *n;
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  ShellSlots savedSlots_;
  PlaylistBackend savedBackend_;
  SessionPort* savedSession_ = nullptr;
  ScriptedSession session;
  UiPreferences prefs;
  MemorySettings settings;
  std::unique_ptr<kit::UiRoot> root;
  std::int64_t nowUs_ = 1'000'000;
  // Reading made[tab] inserts a zero entry, so the comparison of the whole map has to come before
  // any such read.
  std::map<Tab, int> made;
  ShellPageArgs lastArgs;
};

TEST_F(ShellPagesTest, PagesAreBuiltOnFirstOpenOnlyAndAfreshForANewRecord) {
  // The slots must be in place before start(), whose first frames already build the home page.
  installCountingPages();
  start();
  // At start only the home page exists.
  EXPECT_EQ(made, (std::map<Tab, int>{{Tab::home, 1}}));
  EXPECT_TRUE(hasText(*root, "slot 0"));

  nav().select(Tab::week);
  frames(4);
  EXPECT_EQ(made[Tab::week], 1);
  EXPECT_TRUE(hasText(*root, "slot 4"));
  EXPECT_EQ(lastArgs.nav, &nav());
  EXPECT_EQ(lastArgs.record.tab, Tab::week);

  // Navigation changes that keep the record leave the page as it is.
  nav().setSideMode(DesktopSideMode::queue);
  frames(2);
  // setNavWidth returns a task; kit::spawn starts it without waiting, and the frames that follow
  // leave it time to finish.
  kit::spawn(nav().setNavWidth(300));
  frames(2);
  nav().setSearchQuery("typed");
  frames(2);
  EXPECT_EQ(made[Tab::week], 1);

  // Each visit of another record is a fresh page.
  nav().select(Tab::home);
  frames(4);
  // Once at start and once on the way back: a page that was left is not kept for reuse.
  EXPECT_EQ(made[Tab::home], 2);
  nav().openUserProfile("vera");
  frames(4);
  nav().openUserProfile("olga");
  frames(4);
  // The tab is the same both times; the different handle alone makes a new record and so a second
  // page.
  EXPECT_EQ(made[Tab::userProfile], 2);
  EXPECT_EQ(lastArgs.record.profileHandle, "olga");
  // Tabs that were not opened stay at zero. Search is among them although a query was set above:
  // typing alone does not build its page.
  for (Tab t : {Tab::search, Tab::library, Tab::settings, Tab::player})
    EXPECT_EQ(made[t], 0) << int(t);
}

TEST_F(ShellPagesTest, TheSearchPageGetsTheSubmitSerialAndTheClearAction) {
  installCountingPages();
  start();
  nav().select(Tab::search);
  frames(4);
  // Stops here if the search page was not made, because lastArgs would then still describe the
  // home page.
  ASSERT_EQ(made[Tab::search], 1);
  const int serial = lastArgs.submitSerial;
  // Calling an empty std::function throws std::bad_function_call, so its presence is asserted
  // before the call below.
  ASSERT_TRUE(lastArgs.clearSearch);
  nav().setSearchQuery("night");
  frames(2);
  lastArgs.clearSearch();
  frames(2);
  EXPECT_EQ(nav().searchQuery, "");
  EXPECT_EQ(lastArgs.submitSerial, serial);
}

TEST_F(ShellPagesTest, AnEmptyOrRefusingSlotShowsThePlainPageFrame) {
  int homeMade = 0;
  shellSlots().pageFor(Tab::home) = [&](const ShellPageArgs&) -> kit::ViewPtr {
    ++homeMade;
    return kit::text("home slot", {});
  };
  // A slot that answers null is treated like one that was not installed: the page's titled frame
  // appears.
  shellSlots().pageFor(Tab::history) = [](const ShellPageArgs&) -> kit::ViewPtr { return nullptr; };
  // The same null answer means something else for a collection: the home page takes its place, as
  // the last case checks.
  shellSlots().pageFor(Tab::collection) = [](const ShellPageArgs&) -> kit::ViewPtr {
    return nullptr;
  };
  start();
  struct Case {
    const char* name;
    std::function<void(DesktopNavState&)> open;
    std::string shown;
  };
  // The expected titles are Russian because the fixture leaves the UI language at "ru" after each
  // test. For an artist page the title is the name passed to openArtist.
  const Case cases[] = {
      {"empty slot", [](DesktopNavState& n) { n.select(Tab::week); }, "Моя неделя"},
      {"null answer", [](DesktopNavState& n) { n.select(Tab::history); }, "История"},
      {"artist", [](DesktopNavState& n) { n.openArtist("Aurora Quartet"); }, "Aurora Quartet"},
      // An album page with nothing to show, and a mix slot that refuses
      // the object, show the home page.
      {"album of nothing", [](DesktopNavState& n) { n.select(Tab::album); }, "home slot"},
      {"not a mix", [](DesktopNavState& n) { n.openCollection(std::any(3)); }, "home slot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run on one shell, so each navigates away from the page the case before it opened.
    c.open(nav());
    frames(4);
    EXPECT_TRUE(hasText(*root, c.shown));
  }
  // One build at start, one for the album of nothing and one for the refused mix. The last two
  // follow each other and both show home, yet the changed record still makes a new page.
  EXPECT_EQ(homeMade, 3);
}

TEST_F(ShellPagesTest, TheSidePanelOfTheOpenModeComesFromItsSlot) {
  std::vector<DesktopSideMode> made;
  shellSlots().sidePanels[std::size_t(DesktopSideMode::queue)] =
      [&](DesktopNavState&) -> kit::ViewPtr {
    made.push_back(DesktopSideMode::queue);
    return kit::text("queue slot", {});
  };
  // Installing the slot builds nothing; the function is called only once a shell shows the panel.
  EXPECT_TRUE(made.empty());
  // A 1280 px window opens the queue panel by itself at the first layout.
  start();
  frames(4);
  EXPECT_EQ(nav().sideMode, DesktopSideMode::queue);
  EXPECT_TRUE(hasText(*root, "queue slot"));
  // Checks that the slot was used, not how often: unlike pages, a panel may be built more than
  // once.
  EXPECT_FALSE(made.empty());
  // The lyrics slot is empty: its titled frame.
  nav().setSideMode(DesktopSideMode::lyrics);
  frames(4);
  EXPECT_TRUE(hasText(*root, "Текст"));
  EXPECT_FALSE(hasText(*root, "queue slot"));
}

TEST_F(ShellPagesTest, ThePlayerBarSlotGetsTheNavigationStateAndTheRoomAction) {
  ShellPlayerBarArgs got;
  shellSlots().playerBar = [&](const ShellPlayerBarArgs& args) -> kit::ViewPtr {
    // Copied out so the test can call openRoom later, after the builder has returned.
    got = args;
    return kit::text("bar slot", {});
  };
  start();
  EXPECT_TRUE(hasText(*root, "bar slot"));
  EXPECT_EQ(got.nav, &nav());
  ASSERT_TRUE(got.openRoom);
  const std::string room = i18n::translate("Слушать вместе");
  // The same words already stand in the sidebar, so hasText could not tell whether the dialog
  // opened; only the change in the count can.
  const int before = timesShown(*root, room);  // the sidebar entry
  got.openRoom();
  frames(6);
  // The room dialog's title joins the sidebar entry; the tab stays.
  EXPECT_EQ(timesShown(*root, room), before + 1);
  EXPECT_EQ(nav().tab, Tab::home);
  // On the player tab there is no bar.
  nav().select(Tab::player);
  frames(4);
  EXPECT_FALSE(hasText(*root, "bar slot"));
}

TEST_F(ShellPagesTest, SignInShowsOnlyWithAServiceAndNobodySignedIn) {
  // This slot takes no arguments: with nobody signed in there is no shell, hence no navigation
  // state to hand over.
  shellSlots().signInPage = [] { return kit::text("sign-in slot", {}); };
  struct Case {
    const char* name;
    bool configured, user, signIn;
  };
  const Case cases[] = {
      {"service, nobody signed in", true, false, true},
      {"service, signed in", true, true, false},
      // Nobody can sign in without a service: the signed-out shell.
      {"no service, nobody signed in", false, false, false},
      {"no service, a stored user", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.configured = c.configured;
    session.user = c.user;
    // A new root per case, built after the session fields are set, so the choice is made from
    // scratch and no change has to be announced.
    start();
    EXPECT_EQ(hasText(*root, "sign-in slot"), c.signIn);
    // Sign-in page and mounted shell exclude each other, and each case checks both sides. Of the
    // four combinations only "configured and no user" gives the sign-in page.
    EXPECT_EQ(mountedShellNav() != nullptr, !c.signIn);
  }
}

TEST_F(ShellPagesTest, SigningInAndOutSwitchesBetweenSignInAndAFreshShell) {
  session.configured = true;
  start();
  EXPECT_TRUE(hasText(*root, i18n::translate("Вход")));  // the empty sign-in slot
  EXPECT_EQ(mountedShellNav(), nullptr);

  session.user = true;
  session.gen = 1;
  // Sent after both fields are set; the generation goes from 0 to 1 together with the sign-in.
  session.notify();
  frames(2);
  ASSERT_NE(mountedShellNav(), nullptr);
  // Moves off the default tab on purpose: a rebuilt shell would start at home, so staying on
  // settings shows that the same shell lived on.
  nav().select(Tab::settings);
  frames(2);
  // A new user record in the same session keeps the shell where it is.
  session.notify();
  frames(2);
  EXPECT_EQ(nav().tab, Tab::settings);

  // Another session generation builds a fresh shell.
  session.gen = 2;
  session.notify();
  frames(2);
  // Back at home although settings was open: the navigation state belongs to the shell and went
  // with the old one.
  EXPECT_EQ(nav().tab, Tab::home);

  session.user = false;
  session.gen = 3;
  session.notify();
  frames(2);
  EXPECT_EQ(mountedShellNav(), nullptr);
  EXPECT_TRUE(hasText(*root, i18n::translate("Вход")));
}

TEST_F(ShellPagesTest, PushedPagesComeFromTheirSlotsWhenPushed) {
  // Each slot call appends its argument, so these vectors show how often a page was made as well
  // as for which code or handle.
  std::vector<std::string> shared, profiles;
  shellSlots().sharedPlaylistPage = [&](const std::string& code) -> kit::ViewPtr {
    shared.push_back(code);
    return kit::text("shared " + code, {});
  };
  shellSlots().profilePage = [&](const std::string& handle) -> kit::ViewPtr {
    profiles.push_back(handle);
    return kit::text("profile " + handle, {});
  };
  // Signed out with a service: no shell, so a profile link is pushed too.
  session.configured = true;
  start();
  frames(1);
  // Read after start(), since the port is there once the root view is running.
  NavigatorPort* port = appPorts().navigator;
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(shared.empty());
  port->openSharedPlaylist("c0de");
  // Eight frames of 50 ms, 400 ms in all, give the pushed route time to arrive before its text is
  // looked for.
  frames(8);
  EXPECT_EQ(shared, std::vector<std::string>{"c0de"});
  EXPECT_TRUE(hasText(*root, "shared c0de"));
  port->openProfileByHandle("olga");
  frames(8);
  EXPECT_EQ(profiles, std::vector<std::string>{"olga"});
  EXPECT_TRUE(hasText(*root, "profile olga"));
  // Each page was made once, however often its route rebuilt.
  EXPECT_EQ(shared.size(), 1u);
}

// The surface under the sidebar's left edge, at (3, 500).
TEST_F(ShellPagesTest, ThemeChangesFadeOver200MsAndAtOnceWithAnimationsOff) {
  // afterMs counts from the fade's first tick, not from the preference change, so a smooth fade at
  // 0 ms still shows the old surface. With animations off the new surface is there by that same
  // tick.
  struct Case {
    kit::AnimationQuality quality;
    int afterMs;
    double towardsNew;  // 0 = the old surface, 1 = the new one
  };
  const Case cases[] = {
      {kit::AnimationQuality::smooth, 0, 0.0},    {kit::AnimationQuality::smooth, 100, 0.5},
      {kit::AnimationQuality::smooth, 150, 0.75}, {kit::AnimationQuality::smooth, 199, 0.995},
      {kit::AnimationQuality::smooth, 200, 1.0},  {kit::AnimationQuality::smooth, 400, 1.0},
      {kit::AnimationQuality::off, 0, 1.0},
  };
  // obsidian_violet's surface #07070B, crimson_vinyl's #090608; the
  // blue channel runs 0x0B → 0x08.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.afterMs) + " ms, " + kit::toString(c.quality));
    // Each case sets the old theme again before start(), so the new root begins on it and the fade
    // of the case before leaves no trace.
    prefs.themePresetId.set("obsidian_violet");
    prefs.animationQuality.set(c.quality);
    start();
    frames(2);
    // Confirms the starting colour, so that a later mismatch points to the fade and not to the
    // set-up.
    EXPECT_EQ(pixel(frames(1).get(), 3, 500), 0x07070Bu);
    prefs.themePresetId.set("crimson_vinyl");
    frames(1, 16);             // the change's frame starts the fade
    auto img = frames(1, 16);  // its first tick
    // One frame that far ahead: the blend is computed from elapsed time, so the frames in between
    // are not needed.
    if (c.afterMs > 0) img = frames(1, c.afterMs);
    const std::uint32_t p = pixel(img.get(), 3, 500);
    // Shifts bind tighter than &, so this takes one byte: shift 16 is red, 8 green, 0 blue.
    const auto channel = [](std::uint32_t v, int shift) { return int(v >> shift & 0xFF); };
    auto expect = [&](int from, int to) {
      // Blue at 100 ms: 11 + (8 - 11) * 0.5 = 9.5, which std::lround takes to 10. The checks below
      // allow one level either way for rounding.
      return int(std::lround(from + (to - from) * c.towardsNew));
    };
    EXPECT_NEAR(channel(p, 16), expect(0x07, 0x09), 1);
    EXPECT_NEAR(channel(p, 8), expect(0x07, 0x06), 1);
    EXPECT_NEAR(channel(p, 0), expect(0x0B, 0x08), 1);
  }
}

TEST_F(ShellPagesTest, TheSidebarHighlightGlidesToTheSelectedEntry) {
  // From "Главная" (y 113) to "Моя неделя" (y 365), over "Профиль" (y 239).
  for (const auto quality : {kit::AnimationQuality::smooth, kit::AnimationQuality::off}) {
    SCOPED_TRACE(kit::toString(quality));
    prefs.animationQuality.set(quality);
    start();
    // The highlight has to rest on the home entry first, or the glide would have no known starting
    // point.
    EXPECT_EQ(pixel(frames(1, 16).get(), 20, 113), 0x9B7BFFu);
    nav().select(Tab::week);
    bool passedOver = false;
    kit::CairoSurface img(nullptr);
    // 30 frames of 16 ms are 480 ms; the short step matters, because a single long frame could
    // jump across the entry in between unseen.
    for (int i = 0; i < 30; ++i) {
      img = frames(1, 16);
      // Sampled in each frame and kept once true, as the highlight covers this point only for part
      // of the way.
      passedOver |= pixel(img.get(), 20, 239) == 0x9B7BFFu;
    }
    EXPECT_EQ(pixel(img.get(), 20, 365), 0x9B7BFFu);
    EXPECT_NE(pixel(img.get(), 20, 113), 0x9B7BFFu);
    // Both directions count: a smooth move must cross the middle entry, and with animations off it
    // must not be seen there.
    EXPECT_EQ(passedOver, quality == kit::AnimationQuality::smooth);
  }
}

TEST(ThemeFade, BlendsEveryRoleChannelByChannel) {
  kit::ColorScheme a, b;
  a.primary = kit::ArgbColor(0xFF000000);
  b.primary = kit::ArgbColor(0x80FF6420);
  a.surfaceVariant = kit::ArgbColor(0xFF102030);
  b.surfaceVariant = kit::ArgbColor(0xFF302010);
  const kit::ColorScheme half = lerpColorScheme(a, b, 0.5);
  // Alpha is blended too: 0xFF and 0x80 give 191.5, rounded up to 0xC0. Red 0x00 to 0xFF gives
  // 0x80, green 0x00 to 0x64 gives 0x32, blue 0x00 to 0x20 gives 0x10.
  EXPECT_EQ(half.primary.argb, 0xC0803210u);
  EXPECT_EQ(half.surfaceVariant.argb, 0xFF202020u);
  // The end points must come out exact over the whole scheme, with no rounding drift in any role.
  EXPECT_EQ(lerpColorScheme(a, b, 0), a);
  EXPECT_EQ(lerpColorScheme(a, b, 1), b);
}

TEST_F(ShellPagesTest, NoticesShowAsASnackBarInTheUiLanguageForFourSeconds) {
  i18n::uiLanguage().set("en");
  start();
  NoticePort* notices = appPorts().notices;
  ASSERT_NE(notices, nullptr);
  // The caller passes the Russian source text; the translation happens on the way to the screen,
  // so the checks look for English.
  notices->showNotice("Трек недоступен — пропускаю", 4);
  frames(2);
  EXPECT_TRUE(hasText(*root, "Track unavailable — skipping"));
  // The two frames above took 100 ms, so this one lands at 3.9 s, just inside the 4 s; the 300 ms
  // step below reaches 4.2 s, and two more frames let the bar go.
  frames(1, 3800);
  EXPECT_TRUE(hasText(*root, "Track unavailable — skipping"));
  frames(1, 300);
  frames(2);
  EXPECT_FALSE(hasText(*root, "Track unavailable — skipping"));
}

// The centre of the first paragraph showing `text`, in root coordinates.
std::optional<kit::Offset> centreOfText(kit::UiRoot& root, const std::string& text) {
  // Depth-first search that keeps the first match; once it is set, the remaining calls return at
  // once. Stays empty if no paragraph has exactly this text or there is no render root.
  std::optional<kit::Offset> found;
  std::function<void(kit::RenderNode*, kit::Offset)> walk = [&](kit::RenderNode* n,
                                                                kit::Offset at) {
    if (found) return;
    // Offsets are relative to the parent, so they add up on the way down. The parameter is a copy,
    // which leaves the siblings' starting point unchanged.
    at = {at.x + n->parentData().offset.x, at.y + n->parentData().offset.y};
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) {
      found = kit::Offset{at.x + n->size().width / 2, at.y + n->size().height / 2};
      return;
    }
    for (auto& c : n->children()) walk(c.get(), at);
  };
  if (root.renderRoot()) walk(root.renderRoot(), {0, 0});
  return found;
}

TEST_F(ShellPagesTest, ANoticeActionShowsTranslatedAndRunsOnceWhenTappedClosingTheNotice) {
  i18n::uiLanguage().set("en");
  start();
  NoticePort* notices = appPorts().notices;
  ASSERT_NE(notices, nullptr);
  int opened = 0;
  // The callback captures a local by reference, which works because the tap and the last frames
  // all happen inside this test.
  notices->showNoticeWithAction("Не получилось сохранить", 4, "Открыть", [&] { ++opened; });
  frames(2);
  EXPECT_TRUE(hasText(*root, "Couldn't save"));
  const std::optional<kit::Offset> at = centreOfText(*root, "Open");
  // Must stop the test when the label is missing, as *at would otherwise read an empty optional.
  ASSERT_TRUE(at.has_value());
  kit::testing::FakePointer mouse(*root, 1, kit::PointerDeviceKind::mouse);
  mouse.tap(*at);
  frames(2);
  // Exactly one: the tap runs the action and also closes the notice, long before its 4 s are over.
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(hasText(*root, "Couldn't save"));
  EXPECT_FALSE(hasText(*root, "Open"));
}

}  // namespace
}  // namespace zevo::ui
