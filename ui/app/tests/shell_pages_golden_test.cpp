// Every page of the shell in its slot (the plain page frame until its screen
// is installed), the side panel open and closed, and the sign-in slot, drawn
// headless at the default and the compact size in Russian and English and
// compared with goldens (ZEVO_UPDATE_GOLDENS=1 rewrites them).
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/main_shell.h"
#include "ui/app/root_app.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/frame/tests/shell_fixture.h"
#include "ui/shell/search/unified_search_slot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using Tab = DesktopNavTab;

// Signed out with a service configured: the sign-in screen.
class SignedOutSession : public SessionPort {
 public:
  // Completes with false, so nothing in this session ever turns into a signed-in user; shoot()
  // relies on that to stay on the sign-in screen.
  kit::Task<bool> restore() override { co_return false; }
  bool hasBearerToken() const override { return false; }
  long long currentUserId() const override { return 0; }
  std::optional<std::string> currentUsername() const override { return std::nullopt; }
  bool isConfigured() const override { return true; }
  void onAppResumed() override {}
  // There is no co_await or co_return here, so this is a plain function and the throw happens at
  // the call itself, not when the task is awaited.
  kit::Task<Share> getShare(std::string) override { throw std::runtime_error("none"); }
};

native::Track seed() {
  native::Track t;
  t.source = "soundcloud";
  t.id = "42";
  t.title = "Northern Lights";
  t.artist = "Aurora Quartet";
  return t;
}

// One picture: name becomes part of the golden's file name, and open runs on the mounted shell's
// navigation state after the first frame.
struct Shot {
  const char* name;
  std::function<void(DesktopNavState&)> open;  // null: the sign-in screen
};

// Built once and shared by each size and language. Names must stay unique, because two shots with
// one name would be compared with the same golden file.
const std::vector<Shot>& shots() {
  static const std::vector<Shot> all = {
      {"home", [](DesktopNavState&) {}},
      {"search", [](DesktopNavState& n) { n.select(Tab::search); }},
      {"library", [](DesktopNavState& n) { n.select(Tab::library); }},
      {"library_playlist", [](DesktopNavState& n) { n.openLibraryCollection("p1"); }},
      {"favorites", [](DesktopNavState& n) { n.select(Tab::favorites); }},
      {"week", [](DesktopNavState& n) { n.select(Tab::week); }},
      {"history", [](DesktopNavState& n) { n.select(Tab::history); }},
      {"profile", [](DesktopNavState& n) { n.select(Tab::profile); }},
      {"settings", [](DesktopNavState& n) { n.select(Tab::settings); }},
      {"account", [](DesktopNavState& n) { n.select(Tab::account); }},
      {"notifications", [](DesktopNavState& n) { n.select(Tab::notifications); }},
      {"together", [](DesktopNavState& n) { n.select(Tab::together); }},
      {"player", [](DesktopNavState& n) { n.select(Tab::player); }},
      {"user_profile", [](DesktopNavState& n) { n.openUserProfile("vera"); }},
      {"artist", [](DesktopNavState& n) { n.openArtist("Aurora Quartet", seed()); }},
      {"shared_playlist", [](DesktopNavState& n) { n.openSharedPlaylist("c0de"); }},
      {"album", [](DesktopNavState& n) { n.openAlbumForTrack(seed()); }},
      {"collection", [](DesktopNavState& n) { n.openCollection(std::any(1), "mix"); }},
      // Set, not toggled: a 1280 px window has opened the queue by itself.
      {"home_side_queue", [](DesktopNavState& n) { n.setSideTab(DesktopSideMode::queue); }},
      {"week_side_lyrics",
       [](DesktopNavState& n) {
         n.select(Tab::week);
         n.setSideMode(DesktopSideMode::lyrics);
       }},
      {"sign_in", nullptr},
  };
  return all;
}

// Replaces process-wide state (playlist backend, playback, slots, session, language) with still,
// scripted versions and puts it back afterwards, so other tests in the same binary don't inherit
// it.
class ShellPagesGoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  // override_ is built from clock_, so clock_ has to be declared first: members are constructed in
  // declaration order and destroyed in reverse.
  ShellPagesGoldenTest() : override_(clock_) {
    // A copy of the whole backend is taken before the next line changes one of its members; the
    // destructor writes the copy back.
    savedBackend_ = playlistBackend();
    playlistBackend().myPlaylists = shell_fixture::twoPlaylists;
    installShellPlayback(&playback_);
    savedSlots_ = shellSlots();
    shellSlots().search = [](ShellSearchHandles h) {
      return makeUnifiedSearchSlot(std::move(h), QuickSearchSources{});
    };
    savedSession_ = appPorts().session;
    // At rest: the goldens show where each switch ends.
    prefs.animationQuality.set(kit::AnimationQuality::off);
  }
  // The body runs before the members are destroyed, so the global pointers to signedOut_ and
  // playback_ are withdrawn while both objects still exist.
  ~ShellPagesGoldenTest() override {
    appPorts().session = savedSession_;
    shellSlots() = savedSlots_;
    installShellPlayback(nullptr);
    playlistBackend() = savedBackend_;
    i18n::uiLanguage().set("ru");
  }

  // Draws one shot in a fresh UiRoot and returns the surface as the third frame left it. Throws if
  // a shot that needs the shell finds none mounted.
  kit::CairoSurface shoot(const Shot& shot, kit::Size size) {
    // Must precede setView and the first frame, where the root view picks its screen: a null
    // session leads to the shell, signedOut_ to the sign-in screen.
    appPorts().session = shot.open ? nullptr : &signedOut_;
    kit::UiRoot root;
    root.setView(std::make_shared<RootApp>(prefs, settings));
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    // The first frame builds the shell and starts the playlist load; the
    // others show the page opened after it.
    for (int i = 0; i < 3; ++i) {
      // mountedShellNav() has something to return only once frame 0 has built the shell, so
      // navigation waits for i == 1. Frames 1 and 2 then draw the opened page.
      if (i == 1 && shot.open) {
        DesktopNavState* nav = mountedShellNav();
        if (!nav) throw std::runtime_error("no shell");
        shot.open(*nav);
      }
      // The async clock and the frame time must move together: 50 ms here and 50'000 µs on the
      // next line, 150 ms over the three frames.
      clock_.advance(std::chrono::milliseconds(50));
      nowUs_ += 50'000;
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), size);
      // Runs after the render, so work that the frame started is given its turn before the next
      // frame is drawn.
      clock_.settle();
    }
    return img;
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  shell_fixture::StillPlayback playback_;
  PlaylistBackend savedBackend_;
  ShellSlots savedSlots_;
  SessionPort* savedSession_ = nullptr;
  SignedOutSession signedOut_;
  UiPreferences prefs;
  MemorySettings settings;
  test::TempDir out;
  // In microseconds. It carries on from one shot to the next instead of restarting, so frame times
  // keep growing just as clock_ does.
  std::int64_t nowUs_ = 1'000'000;
};

TEST_F(ShellPagesGoldenTest, EveryPageSidePanelAndSignInAtBothSizesInBothLanguages) {
  for (const char* lang : {"ru", "en"}) {
    // Set before shoot() builds the view tree, so each picture starts out in its language.
    i18n::uiLanguage().set(lang);
    for (const kit::Size size : {kit::Size{1280, 820}, kit::Size{1000, 700}}) {
      for (const Shot& shot : shots()) {
        // For example "pages_home_1280x820_ru"; it serves both as the trace label and as the PNG's
        // base name.
        const std::string name = std::string("pages_") + shot.name + "_" +
                                 std::to_string(int(size.width)) + "x" +
                                 std::to_string(int(size.height)) + "_" + lang;
        SCOPED_TRACE(name);
        auto img = shoot(shot, size);
        const fs::path golden =
            fs::path(ZEVO_SOURCE_DIR) / "ui/app/tests/golden/pages" / (name + ".png");
        // EXPECT rather than ASSERT: with 2 languages, 2 sizes and 21 shots, one run reports all
        // mismatches among the 84 pictures instead of stopping at the first.
        EXPECT_TRUE(zevo::test::matches_golden(img.get(), golden, out.path(), {24, 400, {}}));
      }
    }
  }
}

}  // namespace
}  // namespace zevo::ui
