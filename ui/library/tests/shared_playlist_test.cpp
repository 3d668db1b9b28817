// Published playlists on the real core and the fake service: publishing a
// playlist, the one loader (rejected tracks left out, durations from the
// answer, name and owner trimmed, the saved copy found), the like count
// never below 0, and the pushed page saving a copy into the library and a
// shell page whose code changed showing only the newer answer.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/fake_shared_playlists.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/native_errors.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/library/import_rules.h"
#include "ui/library/import_wizard.h"
#include "ui/library/playlist_share.h"
#include "ui/library/shared_playlist_data.h"
#include "ui/library/shared_playlist_page.h"
#include "ui/library/tests/recording_playback.h"
#include "ui/menus/menus_module.h"
#include "ui/service/api_exception.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Runs the main context on this thread until the condition holds or the limit passes, and returns
// false on timeout. The condition is tested before the clock, so one that already holds wins even
// with a spent limit. It runs again on each pass, which is why callers render a frame inside it. A
// pass that found no work sleeps 1 ms rather than spinning.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (kit::drain_main_context() == 0) g_usleep(1000);
  }
  return true;
}

// Blocks the test until the task ends and returns its value. A failure of the task comes out here
// as an exception, which the checks for unknown codes rely on.
template <class T>
T await(kit::Task<T> task) {
  return kit::block_on(std::move(task));
}

// Builds a minimal track: the source and artist are fixed, while artwork and duration keep their
// defaults. Tests that need either one set it on the copy they get back.
core::Track track(std::string id, std::string title) {
  core::Track t;
  t.source = "soundcloud";
  t.id = std::move(id);
  t.title = std::move(title);
  t.artist = "Dawn Patrol";
  return t;
}

// The paragraph with this text and where its centre lies in the root.
kit::RenderParagraph* findText(kit::RenderNode* n, const std::string& text, kit::Offset at,
                               kit::Offset* centre) {
  // The position is passed by value, so each branch adds up its own chain of parent offsets and
  // siblings do not disturb one another. The sum is the node's top left corner in the root.
  at = {at.x + n->parentData().offset.x, at.y + n->parentData().offset.y};
  // The whole text has to match, not a part of it, and the first match in depth-first order wins.
  // The centre is written only on a match, so callers must check the pointer before they use it.
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) {
    *centre = {at.x + p->size().width / 2, at.y + p->size().height / 2};
    return p;
  }
  for (auto& c : n->children()) {
    if (auto* found = findText(c.get(), text, at, centre)) return found;
  }
  return nullptr;
}

// Drives pages through a real UI root that draws into an image. The servers, the temporary
// directory and the core's library are shared by the whole suite, while the root and the image are
// new for each test. Playlists put on the service and copies saved into the library therefore
// outlive the test that made them, so codes and names should be chosen with the other tests in
// mind.
class SharedPlaylists : public ::testing::Test {
 public:
  // Order matters here: the directories and service addresses go into the environment before the
  // core starts and opens its library, so nothing it reads from there at start can point at the
  // user's own files or at real services.
  static void SetUpTestSuite() {
    // Held through static pointers because gtest makes a new fixture object for each test, while
    // this state has to stay the same across the suite.
    dir_ = new zevo::test::TempDir();
    for (const char* var : {"HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
      setenv(var, dir_->path().c_str(), 1);
    // Stands in for the outside music sites over TLS. Its certificate authority is handed over
    // through the variable set next.
    outside_ = new zevo::test::TestServer(zevo::test::TestServer::Options{.tls = true});
    setenv("ZEVO_TEST_CA_FILE", outside_->ca_file().c_str(), 1);
    // Spotify pages are looked for under this prefix, so a test that needs one adds a route
    // starting with /sp/, as the wizard tests do.
    setenv("ZEVO_SPOTIFY_WEB_BASE", outside_->url("/sp/").c_str(), 1);
    // The other providers are pointed at a path for which these tests add no route. The wizard
    // tests rely on this: a transfer finds no provider and stays waiting until it is cancelled.
    for (const char* var :
         {"ZEVO_YT_WEB_URL", "ZEVO_YT_MUSIC_URL", "ZEVO_SC_API_URL", "ZEVO_SC_SITE_URL"})
      setenv(var, outside_->url("/none").c_str(), 1);
    service_ = new zevo::test::FakeService();
    shared_ = new zevo::test::FakeSharedPlaylists(*service_);
    setenv("ZEVO_SERVICE_URL", service_->base_url().c_str(), 1);
    registerSourceTreeFonts();
    auto& core = native::NativeCore::instance();
    // The core is one object for the whole process, so another suite may have started it already.
    // If the start throws, the assertion leaves this function and the library is not opened.
    if (!core.initialised()) {
      ASSERT_NO_THROW(await(core.init()));
    }
    await(native::initLibrary((dir_->path() / "library").string()));
  }

  // Several tests switch to English and do not switch back, while most of the texts looked up here
  // are Russian, so the language is set again before each test.
  void SetUp() override { i18n::uiLanguage().set("ru"); }
  void TearDown() override { root_.setView(nullptr); }

  // Mounts a page under a navigator with the current size and without animations, then draws it
  // once. The size is copied into the media data here, so a test must change size_ before this
  // call for the page to be laid out at it.
  void show(kit::ViewPtr page) {
    kit::MediaData media;
    media.size = size_;
    media.disableAnimations = true;
    // The old view is taken down first, so the new page begins with its own state instead of being
    // treated as an update of the one before. Tests that open the same code twice count on that.
    root_.setView(nullptr);
    root_.setView(
        kit::navigator([media, page](kit::BuildContext&) { return kit::mediaScope(media, page); }));
    frame();
  }
  // Draws into a fresh image, so nothing of an earlier frame shows through. The text lookups and
  // tap positions used by the tests refer to the tree as this last drawing left it.
  void frame() {
    img_ = kit::CairoSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img_.get()));
    root_.render(cr.get(), size_);
  }
  ::testing::AssertionResult golden(const std::string& name) {
    // Compares the image of the last frame drawn, and draws nothing itself. Whatever the picture
    // should show must have been waited for with shows() first.
    auto path =
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/library/tests/golden" / (name + ".png");
    return zevo::test::matches_golden(img_.get(), path, dir_->path(), {24, 400, {}});
  }
  // Waits up to the default 20 s for a text, rendering before each look because an answer that has
  // arrived is not in the tree until the page is built again. Use this for whatever depends on a
  // request, and hasText() for what must be there already.
  bool shows(const std::string& text) {
    return pumpUntil([&] {
      frame();
      return hasText(text);
    });
  }
  // Compares whole strings: a line such as "2 трека · от vera" is not found by "vera". The same
  // holds for absence checks, which pass when the text is merely part of a longer one.
  bool hasText(const std::string& text) {
    for (const auto& t : kit::testing::textsOf(root_))
      if (t == text) return true;
    return false;
  }
  // Clicks the centre of the first paragraph with this exact text, then draws one frame. That
  // frame shows immediate changes, but results of a request still have to be waited for. The
  // assertion ends this helper and not the calling test, which goes on with a failure recorded.
  void tapText(const std::string& text) {
    kit::Offset centre{0, 0};
    ASSERT_TRUE(findText(root_.renderRoot(), text, {0, 0}, &centre)) << text;
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.tap(centre);
    frame();
  }

  static zevo::test::TempDir* dir_;
  static zevo::test::FakeService* service_;
  static zevo::test::FakeSharedPlaylists* shared_;
  static zevo::test::TestServer* outside_;
  kit::UiRoot root_;
  kit::CairoSurface img_;
  // The default window. Tests that compare pictures at another size overwrite it, and since the
  // fixture is new for each test the change does not leak into the next one.
  kit::Size size_{1000, 700};
};
zevo::test::TempDir* SharedPlaylists::dir_ = nullptr;
zevo::test::FakeService* SharedPlaylists::service_ = nullptr;
zevo::test::TestServer* SharedPlaylists::outside_ = nullptr;
zevo::test::FakeSharedPlaylists* SharedPlaylists::shared_ = nullptr;

TEST_F(SharedPlaylists, PublishingSendsTheTracksAndAnswersTheLink) {
  // One track has artwork and the other has none, so that both forms of the field can be checked
  // in the request that was sent.
  core::Track withArt = track("1", "Night Drive");
  withArt.artwork = "https://img.example/1.jpg";
  const std::string url =
      await(apiSharePlaylist(apiClient(), "local-7", "Дорога", {withArt, track("2", "Morning")}));
  EXPECT_EQ(url, shared_->link("s1"));
  const Json sent = Json::parse(shared_->lastPublished());
  EXPECT_EQ(sent["local_id"], "local-7");
  EXPECT_EQ(sent["name"], "Дорога");
  ASSERT_EQ(sent["tracks"].size(), 2u);
  EXPECT_EQ(sent["tracks"][0]["artwork"], "https://img.example/1.jpg");
  EXPECT_TRUE(sent["tracks"][1]["artwork"].is_null());
  // The two missing values are sent differently: absent artwork becomes an explicit null, while an
  // unknown duration leaves its key out altogether.
  EXPECT_FALSE(sent["tracks"][0].contains("duration_sec"));
}

TEST_F(SharedPlaylists, TheLoaderKeepsBuiltTracksTakesDurationsAndTrimsNameAndOwner) {
  // Five entries for three tracks. A has no duration_sec, so its duration of 215 is taken. B has
  // duration_sec 0, and being present it keeps the 99 beside it from being used. C has a local
  // source and is dropped, as is the bare string. D keeps its fraction, 61.5.
  shared_->put("mix", R"({"name":"  Night mix ","owner":" vera ","tracks":[
      {"source":"youtube","id":"trackA00010","title":"A","artist":"X","duration":215},
      {"source":"youtube","id":"trackA00011","title":"B","artist":"X","duration_sec":0,"duration":99},
      {"source":"local","id":"/etc/passwd","title":"C","artist":"X"},
      "not a map",
      {"source":"youtube","id":"trackA00012","title":"D","artist":"X","duration_sec":61.5}]})");
  const SharedPlaylistData d = await(loadSharedPlaylist(apiClient(), "mix"));
  EXPECT_EQ(d.name, "Night mix");
  EXPECT_EQ(d.owner, "vera");
  // With C and the string left out, D moves up from the fifth place to index 2.
  ASSERT_EQ(d.tracks.size(), 3u);
  EXPECT_EQ(d.tracks[0].id, "trackA00010");
  EXPECT_DOUBLE_EQ(d.tracks[0].duration_sec, 215);
  EXPECT_FALSE(d.tracks[1].duration_sec > 0);
  EXPECT_DOUBLE_EQ(d.tracks[2].duration_sec, 61.5);
  EXPECT_FALSE(d.savedId);
  // Without tracks nothing is looked for; an unknown code fails.
  shared_->put("empty", R"({"name":"E"})");
  // An answer without a tracks key counts as an empty playlist and not as a failure.
  EXPECT_TRUE(await(loadSharedPlaylist(apiClient(), "empty")).tracks.empty());
  EXPECT_ANY_THROW(await(loadSharedPlaylist(apiClient(), "nope")));
  // A code that is not a plain segment stays one segment.
  EXPECT_EQ(sharedPlaylistPath("a/../b c"), "/api/share/playlist/a%2F%2E%2E%2Fb%20c");
}

TEST(SharedPlaylistRules, TheSavedCopyIsTheSameTracksInTheSameOrderUnderTheTrimmedName) {
  const std::vector<core::Track> tracks = {track("1", "A"), track("2", "B")};
  // The first has the right name but the tracks reversed, the second the right tracks under
  // another name. The third matches once its name is trimmed, and it wins over the fourth because
  // it comes earlier.
  const std::vector<core::Playlist> mine = {
      {"p0", "Night", {track("2", "B"), track("1", "A")}},
      {"p1", "Other", tracks},
      {"p2", "  Night  ", tracks},
      {"p3", "Night", tracks},
  };
  EXPECT_EQ(savedCopyOf(mine, "Night", tracks), "p2");
  // The lists must be equal in full: one track that begins the stored playlist is not enough. An
  // empty list matches nothing, so an empty shared playlist is not reported as saved.
  EXPECT_FALSE(savedCopyOf(mine, "Night", {track("1", "A")}));
  EXPECT_FALSE(savedCopyOf(mine, "Night", {}));
  // The signature joins source and id in list order and leaves titles out, so a track that was
  // renamed still counts as the same one.
  EXPECT_EQ(tracksSignature(tracks), "soundcloud:1|soundcloud:2");
}

TEST(SharedPlaylistRules, LikeCountsAreWholeAndNeverBelowZero) {
  struct Case {
    const char* answer;
    long long fallback;
    bool liked;
    long long likes;
  };
  // A missing count takes the fallback, as with 7 here, and a negative one becomes 0. A fraction
  // is cut, so 2.9 gives 2. The string "yes" is not a boolean and reads as not liked. 1e300 does
  // not fit a long long, so the count stops at 10 to the 15th instead of being converted as it is.
  for (const Case& c : std::vector<Case>{{R"({"liked":true,"likes":4})", 0, true, 4},
                                         {R"({"likes":-3})", 0, false, 0},
                                         {R"({"liked":"yes","likes":2.9})", 0, false, 2},
                                         {R"({"liked":false})", 7, false, 7},
                                         {R"({"likes":1e300})", 0, false, 1000000000000000}}) {
    SCOPED_TRACE(c.answer);
    const SharedLikes l = sharedLikesOf(Json::parse(c.answer), c.fallback);
    EXPECT_EQ(l.liked, c.liked);
    EXPECT_EQ(l.likes, c.likes);
  }
}

TEST_F(SharedPlaylists, ThePushedPageSavesACopyIntoTheLibraryAndFindsItWhenOpenedAgain) {
  shared_->put("road", R"({"name":"Road trip","owner":"vera","tracks":[
      {"source":"youtube","id":"trackB00021","title":"Highway","artist":"Kettle","duration":200},
      {"source":"youtube","id":"trackB00022","title":"Exit","artist":"Kettle","duration":100}]})");
  show(publicPlaylistPage("road"));
  ASSERT_TRUE(shows("Road trip"));
  // The count and the owner; the pushed page gives no total time.
  EXPECT_TRUE(hasText("2 трека · от vera"));
  tapText("Сохранить себе");
  // The label changes once the copy is saved, so waiting for it makes the library read that
  // follows find the playlist.
  ASSERT_TRUE(shows("Сохранено"));
  const auto mine = await(native::myPlaylists());
  auto copy =
      std::find_if(mine.begin(), mine.end(), [](const auto& p) { return p.name == "Road trip"; });
  ASSERT_NE(copy, mine.end());
  ASSERT_EQ(copy->tracks.size(), 2u);
  EXPECT_EQ(copy->tracks[0].id, "trackB00021");
  // A new page finds the copy at once.
  show(publicPlaylistPage("road"));
  // The name appears when the loader has answered, and the saved label then has to come from the
  // library, since the new page has not been tapped.
  ASSERT_TRUE(shows("Road trip"));
  EXPECT_TRUE(shows("Сохранено"));
  // A page whose code is unknown says so.
  show(publicPlaylistPage("gone"));
  EXPECT_TRUE(shows("Плейлист не найден или удалён"));
}

// The pushed page plays the playlist it read: "Слушать" and a tapped row
// hand the player the page's one list to share (not a copy each), the row
// from its own place.
TEST_F(SharedPlaylists, ThePushedPageHandsThePlayerItsOwnListToShare) {
  library_testing::RecordingPlayback player;
  // The shell keeps a plain pointer to a local object, so it has to be taken back before the test
  // ends.
  installShellPlayback(&player);
  shared_->put("road", R"({"name":"Road trip","owner":"vera","tracks":[
      {"source":"youtube","id":"trackB00021","title":"Highway","artist":"Kettle","duration":200},
      {"source":"youtube","id":"trackB00022","title":"Exit","artist":"Kettle","duration":100}]})");
  show(publicPlaylistPage("road"));
  ASSERT_TRUE(shows("Exit"));
  tapText("Слушать");
  tapText("Exit");
  // Taken back before the checks that follow, because a failed assertion returns from the test at
  // once and the player would go out of scope while still installed.
  installShellPlayback(nullptr);
  ASSERT_EQ(player.shared.size(), 2u);
  // Compares the pointers and not the contents: both taps must hand over the very same list
  // object. Two equal copies would fail here.
  EXPECT_EQ(player.shared[0], player.shared[1]);
  ASSERT_EQ(player.shared[0]->size(), 2u);
  EXPECT_EQ((*player.shared[0])[1].id, "trackB00022");
  ASSERT_EQ(player.queues.size(), 2u);
  // The second member is the starting index. The button starts at 0 and the tapped "Exit", the
  // second row, starts at 1.
  EXPECT_EQ(player.queues[0].second, 0);
  EXPECT_EQ(player.queues[1].second, 1);
}

TEST_F(SharedPlaylists, ARowsMoreButtonAndASecondaryClickOpenTheTrackMenu) {
  shared_->put("menu", R"({"name":"Menu mix","owner":"vera","tracks":[
      {"source":"youtube","id":"trackM00031","title":"Lantern","artist":"Kettle","duration":200}]})");
  struct Case {
    const char* name;
    bool secondaryClick;  // else the row's "more" button
  };
  // The page is shown anew for each case, so the menu opened by the first is gone before the
  // second looks for its items. The check that the item is absent would fail otherwise.
  for (const Case& c : {Case{"more button", false}, Case{"secondary click", true}}) {
    SCOPED_TRACE(c.name);
    show(publicPlaylistPage("menu"));
    ASSERT_TRUE(shows("Lantern"));
    EXPECT_FALSE(hasText("Добавить в очередь"));
    kit::Offset centre{0, 0};
    // The title gives the height of the row for both cases. For the button, x is moved to its
    // middle: in the window 1000 wide that is 1000 - 20 - 6 - 20 = 954, half of the button's 40 in
    // from its right edge.
    ASSERT_TRUE(findText(root_.renderRoot(), "Lantern", {0, 0}, &centre));
    // The menu button closes the row, at the list's right edge (the page's
    // inset of 20 and the row's own 6), 40 wide.
    if (!c.secondaryClick) centre.x = size_.width - 20 - 6 - 20;
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    if (c.secondaryClick) {
      mouse.down(centre, kit::kButtonSecondary);
      mouse.up();
    } else {
      mouse.tap(centre);
    }
    EXPECT_TRUE(shows("Добавить в очередь"));
    EXPECT_TRUE(hasText("Включить следующим"));
  }
}

TEST_F(SharedPlaylists, ACodeSwitchDuringALoadShowsOnlyTheNewerPlaylist) {
  shared_->put("slow", R"({"name":"Slow one","tracks":[]})");
  // Long enough for the code to be switched while this request is still unanswered.
  shared_->delay("slow", 400ms);
  shared_->put("fast", R"({"name":"Fast one","tracks":[]})");
  MemorySettings settings;
  DesktopNavState nav(settings);
  // The builder runs again when this value changes, so the page already mounted receives the new
  // code. Calling show() a second time would mount a new page and would not test the switch.
  kit::ValueNotifier<std::string> code("slow");
  show(kit::listenableBuilder(
      code, [&](kit::BuildContext&) { return sharedPlaylistPage(&nav, code.value()); }));
  // The slow request is on its way before the switch.
  ASSERT_TRUE(pumpUntil([&] {
    frame();
    // Looks at the service's log and not at the screen: without a request known to be out, the
    // switch could come before the page had asked for anything, and the late answer would never be
    // put to the test.
    return !service_->requests_to("GET", "/api/share/playlist/slow").empty();
  }));
  code.set("fast");
  ASSERT_TRUE(shows("Fast one"));
  // 700 ms is more than the 400 ms delay, so the late answer has time to arrive before the page is
  // checked.
  const auto until = std::chrono::steady_clock::now() + 700ms;
  // A timed wait: the condition holds only when the time is up. Frames go on being drawn
  // meanwhile, so an answer wrongly accepted would reach the screen.
  pumpUntil([&] {
    frame();
    return std::chrono::steady_clock::now() > until;
  });
  EXPECT_TRUE(hasText("Fast one"));
  EXPECT_FALSE(hasText("Slow one"));
}

TEST_F(SharedPlaylists, TheLikeToggleFollowsTheService) {
  shared_->put("liked", R"({"name":"L","tracks":[]})");
  shared_->setLikes("liked", 2);
  // The same call likes and unlikes, and the service decides which: the first takes the count from
  // 2 to 3, the second brings it back to 2. The reading in between shows that the state is kept by
  // the service and not just echoed.
  SharedLikes l = await(toggleSharedLike(apiClient(), "liked", 2));
  EXPECT_TRUE(l.liked);
  EXPECT_EQ(l.likes, 3);
  l = await(fetchSharedLikes(apiClient(), "liked"));
  EXPECT_TRUE(l.liked);
  l = await(toggleSharedLike(apiClient(), "liked", 3));
  EXPECT_FALSE(l.liked);
  EXPECT_EQ(l.likes, 2);
  // The count is asked past every cache, and the toggle sends no body.
  const auto asked = service_->requests_to("GET", "/api/share/playlist/liked/likes");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().header("Cache-Control"), std::optional<std::string>("no-cache"));
  const auto toggled = service_->requests_to("POST", "/api/share/playlist/liked/like");
  // Both directions go to the same address with the same method, so two calls leave two requests.
  ASSERT_EQ(toggled.size(), 2u);
  EXPECT_EQ(toggled.back().body, "");
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

TEST_F(SharedPlaylists, CopyingALinkPublishesThePlaylistAndItsToastSharesTheText) {
  kit::MemoryClipboard clipboard;
  std::vector<std::string> said;
  std::function<void()> action;
  ShareOutlet out;
  out.clipboard = &clipboard;
  // Records what a toast would say, with its button label in brackets. The action is kept only
  // when there is one, so a later toast without a button does not wipe out the one to be pressed.
  out.say = [&](std::string text, std::string label, std::function<void()> a) {
    said.push_back(text + (label.empty() ? "" : " [" + label + "]"));
    if (a) action = a;
  };
  // An empty playlist ends in a message of its own, without a button.
  await(copyPlaylistLink(out, {"p9", "Empty", {}}));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "В плейлисте пока нет треков");
  await(
      copyPlaylistLink(out, {"p9", "Drive", {track("1", "A"), track("2", "B"), track("3", "C")}}));
  ASSERT_EQ(said.size(), 2u);
  std::optional<std::string> copied;
  // The memory clipboard answers before the call returns, so the value can be checked on the next
  // line without pumping.
  clipboard.requestText([&](std::optional<std::string> t) { copied = t; });
  ASSERT_TRUE(copied);
  EXPECT_EQ(said[1], "Ссылка скопирована: " + *copied + " [Поделиться]");
  EXPECT_NE(copied->find("/p/s"), std::string::npos);
  ASSERT_TRUE(action);
  // Pressing the toast's button replaces the bare link on the clipboard with a text whose first
  // line is the name and the track count.
  action();
  clipboard.requestText([&](std::optional<std::string> t) { copied = t; });
  // Takes the first line with its line break. Were there no break, npos + 1 would wrap round to 0
  // and give an empty string, so the check would fail cleanly instead of throwing.
  EXPECT_EQ(copied->substr(0, copied->find('\n') + 1), "Drive · 3 трека\n");
  EXPECT_EQ(said.back(), "Ссылка и название скопированы — вставьте их, куда хотите");
  // The service refuses: its own message.
  service_->queue("POST", "/api/share/playlist",
                  {zevo::test::FakeService::error(429, "rate_limited")});
  await(copyPlaylistLink(out, {"p9", "Drive", {track("1", "A")}}));
  // The refusal is an answer from the service, so the text blaming the connection must not be
  // shown for it.
  EXPECT_NE(said.back(), "Не получилось — проверь интернет");
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

TEST(ImportRules, ServiceRepliesBecomePreviewsOrTheTextToShow) {
  struct Case {
    const char* reply;
    const char* failure;  // "" when it parses
    std::string name;
    std::size_t entries;
  };
  // An error is trimmed and shown, and a blank one falls back to the general text, as do an empty
  // list and a service that is not a string. A list whose items are all unusable has a text of its
  // own. An empty name is replaced by the service's, an item without a title is dropped, and a
  // blank track id loses the match but keeps the entry.
  const std::vector<Case> cases = {
      {R"({"error":"  Приватный плейлист "})", "Приватный плейлист", "", 0},
      {R"({"error":"  "})", "Плейлист закрыт или не найден", "", 0},
      {R"({"service":"spotify","items":[]})", "Плейлист закрыт или не найден", "", 0},
      {R"({"service":"spotify","items":[{"title":" "},7]})", "В плейлисте нет доступных треков", "",
       0},
      {R"({"service":"spotify","name":"","items":[{"title":"A","artist":"B"},{"artist":"no title"}]})",
       "", "spotify", 1},
      {R"({"service":"spotify","name":" Mix ","items":[{"title":"A","track":{"source":"youtube","id":" "}}]})",
       "", "Mix", 1},
      {R"({"service":5,"items":[{"title":"A"}]})", "Плейлист закрыт или не найден", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    try {
      const core::ImportPreview p = parseServicePreview(Json::parse(c.reply));
      // Reached only when parsing succeeded, so a case that expected a failure is caught here. In
      // the other direction, an unexpected exception is compared with "" in the handler and fails
      // there.
      EXPECT_STREQ(c.failure, "");
      EXPECT_EQ(p.name, c.name);
      EXPECT_EQ(p.entries.size(), c.entries);
      for (const auto& e : p.entries) EXPECT_FALSE(e.matched);  // an empty id matches nothing
    } catch (const std::exception& e) {
      // The text is made from the exception being handled, so this call has to stay inside the
      // catch block.
      EXPECT_EQ(importErrorText(std::current_exception()), c.failure);
    }
  }
  // The matched track brings only its source, id and artwork. Title, artist and the 215 s are
  // filled in from the item around it, and the url stays empty because none was given.
  const core::ImportPreview m = parseServicePreview(Json::parse(
      R"({"service":"youtube","name":"N","items":[{"title":"T","artist":"A","duration_sec":215,
          "track":{"source":"youtube","id":"abcdef123","artwork":"https://i/1.jpg"}}]})"));
  ASSERT_TRUE(m.entries[0].matched);
  EXPECT_EQ(m.entries[0].matched->title, "T");
  EXPECT_EQ(m.entries[0].matched->artist, "A");
  EXPECT_DOUBLE_EQ(m.entries[0].matched->duration_sec, 215);
  EXPECT_TRUE(m.entries[0].matched->url.empty());
}

TEST(ImportRules, TheServiceIsAskedOnlyForSupportedLinksAndNotForInputErrors) {
  struct Case {
    const char* link;
    const char* failure;
    bool ask;
  };
  // Both parts decide. The first five links belong to supported services and failed for a reason
  // the service may get past, so it is asked. The sixth has the same failure but an unsupported
  // host. In the last three the message says that the input itself is wrong, and asking would not
  // help even where the host is supported.
  for (const Case& c : std::vector<Case>{
           {"https://open.spotify.com/playlist/x", "не удалось прочитать", true},
           {"https://music.yandex.ru/users/a/playlists/3", "ошибка", true},
           {"https://yandex.ru/music/album/1", "ошибка", true},
           {"https://youtu.be/abc", "ошибка", true},
           {"https://soundcloud.com/a/likes", "ошибка", true},
           {"https://example.com/playlist", "ошибка", false},
           {"https://open.spotify.com/playlist/x", "Вставь ссылку", false},
           {"spotify", "Не похоже на ссылку", false},
           {"https://open.spotify.com/x", "Поддерживаются YouTube, SoundCloud", false}}) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(shouldUseServiceImport(c.link, c.failure), c.ask);
  }
  // The message of an error from the core is passed on to the user unchanged.
  EXPECT_EQ(importErrorText(std::make_exception_ptr(native::BridgeError("Плейлист закрыт"))),
            "Плейлист закрыт");
}

TEST_F(SharedPlaylists, TheWizardAsksNothingForABlankLinkAndTransfersASpotifyPlaylistIntoANewOne) {
  outside_->route(
      "GET", "/sp/embed/playlist/road",
      zevo::test::Reply::text(
          200, zevo::test::read_file(zevo::test::fixture("import/spotify_playlist_embed.html")),
          "text/html"));
  bool closed = false;
  show(importWizard(nullptr, [&] { closed = true; }));
  ASSERT_TRUE(shows("Перенос музыки"));
  tapText("Найти");
  ASSERT_TRUE(shows("Вставь ссылку"));
  // The server is shared by the suite and its log is not emptied here, so this also needs the
  // earlier tests to have sent it nothing. A test placed before this one that uses an outside page
  // would break the check.
  EXPECT_TRUE(outside_->requests().empty());
  // The link field has the focus from the start.
  ASSERT_TRUE(root_.focusManager().textInput());
  // The spaces around the link are deliberate: the playlist must still be found, so the wizard has
  // to trim what was typed.
  root_.focusManager().textInput()->commitText("  https://open.spotify.com/playlist/road ");
  frame();
  tapText("Найти");
  ASSERT_TRUE(shows("Road Trip"));
  EXPECT_TRUE(hasText("Spotify"));
  // A successful read must also take away the error left by the blank attempt.
  EXPECT_FALSE(hasText("Вставь ссылку"));
  // The transfer runs in the core and the wizard follows it to its end;
  // the library learns of the new playlist.
  const int revision = libraryRevision().value();
  tapText("Перенести");
  // Compares only the beginning, for status lines that go on after the fixed words. hasText()
  // would need the complete line.
  auto startsWith = [&](const std::string& prefix) {
    for (const auto& t : kit::testing::textsOf(root_))
      if (t.rfind(prefix, 0) == 0) return true;
    return false;
  };
  ASSERT_TRUE(pumpUntil([&] {
    frame();
    return startsWith("Переношу…");
  }));
  // Stopped: the next polls take the wizard to its last step.
  await(native::importCancel());
  ASSERT_TRUE(pumpUntil([&] {
    frame();
    return startsWith("Готово! Перенесено");
  }));
  // The revision was read before the transfer began, so a rise here can only come from what
  // happened since.
  EXPECT_GT(libraryRevision().value(), revision);
  // The playlist stays in the library although the transfer was stopped. The name is compared
  // exactly, so the "Road trip" saved by another test, with a small t, cannot pass for it.
  const auto mine = await(native::myPlaylists());
  EXPECT_TRUE(
      std::any_of(mine.begin(), mine.end(), [](const auto& p) { return p.name == "Road Trip"; }));
  tapText("Перенести ещё");
  ASSERT_TRUE(shows("Найти"));
  // The status lives in the core, which the rest of the suite shares, so it is cleared to keep a
  // finished transfer from showing up in the next wizard.
  await(native::importClearStatus());
}

// The wizard's steps as the dialog shows them, at its 520 × 650, in both
// languages: the link with its blank-link error, the read playlist, a
// transfer waiting for a network no provider answers on, and its end once
// stopped.
TEST_F(SharedPlaylists, TheWizardsStepsInRussianAndEnglish) {
  outside_->route(
      "GET", "/sp/embed/playlist/road",
      zevo::test::Reply::text(
          200, zevo::test::read_file(zevo::test::fixture("import/spotify_playlist_embed.html")),
          "text/html"));
  size_ = {520, 650};
  for (const std::string lang : {"ru", "en"}) {
    SCOPED_TRACE(lang);
    i18n::uiLanguage().set(lang);
    show(importWizard(nullptr, [] {}));
    // Translated after the language has been set, because the lookups compare the exact text on
    // the screen. Playlist names such as "Road Trip" come from the answer and are the same in both
    // languages.
    const std::string find = i18n::translate("Найти");
    ASSERT_TRUE(shows(find));
    tapText(find);
    ASSERT_TRUE(shows(i18n::translate("Вставь ссылку")));
    EXPECT_TRUE(golden("import_link_" + lang + "_520"));
    ASSERT_TRUE(root_.focusManager().textInput());
    root_.focusManager().textInput()->commitText("https://open.spotify.com/playlist/road");
    frame();
    tapText(find);
    ASSERT_TRUE(shows("Road Trip"));
    EXPECT_TRUE(golden("import_preview_" + lang + "_520"));
    tapText(i18n::translate("Перенести"));
    // No provider answers: the transfer waits for the network.
    ASSERT_TRUE(shows(i18n::translate("Нет связи — жду и продолжу сам")));
    EXPECT_TRUE(golden("import_waiting_" + lang + "_520"));
    await(native::importCancel());
    const std::string again = i18n::translate("Перенести ещё");
    ASSERT_TRUE(shows(again));
    EXPECT_TRUE(golden("import_done_" + lang + "_520"));
    tapText(again);
    // The second language opens a new wizard on the same core, which must not find the first
    // round's transfer there.
    await(native::importClearStatus());
  }
}

// The pushed page of a shared playlist while it loads, for a code the
// service does not know and loaded, in Russian at 1280 × 820 and in English
// at 1000 × 700.
TEST_F(SharedPlaylists, ThePublicPageLoadingMissingAndLoaded) {
  shared_->put("evening", R"({"name":"  Evening walk ","owner":" lena ","tracks":[
      {"source":"youtube","id":"trackE00031","title":"Streetlights","artist":"Kettle","duration":214},
      {"source":"youtube","id":"trackE00032","title":"Late bus","artist":"Mira Vale","duration":187},
      {"source":"youtube","id":"trackE00033","title":"Home","artist":"Kettle","duration":242}]})");
  shared_->put("waiting", R"({"name":"Waiting","tracks":[]})");
  // Three seconds keep the page in its loading state while the picture is taken. The answer is not
  // waited for, since the next show() takes the page down.
  shared_->delay("waiting", 3s);
  struct Case {
    std::string lang;
    kit::Size size;
    std::string tag;
  };
  // On the surface a pushed page has.
  auto framed = [](kit::ViewPtr page) {
    // The colour depends on the shell's theme, which is read from a build context, so the page is
    // wrapped in a builder instead of being coloured directly.
    return kit::builder([page](kit::BuildContext& ctx) -> kit::ViewPtr {
      return kit::colored(argb(shellColorsOf(ctx).surface), page);
    });
  };
  for (const Case& c : {Case{"ru", {1280, 820}, "ru_1280"}, Case{"en", {1000, 700}, "en_1000"}}) {
    SCOPED_TRACE(c.tag);
    i18n::uiLanguage().set(c.lang);
    size_ = c.size;
    show(framed(publicPlaylistPage("waiting")));
    frame();
    EXPECT_TRUE(golden("public_playlist_loading_" + c.tag));
    show(framed(publicPlaylistPage("gone")));
    ASSERT_TRUE(shows(i18n::translate("Плейлист не найден или удалён")));
    EXPECT_TRUE(golden("public_playlist_missing_" + c.tag));
    show(framed(publicPlaylistPage("evening")));
    ASSERT_TRUE(shows("Evening walk"));
    // The name and a row are both waited for, so that the picture has the header and the list in
    // it.
    ASSERT_TRUE(shows("Late bus"));
    EXPECT_TRUE(golden("public_playlist_loaded_" + c.tag));
  }
}

// The pushed page's search is the rounded field: focused when it opens, it
// keeps the rows that match, and its clear button empties it and brings
// every row back.
TEST_F(SharedPlaylists, ThePublicPagesSearchFieldFiltersAndClears) {
  shared_->put("evening", R"({"name":"Evening walk","owner":"lena","tracks":[
      {"source":"youtube","id":"trackE00031","title":"Streetlights","artist":"Kettle","duration":214},
      {"source":"youtube","id":"trackE00032","title":"Late bus","artist":"Mira Vale","duration":187},
      {"source":"youtube","id":"trackE00033","title":"Home","artist":"Kettle","duration":242}]})");
  size_ = {1280, 820};
  show(kit::builder([](kit::BuildContext& ctx) -> kit::ViewPtr {
    return kit::colored(argb(shellColorsOf(ctx).surface), publicPlaylistPage("evening"));
  }));
  ASSERT_TRUE(shows("Late bus"));
  // Icons are paragraphs as well, so an icon button can be tapped by the text of its glyph. The
  // clear button further down is found in the same way, by its code point.
  tapText("search");
  ASSERT_TRUE(pumpUntil([&] {
    frame();
    // The input exists only while a field has the focus, so the text cannot be sent to it before
    // this holds.
    return root_.focusManager().textInput() != nullptr;
  })) << "the field takes the focus";
  root_.focusManager().textInput()->commitText("bus");
  ASSERT_TRUE(pumpUntil([&] {
    frame();
    // Waits for a row that should disappear. "Late bus" is on the screen before and after the
    // filter, so waiting for it would prove nothing.
    return !hasText("Streetlights");
  }));
  EXPECT_TRUE(hasText("Late bus"));
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_TRUE(golden("public_playlist_search_ru_1280"));
  tapText("\uE5CD");  // the field's clear button
  ASSERT_TRUE(shows("Streetlights")) << "the clear button left the filter";
  EXPECT_TRUE(hasText("Late bus"));
}

// The pushed page selects its listed tracks for the selection bar: a long
// press starts the selection, a press adds a row, and Escape clears the
// selection before it could leave the page.
TEST_F(SharedPlaylists, ThePushedPageSelectsTracksForTheSelectionBar) {
  installMenusModule();
  shared_->put("pick", R"({"name":"Pick","owner":"lena","tracks":[
      {"source":"youtube","id":"trackP00041","title":"First","artist":"Kettle"},
      {"source":"youtube","id":"trackP00042","title":"Second","artist":"Kettle"},
      {"source":"youtube","id":"trackP00043","title":"Third","artist":"Mira Vale"}]})");
  show(publicPlaylistPage("pick"));
  ASSERT_TRUE(shows("Third"));
  EXPECT_FALSE(hasText("Выбрано: 1"));
  kit::Offset first{0, 0};
  ASSERT_TRUE(findText(root_.renderRoot(), "First", {0, 0}, &first));
  {
    // A touch pointer with an id of its own, apart from the mouse with id 1 that tapText() uses
    // for the presses that follow.
    kit::testing::FakePointer finger(root_, 2, kit::PointerDeviceKind::touch);
    finger.down(first);
    // The finger stays down for 800 ms of real time while the main context runs, since the long
    // press is noticed by a timer. Lifting it without pumping would make this a plain tap.
    const auto until = std::chrono::steady_clock::now() + 800ms;
    pumpUntil([&] {
      frame();
      return std::chrono::steady_clock::now() > until;
    });
    finger.up();
  }
  ASSERT_TRUE(shows("Выбрано: 1"));
  tapText("Third");
  ASSERT_TRUE(shows("Выбрано: 2"));
  // A second press on a selected row takes it out again, so the count goes 2, 1 and, with another
  // row, back to 2.
  tapText("Third");
  ASSERT_TRUE(shows("Выбрано: 1"));
  tapText("Second");
  ASSERT_TRUE(shows("Выбрано: 2"));
  {
    kit::KeyEvent e;
    e.key = kit::keys::kEscape;
    root_.dispatchKey(e);
    // The same event is sent again as the release, so the page sees a complete key stroke.
    e.phase = kit::KeyPhase::up;
    root_.dispatchKey(e);
  }
  ASSERT_TRUE(pumpUntil([&] {
    frame();
    return !hasText("Выбрано: 2");
  }));
  EXPECT_TRUE(hasText("Third")) << "Escape left the page";
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

// The shell's tab of a shared playlist: the header (eyebrow in upper case,
// title, count and total time), the four controls, the catalogue's rows,
// and its states, in Russian at 1280 × 820 and in English at 1000 × 700.
TEST_F(SharedPlaylists, TheShellsPageLoadingMissingAndLoaded) {
  shared_->put("dusk", R"({"name":"  Dusk ","owner":" lena ","tracks":[
      {"source":"youtube","id":"trackD00051","title":"Streetlights","artist":"Kettle","duration":214},
      {"source":"youtube","id":"trackD00052","title":"Late bus","artist":"Mira Vale","duration":187},
      {"source":"youtube","id":"trackD00053","title":"Home","artist":"Kettle","duration":242}]})");
  shared_->put("slowdusk", R"({"name":"Waiting","tracks":[]})");
  // As on the pushed page, the delay keeps the loading state on the screen for its picture.
  shared_->delay("slowdusk", 3s);
  struct Case {
    std::string lang;
    kit::Size size;
    std::string tag, eyebrow, meta;
  };
  auto framed = [](kit::ViewPtr page) {
    return kit::builder([page](kit::BuildContext& ctx) -> kit::ViewPtr {
      return kit::colored(argb(shellColorsOf(ctx).surface), page);
    });
  };
  MemorySettings settings;
  DesktopNavState nav(settings);
  nav.navHidden = true;
  // The three tracks last 214 + 187 + 242 = 643 s, that is 10 min 43 s, which the header rounds to
  // 11. The owner " lena " is trimmed before it is put in upper case.
  for (const Case& c :
       {Case{"ru", {1280, 820}, "ru_1280", "ПЛЕЙЛИСТ · ОТ LENA", "3 трека · 11 мин"},
        Case{"en", {1000, 700}, "en_1000", "PLAYLIST · BY LENA", "3 tracks · 11 min"}}) {
    SCOPED_TRACE(c.tag);
    i18n::uiLanguage().set(c.lang);
    size_ = c.size;
    show(framed(sharedPlaylistPage(&nav, "slowdusk")));
    frame();
    EXPECT_TRUE(golden("shared_playlist_loading_" + c.tag));
    show(framed(sharedPlaylistPage(&nav, "nosuchcode")));
    ASSERT_TRUE(shows(i18n::translate("Плейлист не найден — возможно, его удалили.")));
    EXPECT_TRUE(golden("shared_playlist_missing_" + c.tag));
    show(framed(sharedPlaylistPage(&nav, "dusk")));
    ASSERT_TRUE(shows("Late bus"));
    EXPECT_TRUE(hasText("Dusk"));
    EXPECT_TRUE(hasText(c.eyebrow));
    EXPECT_TRUE(hasText(c.meta));
    EXPECT_TRUE(hasText(i18n::translate("Сохранить себе")));
    EXPECT_TRUE(golden("shared_playlist_loaded_" + c.tag));
  }
  // The page is the window less 56 px here: 599 px stacks the 128 px cover
  // above the texts, 600 px sets the 168 px cover beside them.
  for (const Case& c :
       {Case{"ru", {655, 700}, "ru_599", "", ""}, Case{"en", {656, 700}, "en_600", "", ""}}) {
    // The eyebrow and meta are left empty in these cases because nothing here reads them. The
    // picture alone tells the two header layouts apart.
    SCOPED_TRACE(c.tag);
    i18n::uiLanguage().set(c.lang);
    size_ = c.size;
    show(framed(sharedPlaylistPage(&nav, "dusk")));
    ASSERT_TRUE(shows("Late bus"));
    EXPECT_TRUE(golden("shared_playlist_header_" + c.tag));
  }
}

// A copy with the trimmed name and the same tracks in the same order counts
// as saved ("Сохранено · Открыть", which opens it in the library); the same
// tracks in another order do not. 3580 s in all read as 1 ч 0 мин.
TEST_F(SharedPlaylists, TheShellsPageFindsItsSavedCopyAndOpensItInTheLibrary) {
  const std::string tracks = R"([
      {"source":"youtube","id":"trackS00061","title":"One","artist":"Kettle","duration":1790},
      {"source":"youtube","id":"trackS00062","title":"Two","artist":"Kettle","duration":1790}])";
  shared_->put("kept", R"({"name":" Kept ","tracks":)" + tracks + "}");
  shared_->put("swapped", R"({"name":"Swapped","tracks":[
      {"source":"youtube","id":"trackS00062","title":"Two","artist":"Kettle","duration":1790},
      {"source":"youtube","id":"trackS00061","title":"One","artist":"Kettle","duration":1790}]})");
  std::string keptId;
  {
    // The tracks are saved as the loader returned them, so the library copy has exactly the
    // sources and ids the page will compare.
    SharedPlaylistData d = await(loadSharedPlaylist(apiClient(), "kept"));
    ASSERT_EQ(d.tracks.size(), 2u);
    keptId = await(saveSharedPlaylist("Kept", d.tracks));
    // "Swapped" holds them in the other order.
    (void)await(saveSharedPlaylist("Swapped", d.tracks));
  }
  MemorySettings settings;
  DesktopNavState nav(settings);
  show(sharedPlaylistPage(&nav, "kept"));
  ASSERT_TRUE(shows("Two"));
  // 1790 + 1790 = 3580 s is 59 min 40 s. It rounds to 60 minutes, which must carry into the hour
  // and not read as 60 мин.
  EXPECT_TRUE(hasText("2 трека · 1 ч 0 мин"));
  const std::string saved = "Сохранено · Открыть";
  // Checked without waiting: the loader hands over the saved copy's id together with the tracks,
  // so once a row is visible the label must be right as well.
  ASSERT_TRUE(hasText(saved));
  tapText(saved);
  EXPECT_EQ(nav.tab, DesktopNavTab::library);
  // Ties the button to the very playlist saved above, not just to the library tab.
  EXPECT_EQ(nav.collectionId, keptId);
  show(sharedPlaylistPage(&nav, "swapped"));
  ASSERT_TRUE(shows("Two"));
  EXPECT_TRUE(hasText("Сохранить себе"));
  EXPECT_FALSE(hasText(saved));
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

// Like events of the realtime topic: one for this code sets the count (of
// another user, the user's own like stays), one for another code is left
// alone.
TEST_F(SharedPlaylists, TheShellsPageTakesLikeEventsOfItsOwnCodeOnly) {
  shared_->put("live", R"({"name":"Live","tracks":[
      {"source":"youtube","id":"trackL00071","title":"Echo","artist":"Kettle","duration":100}]})");
  MemorySettings settings;
  DesktopNavState nav(settings);
  show(sharedPlaylistPage(&nav, "live"));
  ASSERT_TRUE(shows("Echo"));
  // The like comes from another user, so the count is taken over as 5 from the event itself.
  realtimeClient().playlistLikesEvent.set(
      Json{{"code", "live"}, {"likes", 5}, {"liked_by", 9}, {"liked", true}});
  EXPECT_TRUE(shows("5"));
  realtimeClient().playlistLikesEvent.set(Json{{"code", "other"}, {"likes", 9}});
  frame();
  EXPECT_TRUE(hasText("5"));
  // The 9 could only come from the event for the other code, so its absence shows that the event
  // was ignored.
  EXPECT_FALSE(hasText("9"));
  // The realtime client is shared by the process and holds its last event, so it is emptied to
  // keep later pages from finding it.
  realtimeClient().playlistLikesEvent.set(std::nullopt);
}

// An event naming no playlist stands for a burst about more playlists than
// the realtime client follows one by one: the page reads its count again.
TEST_F(SharedPlaylists, AnEventNamingNoPlaylistReadsTheCountAgain) {
  shared_->put("burst", R"({"name":"Burst","tracks":[
      {"source":"youtube","id":"trackB00071","title":"Echo","artist":"Kettle","duration":100}]})");
  shared_->setLikes("burst", 2);
  // This test runs signed in, and the session is kept by the shared client, so it has to be ended
  // again below.
  await(apiClient().setSession("tok-burst", Json{{"id", 5}}));
  MemorySettings settings;
  DesktopNavState nav(settings);
  show(sharedPlaylistPage(&nav, "burst"));
  ASSERT_TRUE(shows("Echo"));
  ASSERT_TRUE(shows("2"));
  const auto reads = [&] {
    return service_->requests_to("GET", "/api/share/playlist/burst/likes").size();
  };
  // Counted after the "2" is on the screen, so the page's first reading is already included and
  // cannot be mistaken for the one caused by the event.
  const std::size_t before = reads();
  // Changes the count on the service alone. The event carries no number, so the page can show 7
  // only by asking again.
  shared_->setLikes("burst", 7);
  realtimeClient().playlistLikesEvent.set(Json{{"type", "playlist_likes_changed"}});
  EXPECT_TRUE(shows("7"));
  // One event must cause exactly one reading, not a series of them.
  EXPECT_EQ(reads(), before + 1);
  realtimeClient().playlistLikesEvent.set(std::nullopt);
  // The page is taken down before the logout, so that none is mounted when the session changes.
  root_.setView(nullptr);
  await(apiClient().logout());
}

}  // namespace
}  // namespace zevo::ui
