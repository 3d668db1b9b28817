// The profile page headless against the fake service: the own page
// assembled from local data, another user's page with its sections, the
// loading and error views, the friend button that reverts when the call
// fails, sharing to the clipboard, and the pictures in both languages.
#include "ui/profile/profile_page.h"

#include <cairo.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "tests/support/fake_comments.h"
#include "tests/support/fake_pictures.h"
#include "tests/support/fake_social.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/text_area.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/profile_data/tests/profile_fixture.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/native_errors.h"
#include "ui/base/tests/fakes.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/profile/privacy_dialog.h"
#include "ui/profile/profile_comments_block.h"
#include "ui/profile/profile_edit_dialog.h"
#include "ui/profile/showcase_editor.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/social/friends_dialog.h"
#include "ui/social/profile_comments.h"
#include "ui/social/room_session.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::FakeService;
using zevo::test::Reply;

// Runs the profile page on a virtual clock against the fake service, drawing it into an image and
// driving it with a mouse. The base fixture replaces some of the page's process-wide action hooks,
// mounts the page with show(), and alternates the main loop with frames in waitFor(); the derived
// fixtures add friends, a listening room, a comment wall and the page's editor. Hooks have to be
// replaced before the page calls them, and the fixture puts the actions back after unmounting the
// page. The plain tests check the layout and counting rules with no window at all.
constexpr kit::Size kWindow{1280, 820};

// Matches the whole text only, so "8" does not find "18". Results are in tree order, which puts an
// open dialog's texts after those of the page under it.
void findAll(kit::RenderNode* n, const std::string& text, std::vector<kit::RenderNode*>& out) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
    out.push_back(n);
  for (auto& c : n->children()) findAll(c.get(), text, out);
}

void collectPrefixed(kit::RenderNode* n, const std::string& prefix,
                     std::vector<kit::RenderNode*>& out) {
  // rfind() with position 0 looks at the very start and nowhere else. It serves messages whose
  // beginning is known and whose tail is the error's own.
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n);
      p && p->textLayout().text().rfind(prefix, 0) == 0)
    out.push_back(n);
  for (auto& c : n->children()) collectPrefixed(c.get(), prefix, out);
}

// The text fields, one-line and multi-line, in paint order.
void collectEditables(kit::RenderNode* n, std::vector<kit::RenderNode*>& out) {
  // Parents come before children, so the fields of a dialog follow those of the page behind it;
  // the page editor's typeInto() relies on this when it counts from the end.
  if (dynamic_cast<kit::RenderEditable*>(n) || dynamic_cast<kit::RenderEditableArea*>(n))
    out.push_back(n);
  for (auto& c : n->children()) collectEditables(c.get(), out);
}

// A debugging aid: waitFor() prints the shown texts when it gives up with DEBUG_TEXTS set.
void dumpTexts(kit::RenderNode* n) {
  if (auto* p = dynamic_cast<kit::RenderParagraph*>(n))
    fprintf(stderr, "text: %s\n", p->textLayout().text().c_str());
  for (auto& c : n->children()) dumpTexts(c.get());
}

// Ника's profile: one showcase track and `artists` top artists ("Артист 1"
// … with 40, 39 … plays).
std::string nikaWithArtists(int artists) {
  Json top = Json::array();
  // Plays fall by one per artist, so the ranking is strict and has no ties: of 12 artists the
  // first has 40 plays and the last 29.
  for (int i = 0; i < artists; ++i)
    top.push_back({{"name", "Артист " + std::to_string(i + 1)}, {"plays", 40 - i}});
  Json profile = Json::parse(R"({"id":16,"name":"Ника","username":"nika",
      "showcase":[{"source":"youtube","id":"n1","title":"Svefn","artist":"Sigur Rós"}]})");
  profile["stats"] = {{"plays", 400}, {"top_artists", top}};
  return profile.dump();
}

// Owns the window, the clock and the mouse; the fake service, the client and the local data
// (settings_, favourites_, playlists_) come from the base. Profile "vera" is a complete one with
// every section filled, for the tests that look at another user's page.
class ProfilePageTest : public testing::ProfileTest {
 protected:
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
    // Dates and hours of the day are worked out in the local zone, so it is pinned for results
    // that do not depend on the machine. tzset() makes the C library read the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ProfilePageTest() : override_(clock_) {
    i18n::uiLanguage().set("ru");
    profiles_.add_profile("vera",
                          R"({"id":9,"name":"Вера","username":"vera","bio":"Джаз и пост-рок",
      "friends_count":1500,"followers_count":3,"following_count":2,"joined_at":1600000000,
      "showcase":[{"source":"youtube","id":"v1","title":"Dawn","artist":"Mono","duration_sec":241.6}],
      "stats":{"hours":12.5,"plays":340,"top_artists":[{"name":"Mono","plays":40}],
               "week_hours":[1,2,0,0,3,1,0.5],"day_parts":[0.1,0.2,0.2,0.5],"tracks_in_library":120},
      "playlists":[{"id":"p1","name":"Вечер","track_count":12,"artworks":[]}],
      "friend_state":"none"})");
    // Copied before the first replacement below; the destructor writes this copy back, since the
    // actions are shared by the whole process.
    saved_ = profilePageActions();
    // The handle is taken by value: a coroutine keeps its parameters in its own frame, so the
    // string is still there after the request suspends it.
    profilePageActions().respondFriendRequest = [this](std::string h) -> kit::Task<Json> {
      co_return co_await client_->request("POST", "/api/friends/" + h);
    };
    // Opens the page's editor on this fixture's client, settings and temporary directory. pick_ is
    // read at the moment of opening, so a test can set it after the fixture is built.
    profilePageActions().editProfile = [this](kit::BuildContext& ctx, std::string bio,
                                              std::optional<std::string> banner) {
      return showProfileEditDialog(ctx,
                                   {.api = client_.get(),
                                    .settings = &settings_,
                                    .pickPicture = pick_,
                                    .supportDir = support_.path(),
                                    .cropDir = support_.path() / "crops"},
                                   std::move(bio), std::move(banner));
    };
    profilePageActions().editShowcase = [this](kit::BuildContext& ctx,
                                               std::vector<core::Track> pinned,
                                               std::vector<core::Track> favs) {
      ShowcaseEditorDeps deps;
      // Reads favourites_ when the editor asks, so tracks a test puts there before opening it are
      // offered.
      deps.favourites = [this]() -> kit::Task<std::vector<core::Track>> { co_return favourites_; };
      return showShowcaseEditor(ctx, std::move(pinned), std::move(favs), std::move(deps));
    };
    profilePageActions().removeFriend = [this](std::string h) -> kit::Task<void> {
      (void)co_await client_->request("DELETE", "/api/friends/" + h);
    };
  }
  // The page is unmounted first, with one frame to carry it out, while the hooks, the client and
  // the settings it uses still exist. Only then do the saved actions and the language go back.
  ~ProfilePageTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    profilePageActions() = saved_;
    i18n::uiLanguage().set("ru");
  }

  // Without a handle the page shown is the signed-in user's own. size_ is set before the first
  // frame because both the image and the layout use it; a tall size brings more sections into
  // view. The builder captures plain values and a pointer to the member nav_, since it runs again
  // after this call has returned.
  void show(std::optional<std::string> handle, kit::Size size = kWindow) {
    size_ = size;
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    const kit::Color surface = kit::Color::fromARGB(theme.theme.colors.surface.argb);
    DesktopNavState* nav = &nav_;
    root.setView(provideAppTheme(theme, kit::navigator([handle, nav, surface](kit::BuildContext&) {
                                   return kit::colored(surface,
                                                       profilePage({.handle = handle, .nav = nav}));
                                 })));
    frames(2);
  }
  // The virtual clock and the frame time advance by the same step, so timers and animations stay
  // together. The main loop is not run here: answers from the fake service arrive in waitFor() or
  // in an explicit pump_until(). The frames are drawn over one another on a single surface, and
  // the returned picture holds the last.
  kit::CairoSurface frames(int n, std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    for (int i = 0; i < n; ++i) {
      clock_.advance(step);
      nowUs_ += std::chrono::duration_cast<std::chrono::microseconds>(step).count();
      root.beginFrame(kit::FrameTime(nowUs_));
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), size_);
      clock_.settle();
    }
    return img;
  }
  // The condition is checked before anything moves, so one that already holds costs no time. A
  // round runs the main loop for a moment, using a predicate that never holds, and then draws one
  // 50 ms frame; 300 rounds are 15 seconds of virtual time. Timed notices can therefore run out
  // during a long wait.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 300; ++i) {
      if (done()) return true;
      zevo::test::pump_until([] { return false; }, 10);
      frames(1);
    }
    if (!done() && getenv("DEBUG_TEXTS") && root.renderRoot()) dumpTexts(root.renderRoot());
    return done();
  }
  // Counts the built copies, whether or not a dialog covers them; a section that was not built
  // because it is out of view counts as none.
  int count(const std::string& text) {
    std::vector<kit::RenderNode*> all;
    if (root.renderRoot()) findAll(root.renderRoot(), text, all);
    return int(all.size());
  }
  bool shows(const std::string& text) { return count(text) > 0; }
  // The page builds only what is in view: it is wheeled down from the top
  // to its end, and each text's place on the whole page is noted where it
  // first shows (its top plus how far the page had moved); a text never
  // shown is absent. Wheels back to the top.
  std::map<std::string, double> placesDownThePage(const std::vector<std::string>& texts) {
    // Every text shown once, by its top in the window.
    auto shownTops = [&] {
      std::map<std::string, double> tops;
      std::map<std::string, int> seen;
      std::function<void(kit::RenderNode*)> visit = [&](kit::RenderNode* n) {
        if (auto* p = dynamic_cast<kit::RenderParagraph*>(n)) {
          const std::string& t = p->textLayout().text();
          if (++seen[t] == 1) tops[t] = p->rectIn(nullptr).top;
        }
        for (auto& c : n->children()) visit(c.get());
      };
      if (root.renderRoot()) visit(root.renderRoot());
      // A text shown twice is dropped: after a scroll there is no telling which copy moved where,
      // and a wrong pair would spoil the measured distance.
      for (const auto& [t, n] : seen)
        if (n > 1) tops.erase(t);
      return tops;
    };
    std::map<std::string, double> out;
    const kit::Offset at{size_.width / 2, size_.height * 0.6};
    // 40 wheels of 2000 px go far beyond the top from wherever the page stands, so the offsets
    // below start from zero.
    for (int i = 0; i < 40; ++i) mouse_.scroll(at, {0, -2000});
    frames(10);
    double moved = 0;
    for (int step = 0; step < 60; ++step) {
      const auto before = shownTops();
      for (const auto& t : texts)
        if (!out.count(t) && shows(t)) out[t] = rectOf(t).top + moved;
      mouse_.scroll(at, {0, 300});
      frames(6);
      const auto after = shownTops();
      // The distance is measured on a text seen both before and after the wheel, not taken from
      // the 300 px asked for: one that went from 500 to 200 adds 300, while at the page's end
      // nothing moves and 0 is added. This needs at least one text, shown once, that stays in view
      // over a step.
      for (const auto& [t, top] : before)
        if (auto a = after.find(t); a != after.end()) {
          moved += top - a->second;
          break;
        }
    }
    for (int i = 0; i < 40; ++i) mouse_.scroll(at, {0, -2000});
    frames(10);
    return out;
  }
  // Taps the last `text` shown, or the one at `index` in tree order.
  void tapText(const std::string& text, std::optional<std::size_t> index = std::nullopt) {
    std::vector<kit::RenderNode*> all;
    findAll(root.renderRoot(), text, all);
    ASSERT_FALSE(all.empty()) << "no \"" << text << "\" shown";
    ASSERT_LT(index.value_or(0), all.size()) << text;
    // Without an index the last copy is taken, which is the one in the topmost dialog; an index
    // picks a certain row or button when the same label repeats. The press is at the centre of the
    // text, and the 500 ms before it keep it apart from the previous tap.
    const kit::Rect r = (index ? all[*index] : all.back())->rectIn(nullptr);
    mouse_.wait(500);
    mouse_.down({r.left + r.width() / 2, r.top + r.height() / 2});
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  kit::Rect rectOf(const std::string& text) {
    std::vector<kit::RenderNode*> all;
    findAll(root.renderRoot(), text, all);
    // A text not shown gives an empty rectangle at the origin, so a test makes sure of the text
    // before comparing places.
    return all.empty() ? kit::Rect{} : all.back()->rectIn(nullptr);
  }
  fs::path golden(const std::string& name) {
    return fs::path(ZEVO_SOURCE_DIR) / "ui/profile/tests/golden" / (name + ".png");
  }

  ProfilePageActions saved_;
  DesktopNavState nav_{settings_};
  kit::VirtualClock clock_;
  // The order of these members matters: the override is built after the clock it refers to and
  // goes before it, and the root, declared later still, is destroyed while both exist. nav_ comes
  // before the root for the same reason.
  kit::ClockOverride override_;
  kit::UiRoot root;
  kit::testing::FakePointer mouse_{root, 1, kit::PointerDeviceKind::mouse};
  std::int64_t nowUs_ = 1'000'000;
  kit::Size size_ = kWindow;
  std::function<kit::Task<std::optional<std::string>>(ProfilePicture)> pick_;
  zevo::test::TempDir support_;
};

TEST_F(ProfilePageTest, AnotherUsersPageShowsItsSections) {
  signIn();
  show("vera");
  ASSERT_TRUE(waitFor([&] { return shows("Вера"); }));
  frames(10);
  // Two of these are derived: a duration of 241.6 seconds is rounded to 242 and shown as 4:02, and
  // joined_at 1600000000 falls on 13 September 2020, of which the page names the month and year.
  const std::vector<std::string> texts{"@vera",
                                       "Джаз и пост-рок",
                                       "1500",
                                       "Dawn",
                                       "4:02",
                                       "Витрина",
                                       "Статистика",
                                       "340",
                                       "Mono",
                                       "Вечер",
                                       "Плейлисты",
                                       "В друзья",
                                       "В Zevo Music с сентября 2020"};
  // Scrolls through the whole page, since the lower sections are not built until they come into
  // view; a text missing from the result was never shown.
  const auto seen = placesDownThePage(texts);
  for (const auto& text : texts) EXPECT_TRUE(seen.count(text)) << text;
}

TEST_F(ProfilePageTest, TheOwnPageIsAssembledFromLocalData) {
  signIn(7, "anna");
  // The service has a bio of its own, and the page must show the one from the settings instead.
  profiles_.add_profile("anna", R"({"id":7,"username":"anna","bio":"с сервиса"})");
  favourites_ = {track("f1", "Первый")};
  playlists_ = {{"p9", "Дорога", {track("a"), track("b")}}};
  // The showcase is stored as "source:id" strings; the title "Первый" comes from the favourite
  // track with that id.
  settings_.values["profile_showcase_v1"] = R"(["youtube:f1"])";
  settings_.values["profile_bio_v1"] = "Моё описание";
  show(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return shows("Моё описание"); }));
  for (const char* text : {"anna", "Первый", "Дорога", "edit", "МЕДИАТЕКА"})
    EXPECT_TRUE(shows(text)) << text;
  EXPECT_FALSE(shows("Назад"));
  EXPECT_FALSE(shows("Нет связи с сервером — показан локальный профиль"));
  // Opening the own page also sends the assembled profile to the service, once. Other tests wait
  // for this first publication before they count the next.
  ASSERT_TRUE(waitFor([&] { return profiles_.publications() == 1; }));
}

TEST_F(ProfilePageTest, TheShowcaseEditorPinsTracksInTheOrderPicked) {
  signIn(7, "anna");
  profiles_.add_profile("anna", R"({"id":7,"username":"anna"})");
  favourites_ = {track("f1", "Первый"), track("f2", "Второй")};
  show(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return shows("push_pin"); }));
  frames(10);
  // The first pin icon in tree order is the page's button that opens the showcase editor.
  tapText("push_pin", 0);
  ASSERT_TRUE(waitFor([&] { return shows("Второй"); }));
  frames(10);
  // Picked against the order of the favourites, so the stored "f2, f1" can only come from the
  // order of the taps.
  tapText("Второй");
  tapText("Первый");
  ASSERT_TRUE(waitFor([&] { return shows("Закреплено: 2 / 5"); }));
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return shows("Витрина обновлена"); }));
  EXPECT_EQ(settings_.values["profile_showcase_v1"], R"(["youtube:f2","youtube:f1"])");
  // Beside the ordered ids a second setting keeps details of the pinned tracks, keyed by the same
  // "source:id".
  EXPECT_TRUE(Json::parse(settings_.values["profile_showcase_meta_v1"]).contains("youtube:f1"));
  ASSERT_TRUE(waitFor([&] {
    const Json body = profiles_.last_published();
    return body.is_object() && body["public"]["showcase"].size() == 2 &&
           body["public"]["showcase"][0]["id"] == "f2";
  })) << "the new showcase is published";
}

TEST_F(ProfilePageTest, APinnedBackgroundFollowsTheShowcasesNewFirstCover) {
  // Covers stay unloaded: the page draws their placeholders.
  setTestBinding(true);
  signIn(7, "anna");
  profiles_.add_profile("anna", R"({"id":7,"username":"anna"})");
  core::Track covered = track("f1", "Первый"), bare = track("f2", "Второй");
  covered.artwork = "https://img.example/f1.jpg";
  favourites_ = {covered, bare};
  // What the replaced editor returns on its first and second opening: a first track with a cover,
  // then one without.
  std::vector<std::vector<core::Track>> picks{{covered, bare}, {bare}};
  profilePageActions().editShowcase =
      [&picks](kit::BuildContext&, std::vector<core::Track>,
               std::vector<core::Track>) -> kit::Task<std::optional<std::vector<core::Track>>> {
    // Taken off the front before returning, so that the next opening gets the next pick.
    std::vector<core::Track> next = picks.front();
    picks.erase(picks.begin());
    co_return next;
  };
  std::vector<ProfileTheme> applied;
  profilePageActions().applyProfileTheme = [&applied](ProfileTheme t) -> kit::Task<void> {
    applied.push_back(t);
    co_return;
  };
  // The app's profile theme is shared by the process; it is saved here and set back at the end.
  const ProfileTheme before = appProfileTheme().value();
  ProfileTheme pinned;
  pinned.mode = ProfileThemeMode::pinned;
  pinned.artworkUrl = "https://img.example/old.jpg";
  pinned.vivid = true;
  appProfileTheme().set(pinned);
  show(std::nullopt);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(waitFor([&] { return shows("push_pin"); }));
    frames(10);
    tapText("push_pin", 0);
    ASSERT_TRUE(waitFor([&] { return int(applied.size()) == round + 1; }));
    ASSERT_TRUE(waitFor([&] { return shows("Витрина обновлена"); }));
    // 100 frames are 5 seconds, time for this round's notice to go; otherwise the second round's
    // wait for the same text could be met by the first notice.
    frames(100);
  }
  EXPECT_EQ(applied[0].artworkUrl, "https://img.example/f1.jpg");
  EXPECT_TRUE(applied[0].vivid) << "the rest of the theme is kept";
  EXPECT_FALSE(applied[1].artworkUrl) << "a first track without an https cover clears the art";
  EXPECT_EQ(settings_.values["profile_showcase_v1"], R"(["youtube:f2"])");
  appProfileTheme().set(before);
  setTestBinding(false);
}

TEST_F(ProfilePageTest, ErrorViewsAndTheirRetry) {
  signIn();
  show("ghost");
  ASSERT_TRUE(waitFor([&] { return shows("Профиль не найден"); }));
  EXPECT_TRUE(shows("Повторить"));
  EXPECT_TRUE(shows("Назад"));
  // The profile appears on the service only after the page has failed, so the name can show only
  // if "Повторить" really asks again.
  profiles_.add_profile("ghost", R"({"id":12,"name":"Призрак","username":"ghost"})");
  tapText("Повторить");
  ASSERT_TRUE(waitFor([&] { return shows("Призрак"); }));
}

TEST_F(ProfilePageTest, AFailedFriendRequestPutsTheOldStateBackAndSaysSo) {
  signIn();
  show("vera");
  ASSERT_TRUE(waitFor([&] { return shows("В друзья"); }));
  frames(10);
  // The first reply is held for 300 ms so that the button's new state can be seen before the
  // failure. Four replies are dropped in all, so a repeated attempt does not slip through to the
  // fake's ordinary answer.
  profiles_.queue("POST", "/api/friends/vera",
                  {FakeService::slow(Reply::dropped(), std::chrono::milliseconds(300)),
                   Reply::dropped(), Reply::dropped(), Reply::dropped()});
  tapText("В друзья");
  // The new state shows at once, while the request runs.
  ASSERT_TRUE(waitFor([&] { return !shows("В друзья"); }));
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось — проверь интернет"); }));
  EXPECT_TRUE(shows("В друзья"));
  // Drops that were not used up would otherwise fail the second request as well.
  profiles_.clear_queued();
  // A request that goes through: the reload shows the new state.
  frames(100);
  tapText("В друзья");
  ASSERT_TRUE(waitFor([&] { return !shows("В друзья"); }));
  // The new state shows before the request arrives.
  ASSERT_TRUE(waitFor([&] { return !profiles_.friend_calls().empty(); }));
  // Exactly one entry: the dropped requests never got as far as the fake's list of friend calls.
  EXPECT_EQ(profiles_.friend_calls(), (std::vector<std::string>{"POST vera"}));
}

TEST_F(ProfilePageTest, AFailedReloadAfterAFriendCallKeepsTheNewStateQuietly) {
  signIn();
  show("vera");
  ASSERT_TRUE(waitFor([&] { return shows("В друзья"); }));
  frames(10);
  // Counted before the failures are queued. The page's first load is already among the reads, so
  // the wait below asks for four more, the attempts of a single reload.
  const std::size_t reads = fake_.requests_to("GET", "/api/u/vera").size();
  profiles_.queue("GET", "/api/u/vera", zevo::test::FakeProfiles::unreachable());
  tapText("В друзья");
  ASSERT_TRUE(waitFor([&] { return shows("Заявка отправлена"); }));
  // Every attempt of the reload fails before the test looks (and before its
  // clock goes).
  ASSERT_TRUE(waitFor([&] { return fake_.requests_to("GET", "/api/u/vera").size() >= reads + 4; }));
  frames(20);
  EXPECT_FALSE(shows("Нет связи с сервером"));
  // The friend call itself succeeded, so the failed reload must neither replace the page with an
  // error view nor report the friend request as failed.
  EXPECT_FALSE(shows("Не получилось — проверь интернет"));
}

TEST_F(ProfilePageTest, SharingCopiesTheProfileLink) {
  signIn();
  show("vera");
  ASSERT_TRUE(waitFor([&] { return shows("share"); }));
  frames(10);
  tapText("share", 0);
  ASSERT_TRUE(waitFor([&] { return shows("Ссылка на профиль скопирована"); }));
  std::optional<std::string> copied;
  // The callback writes into a local and the value is checked on the next line, so this clipboard
  // has to answer within the call.
  root.focusManager().clipboard().requestText([&](std::optional<std::string> t) { copied = t; });
  EXPECT_EQ(copied, fake_.base_url() + "/u/vera");
}

TEST_F(ProfilePageTest, DrawnInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  signIn();
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    show("vera");
    // An artist's name reads the same in both languages, so one condition serves both rounds.
    ASSERT_TRUE(waitFor([&] { return shows("Mono"); }));
    frames(20);
    EXPECT_TRUE(zevo::test::matches_golden(frames(1).get(),
                                           golden(std::string("other_") + language), tmp.path(), o))
        << language;
  }
}

// ---- the privacy dialog, opened from the own profile ----

TEST(PrivacyDialogRules, FriendChipLabels) {
  struct Case {
    std::string name;
    std::optional<std::string> username;
    std::string label;
  } cases[] = {{"Борис", "boris", "Борис"}, {"", "vera", "@vera"}, {"", std::nullopt, "@42"}};
  // The name comes first, then "@" and the handle, and with neither "@" and the id: user 42 with
  // an empty name and no handle reads "@42".
  for (const Case& c : cases) {
    UserSummary u;
    u.id = 42;
    u.name = c.name;
    u.username = c.username;
    EXPECT_EQ(inviteChipLabel(u), c.label) << c.label;
  }
}

TEST(PrivacyDialogRules, TogglingAFriendAddsAtTheEndOrRemoves) {
  struct Case {
    std::vector<long long> before;
    std::vector<long long> toggles;
    std::vector<long long> after;
  } cases[] = {
      {{}, {5}, {5}},
      {{3, 5, 8}, {5}, {3, 8}},
      {{3, 5, 8}, {5, 5}, {3, 8, 5}},  // removed and added again: now last
      {{3}, {4, 4}, {3}},
  };
  for (const Case& c : cases) {
    InviteExceptions e;
    e.userIds = c.before;
    // A toggle takes a present id out and appends an absent one, and the order of the rest stays.
    // In {3, 5, 8} the first toggle of 5 leaves {3, 8} and the second gives {3, 8, 5}.
    for (long long id : c.toggles) toggleInviteException(e, id);
    EXPECT_EQ(e.userIds, c.after);
  }
}

// Signs in as Анна, a friend of both others. Борис has a name and the third friend has none, so
// the dialog's chips show one name and one "@" handle.
class PrivacyDialogTest : public ProfilePageTest {
 protected:
  PrivacyDialogTest() {
    social_.add_user("tok", 7, "anna", "Анна");
    social_.add_user("tok-b", 8, "boris", "Борис");
    social_.add_user("tok-v", 9, "vera", "");
    social_.befriend(7, 8);
    social_.befriend(7, 9);
    profiles_.add_profile("anna", R"({"id":7,"username":"anna"})");
  }
  // The own page with the dialog open on it.
  void openDialog() {
    signIn(7, "anna");
    show(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return shows("lock"); }));
    // The publication made by opening the page has to be over before the dialog is used; after
    // that a count of 2 can only come from saving.
    ASSERT_TRUE(waitFor([&] { return profiles_.publications() == 1; }));
    frames(10);
    tapText("lock", 0);
    ASSERT_TRUE(
        waitFor([&] { return shows("Настройки приватности") && shows("Дата регистрации"); }));
    frames(10);
  }
  // The invitation section lies below the dialog's fold.
  void scrollDialogToEnd() {
    // The wheel acts on what lies under the pointer, so it is placed on the heading of one of the
    // dialog's rows. 2000 px is more than the list can move and brings it to its end.
    const kit::Rect title = rectOf("Статус активности");
    mouse_.scroll({title.left + 10, title.top}, {0, 2000});
    frames(5);
  }
  Json storedPrivacy() { return Json::parse(settings_.values["profile_privacy_v1"]); }

  zevo::test::FakeSocial social_{fake_};
};

TEST_F(PrivacyDialogTest, AChosenItemIsStoredAndThePublicationHidesIt) {
  // An unreadable value shows as everyone; "Статистика" is the second row.
  settings_.values["profile_privacy_v1"] = R"({"stats":"bogus","joined":"nobody"})";
  openDialog();
  ASSERT_TRUE(waitFor([&] { return shows("Приглашения в совместное прослушивание"); }));
  EXPECT_FALSE(shows("Все, кроме")) << "no exception controls while invites are for friends";
  // "Друзья" is offered in every row; index 1 is the second row, the statistics.
  tapText("Друзья", 1);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Настройки приватности"); }));
  const Json stored = storedPrivacy();
  EXPECT_EQ(stored["stats"], "friends");
  EXPECT_EQ(stored["joined"], "nobody");
  EXPECT_EQ(stored["activity"], "everyone");
  // All eight items are written, not just the one tapped: the stored "nobody" is kept, and an item
  // that was never set is written as "everyone".
  EXPECT_EQ(stored.size(), 8u);
  // The saved privacy is published at once: statistics for friends only.
  ASSERT_TRUE(waitFor([&] { return profiles_.publications() == 2; }));
  const Json body = profiles_.last_published();
  // One item, three audiences: "friends" leaves the public part null and fills the friends' part,
  // while "nobody" for the joining date leaves the public part null too.
  EXPECT_TRUE(body["public"]["stats"].is_null());
  EXPECT_TRUE(body["friends"]["stats"].is_object());
  EXPECT_TRUE(body["public"]["joined_at"].is_null());
  // The preferences went back whole.
  EXPECT_EQ(social_.last_body("/api/notifications/prefs")["lobby_invite_privacy"], "friends");
}

TEST_F(PrivacyDialogTest, InvitationExceptionsPickFriendsByChip) {
  social_.set_prefs(7, Json{{"comments", false},
                            {"lobby_invite_privacy", "exceptions"},
                            {"lobby_invite_exceptions", {{"mode", "allow"}, {"user_ids", {8}}}}});
  openDialog();
  ASSERT_TRUE(waitFor([&] { return shows("Только выбранные") && shows("@vera"); }));
  EXPECT_TRUE(shows("Борис"));
  scrollDialogToEnd();
  // The list starts as {8}. The first tap adds 9, the second takes 8 out, which leaves {9}; the
  // third changes the mode from "allow" to "disallow" and leaves the list alone.
  tapText("@vera");
  tapText("Борис");
  tapText("Все, кроме");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Настройки приватности"); }));
  const Json sent = social_.last_body("/api/notifications/prefs");
  EXPECT_EQ(sent["lobby_invite_exceptions"]["user_ids"], Json::array({9}));
  EXPECT_EQ(sent["lobby_invite_exceptions"]["mode"], "disallow");
  EXPECT_EQ(sent["comments"], false) << "the other preferences go back as loaded";
}

TEST_F(PrivacyDialogTest, DrawnWithExceptionChipsInBothLanguages) {
  social_.set_prefs(7, Json{{"lobby_invite_privacy", "exceptions"},
                            {"lobby_invite_exceptions", {{"mode", "allow"}, {"user_ids", {8}}}}});
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    // The dialog of the previous language is still open; clearing the view lets this round mount a
    // new page.
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    const bool ru = std::string(language) == "ru";
    signIn(7, "anna");
    show(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return shows("lock"); }));
    frames(10);
    tapText("lock", 0);
    // A handle reads the same in both languages, and it shows only once the preferences and the
    // friends have arrived.
    ASSERT_TRUE(waitFor([&] { return shows("@vera"); }));
    frames(10);
    const kit::Rect title = rectOf(ru ? "Статус активности" : "Activity status");
    mouse_.scroll({title.left + 10, title.top}, {0, 2000});
    frames(10);
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("privacy_") + language), tmp.path(), o))
        << language;
  }
}

TEST_F(PrivacyDialogTest, PreferencesNotAnsweredAreNeitherShownNorSaved) {
  // The one reading of the preferences is answered with an error, so the dialog never learns their
  // values. Saving made-up ones would overwrite what the service has; the null body at the end
  // proves that nothing was sent.
  social_.queue("GET", "/api/notifications/prefs", {Reply::json(R"({"error":"busy"})", 503)});
  openDialog();
  frames(20);
  EXPECT_FALSE(shows("Приглашения в совместное прослушивание"));
  tapText("Никто", 0);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return !shows("Настройки приватности"); }));
  // The privacy items live in the settings and do not depend on that answer, so they are saved as
  // usual.
  EXPECT_EQ(storedPrivacy()["activity"], "nobody");
  EXPECT_TRUE(social_.last_body("/api/notifications/prefs").is_null());
}

TEST_F(PrivacyDialogTest, AFailedPreferencesSaveSaysSoAndKeepsTheDialog) {
  openDialog();
  ASSERT_TRUE(waitFor([&] { return shows("Приглашения в совместное прослушивание"); }));
  // Refuses only the saving; the preferences were loaded normally, so the dialog has the section
  // and tries to send it.
  social_.queue("PUT", "/api/notifications/prefs", {Reply::json(R"({"error":"forbidden"})", 403)});
  // Index 2 is the third row, the showcase, as the stored value below confirms.
  tapText("Никто", 2);
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] {
    std::vector<kit::RenderNode*> all;
    // Only the beginning of the message is checked; what follows it depends on the error.
    collectPrefixed(root.renderRoot(), "Ошибка: ", all);
    return !all.empty();
  }));
  EXPECT_TRUE(shows("Настройки приватности"));
  EXPECT_TRUE(shows("Сохранить")) << "the save is over";
  // The settings are written even though the service refused the other half, so the two parts of a
  // save do not stand or fall together.
  EXPECT_EQ(storedPrivacy()["showcase"], "nobody") << "the privacy is stored regardless";
  tapText("Отмена");
  ASSERT_TRUE(waitFor([&] { return !shows("Настройки приватности"); }));
}

// ---- another user's page: theme, tiles, friends and listening together ----

TEST_F(ProfilePageTest, AnotherUsersThemeAndTileLayoutOnThePushedPage) {
  profiles_.add_profile("mira", R"({"id":11,"name":"Мира","username":"mira",
      "theme":{"mode":"color","color":"#c2185b","accent":"#ff4081"},
      "stats":{"hours":3,"plays":42,"top_artists":[{"name":"Björk","plays":9}],
               "week_hours":[1,2,0,0,3,1,0.5]},
      "showcase":[{"source":"youtube","id":"m1","title":"Hyperballad","artist":"Björk","duration_sec":321}],
      "playlists":[{"id":"p7","name":"Север","track_count":4,"artworks":[]}],
      "friends":[{"id":12,"name":"Лев","username":"lev"}],
      "block_order":["playlists","stats","playlists"],
      "stats_layout":{"order":["top","listened"],"sizes":{"top":"w"}},
      "friend_state":"none"})");
  signIn();
  size_ = kWindow;
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  theme.presetId = "obsidian_violet";
  // Mounted by hand and not with show(), because the page is a pushed one here and gets no
  // navigation state.
  root.setView(provideAppTheme(theme, kit::navigator([](kit::BuildContext&) {
                                 return profilePage({.handle = "mira", .pushed = true});
                               })));
  frames(2);
  ASSERT_TRUE(waitFor([&] { return shows("Мира") && shows("Север"); }));
  frames(20);
  // The owner's order with its repeat dropped: playlists, statistics, showcase.
  auto places = placesDownThePage({"Плейлисты", "Статистика", "Витрина", "Лев"});
  // Texts that never showed are absent from the map, so its size proves that all four were found
  // before they are compared.
  ASSERT_EQ(places.size(), 4u) << "the friends section too";
  EXPECT_LT(places["Плейлисты"], places["Статистика"]);
  EXPECT_LT(places["Статистика"], places["Витрина"]);
  EXPECT_EQ(count("Плейлисты"), 1);
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  EXPECT_TRUE(
      zevo::test::matches_golden(frames(1).get(), golden("pushed_theme_ru"), tmp.path(), o));
}

TEST_F(ProfilePageTest, WithoutAShellATopArtistOpensThePushedArtistPage) {
  std::vector<std::string> pushed;
  // These pages are not among the actions the fixture restores, and the replacement refers to the
  // local vector, so they are put back before the test returns.
  const PushedCataloguePages before = pushedCataloguePages();
  pushedCataloguePages().artistOf = [&](const core::Track& t) { pushed.push_back(t.artist); };
  profiles_.add_profile("kira", R"({"id":14,"name":"Кира","username":"kira",
      "stats":{"plays":5,"top_artists":[{"name":"Sigur Rós","plays":5}]}})");
  signIn();
  size_ = kWindow;
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  root.setView(provideAppTheme(theme, kit::navigator([](kit::BuildContext&) {
                                 return profilePage({.handle = "kira", .pushed = true});
                               })));
  frames(2);
  ASSERT_TRUE(waitFor([&] { return shows("Кира") && shows("Любимые артисты"); }));
  frames(10);
  tapText("Sigur Rós", 0);  // the first favourite artist
  EXPECT_EQ(pushed, (std::vector<std::string>{"Sigur Rós"}));
  pushedCataloguePages() = before;
}

TEST_F(ProfilePageTest, TheOwnTileLayoutIsEditedStoredAndPublished) {
  signIn(7, "anna");
  profiles_.add_profile("anna", R"({"id":7,"username":"anna"})");
  show(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return shows("Изменить"); }));
  // Waits for the first publication, so that the second can be put down to the changed tile.
  ASSERT_TRUE(waitFor([&] { return profiles_.publications() == 1; }));
  frames(10);
  tapText("Изменить");
  ASSERT_TRUE(waitFor([&] { return shows("Готово") && shows("2×2"); }));
  frames(10);
  // The "listened" tile (2×2 by default) becomes 1×1 with one tap.
  tapText("2×2");
  ASSERT_TRUE(waitFor([&] { return settings_.values.count("stats_layout_v2") > 0; }));
  const Json stored = Json::parse(settings_.values["stats_layout_v2"]);
  // The sizes are stored as short codes: the tile that showed 2×2 steps on to 1×1, which is "s".
  EXPECT_EQ(stored["sizes"]["listened"], "s");
  ASSERT_TRUE(waitFor([&] { return profiles_.publications() == 2; }));
  // The layout is published in the very form it is stored in, so one comparison covers all of it.
  EXPECT_EQ(profiles_.last_published()["public"]["stats_layout"], stored);
  tapText("Готово");
  ASSERT_TRUE(waitFor([&] { return shows("Изменить"); }));
}

// Борис, a friend, and the listen-together session the page uses.
class ProfileTogetherTest : public PrivacyDialogTest {
 protected:
  // The room session uses the same client as the page, so a room entered here belongs to the
  // signed-in user. The hook returns the address of a member, and the page looks at the very
  // session the tests examine.
  ProfileTogetherTest() : room_(roomDeps(client_.get())) {
    profiles_.add_profile("boris",
                          R"({"id":8,"name":"Борис","username":"boris","friend_state":"friends"})");
    profilePageActions().room = [this] { return &room_; };
  }
  static RoomSession::Deps roomDeps(ApiClient* api) {
    RoomSession::Deps deps;
    deps.api = api;
    return deps;
  }
  // Leaves; the room's long poll times out on this test's clock, not on the
  // next one's.
  void endRoom() {
    // Leaving is waited for, then one frame of 41 seconds takes the clock beyond the pending poll.
    // The main loop runs once more and a last frame is drawn, so that the ended poll is dealt with
    // while the fixture still exists.
    if (room_.inRoom()) kit::block_on(room_.leave());
    frames(1, std::chrono::seconds(41));
    zevo::test::pump_until([] { return false; }, 20);
    frames(1);
  }
  RoomSession room_;
};

TEST_F(ProfileTogetherTest, ListeningTogetherInvitesAFriendFromANewRoom) {
  signIn(7, "anna");
  show("boris");
  ASSERT_TRUE(waitFor([&] { return shows("group"); }));
  frames(10);
  tapText("group", 0);
  ASSERT_TRUE(waitFor([&] { return shows("Приглашение отправлено"); }));
  EXPECT_TRUE(room_.inRoom());
  const auto notes = social_.notifications(8);
  ASSERT_FALSE(notes.empty()) << "boris got the invitation";
  // Besides inviting, the button moves the shell to the tab for listening together.
  EXPECT_EQ(nav_.tab, DesktopNavTab::together);
  endRoom();
}

// The viewed user's room is asked for after each answer, fresh (never from
// the cache), so its button offers to join that room and shows its dot.
TEST_F(ProfileTogetherTest, TheViewedUsersRoomIsAskedForAfterTheProfileAndOffersToJoinIt) {
  // Борис already has a room on the service, and his profile is made to name it; the page has to
  // find it by a look-up of its own.
  const std::string code = social_.create_room(8, Json::array(), 0, false);
  profiles_.set_room_of("boris", code);
  signIn(7, "anna");
  show("boris");
  ASSERT_TRUE(waitFor([&] { return !fake_.requests_to("GET", "/api/rooms/of/boris").empty(); }))
      << "the room of the shown user";
  const auto lookups = fake_.requests_to("GET", "/api/rooms/of/boris");
  EXPECT_EQ(lookups.front().header("Cache-Control").value_or(""), "no-cache");
  frames(10);
  const kit::Rect group = rectOf("group");
  mouse_.hover({group.left + group.width() / 2, group.top + group.height() / 2});
  // 14 frames are 700 ms of hovering, long enough for the button's tooltip, which says what a tap
  // would do.
  frames(14);
  EXPECT_TRUE(shows("Присоединиться к комнате"));
  EXPECT_FALSE(shows("Слушать вместе"));
  tapText("group", 0);
  ASSERT_TRUE(waitFor([&] { return room_.inRoom(); }));
  EXPECT_EQ(room_.roomCode(), code) << "the user's room joined";
  // Joining must not create a room first: a POST here would mean the invitation path was taken.
  EXPECT_TRUE(fake_.requests_to("POST", "/api/rooms").empty()) << "no room of its own";

  // The room closed: the next answer's look-up says so, and the button
  // offers to listen together again.
  kit::block_on(room_.leave());
  profiles_.set_room_of("boris", std::nullopt);
  // The look-ups so far are counted before the bump, so the wait ends only on one made for the new
  // answer.
  const std::size_t asked = fake_.requests_to("GET", "/api/rooms/of/boris").size();
  bump(profileRevision());
  ASSERT_TRUE(
      waitFor([&] { return fake_.requests_to("GET", "/api/rooms/of/boris").size() > asked; }));
  frames(10);
  // The pointer leaves the button and comes back, so that the tooltip opens anew with the text of
  // the present state.
  mouse_.hover({10, 10});
  frames(2);
  mouse_.hover({group.left + group.width() / 2, group.top + group.height() / 2});
  frames(14);
  EXPECT_TRUE(shows("Слушать вместе"));
  endRoom();
}

// The own page follows the library and the listening history while it is
// open: a new playlist shows at once, and new listening figures are read
// again without asking the service or publishing anything.
TEST_F(ProfilePageTest, TheOwnPageFollowsTheLibraryAndTheListeningFigures) {
  signIn(7, "anna");
  profiles_.add_profile("anna", R"({"id":7,"username":"anna"})");
  // A window 2400 px high brings the playlists and the statistics into view together, so no
  // scrolling is needed.
  show(std::nullopt, {1280, 2400});
  ASSERT_TRUE(waitFor([&] { return profiles_.publications() == 1; }));
  frames(10);
  EXPECT_FALSE(shows("Утро"));
  core::Playlist morning;
  morning.id = "pl1";
  morning.name = "Утро";
  morning.tracks = {track("t1"), track("t2")};
  playlists_.push_back(morning);
  // Changing the list alone tells the page nothing; the revision is what it listens to.
  bump(libraryRevision());
  ASSERT_TRUE(waitFor([&] { return shows("Утро"); })) << "the new playlist on the open page";

  frames(10);
  // Both counts are taken after the page has come to rest and before the figures change, so
  // equality at the end means that only local sources were read.
  const std::size_t reads = fake_.requests_to("GET", "/api/u/anna").size();
  const int published = profiles_.publications();
  profileSources().totals = []() -> kit::Task<core::ListenTotals> {
    core::ListenTotals t;
    t.listens = 321;
    t.hours = 2.5;
    co_return t;
  };
  profileSources().topArtists = [](int limit) -> kit::Task<std::vector<core::ArtistCount>> {
    // The page asks for just as many artists as it shows.
    EXPECT_EQ(limit, 8);
    core::ArtistCount a;
    a.name = "Sigur Rós";
    a.count = 40;
    co_return std::vector<core::ArtistCount>{a};
  };
  bump(listenStatsRevision());
  ASSERT_TRUE(waitFor([&] { return shows("321") && shows("Sigur Rós"); }));
  frames(20);
  EXPECT_EQ(fake_.requests_to("GET", "/api/u/anna").size(), reads) << "no request";
  EXPECT_EQ(profiles_.publications(), published) << "nothing published";
  EXPECT_TRUE(shows("Утро")) << "the rest of the page kept";
}

// The first eight top artists get their avatars in the background, each
// name asked once (a failure remembered as none), the ninth never.
TEST_F(ProfilePageTest, TheFirstEightTopArtistsGetTheirAvatarsLookedUpOnce) {
  kit::ImageCache memory{32, 16u << 20};
  testing::FakeCovers covers;
  ArtworkImages images(memory, covers.source());
  ArtworkImages::setShared(&images);
  // Takes the pointer to the local images back however the test ends, a failed ASSERT included. It
  // is declared after them and so runs before they are destroyed.
  struct Restore {
    ~Restore() { ArtworkImages::setShared(nullptr); }
  } restore;
  auto face = [](int i) { return "https://i.ytimg.com/vi/a" + std::to_string(i) + "/hq.jpg"; };
  // The colour changes with the number, from (0.25, 0.5, 0.8) for the first artist to (0.95, 0.5,
  // 0.1) for the eighth, so a swapped avatar would show in the picture.
  for (int i = 1; i <= 8; ++i)
    covers.files[face(i)] = testing::fixturePng(96, 96, 0.15 + 0.1 * i, 0.5, 0.9 - 0.1 * i);
  profiles_.add_profile("nika", nikaWithArtists(12));
  std::vector<std::string> asked;
  // Three outcomes in one run: artist 3 fails, artist 4 has no avatar, and the others get an
  // address built from the number after the last space, so "Артист 5" gives face(5).
  profileSources().artistAvatar = [&](std::string name) -> kit::Task<std::optional<std::string>> {
    asked.push_back(name);
    if (name == "Артист 3") throw ApiException("network");
    if (name == "Артист 4") co_return std::nullopt;
    co_return face(std::stoi(name.substr(name.rfind(' ') + 1)));
  };
  // The cache is shared by the process; names left by another test would not be asked for again.
  artistAvatarCache().clear();
  signIn();
  show("nika");
  ASSERT_TRUE(waitFor([&] { return asked.size() == 8; }));
  std::vector<std::string> first8;
  for (int i = 0; i < 8; ++i) first8.push_back("Артист " + std::to_string(i + 1));
  EXPECT_EQ(asked, first8);
  // peek() tells two cases apart: a null pointer means the name was never looked up, a pointer to
  // an empty optional means it was and there is none. The failed artist 3 is of the second kind
  // and is therefore not tried again.
  ASSERT_NE(artistAvatarCache().peek("Артист 1"), nullptr);
  EXPECT_EQ(*artistAvatarCache().peek("Артист 1"), face(1));
  ASSERT_NE(artistAvatarCache().peek("Артист 3"), nullptr) << "a failure is remembered";
  EXPECT_FALSE(artistAvatarCache().peek("Артист 3")->has_value());
  EXPECT_FALSE(artistAvatarCache().contains("Артист 9"));
  // The addresses are known by now but the pictures still have to load, which takes turns of the
  // main loop as well as frames.
  for (int i = 0; i < 20; ++i) {
    zevo::test::pump_until([] { return false; }, 10);
    frames(1);
  }
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  EXPECT_TRUE(
      zevo::test::matches_golden(frames(1).get(), golden("artist_avatars_ru"), tmp.path(), o))
      << "the avatars in place of six initials";
  // A quiet reload asks for none again.
  const std::size_t reads = fake_.requests_to("GET", "/api/u/nika").size();
  bump(profileRevision());
  ASSERT_TRUE(waitFor([&] { return fake_.requests_to("GET", "/api/u/nika").size() > reads; }));
  frames(10);
  EXPECT_EQ(asked.size(), 8u);
  // The page may still hold pictures from the local store, so it is taken down before that store
  // goes.
  root.setView(kit::sizedBox(0, 0));
  frames(1);
  artistAvatarCache().clear();
}

// Side by side, the pair of the showcase and the favourite artists moves to
// a new height over 220 ms rather than jumping.
TEST_F(ProfilePageTest, TheSideBySidePairEasesToANewHeightOver220Ms) {
  profiles_.add_profile("nika", nikaWithArtists(1));
  signIn();
  show("nika", {1280, 1600});
  ASSERT_TRUE(waitFor([&] { return shows("Любимые артисты"); }));
  frames(10);
  const kit::Key pair("profile_showcase_pair");
  // Finds the pair by its key; -1 means it is not mounted, as when the two sections stand one
  // below the other.
  auto height = [&] {
    double h = -1;
    std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
      if (e.view().key == pair && e.mounted()) h = e.boundsIn(nullptr).height();
      e.visitChildren(visit);
    };
    if (root.rootElement()) visit(*root.rootElement());
    return h;
  };
  const double before = height();
  ASSERT_GT(before, 0) << "side by side";
  profiles_.add_profile("nika", nikaWithArtists(8));
  bump(profileRevision());
  // Short frames until the new answer is drawn: the pair starts to grow.
  for (int i = 0; i < 400 && height() == before; ++i) {
    zevo::test::pump_until([] { return false; }, 5);
    frames(1, std::chrono::milliseconds(5));
  }
  ASSERT_NE(height(), before) << "the eight artists came";
  // From that first change the frames add up to about 100, 145 and 245 ms. The first two fall
  // inside the 220 ms and must give heights in between, the second greater than the first; the
  // third is past the end, and 200 ms more must change nothing.
  frames(1, std::chrono::milliseconds(100));
  const double early = height();
  frames(1, std::chrono::milliseconds(45));
  const double later = height();
  frames(1, std::chrono::milliseconds(100));
  const double settled = height();
  frames(4, std::chrono::milliseconds(50));
  EXPECT_EQ(height(), settled) << "settled within 250 ms";
  // Side by side the artists stand in two columns, so one artist takes one row and eight take
  // four.
  EXPECT_GT(settled - before, 100) << "three more rows of artists";
  EXPECT_GT(early, before);
  EXPECT_LT(early, settled) << "not there after about 100 ms";
  EXPECT_GT(later, early);
  EXPECT_LT(later, settled) << "nor after about 150 ms";
}

// ---- the header card ----

TEST(ProfileHeaderCard, SizesByWidthAndBanner) {
  struct Case {
    double width;
    bool banner, compact;
    double bannerHeight, avatar, overlap, padX;
  } cases[] = {{759, false, true, 0, 80, 0, 20},      {760, false, false, 0, 104, 0, 26},
               {1000, true, false, 160, 104, 56, 26}, {700, true, true, 136, 80, 44, 20},
               {1400, true, false, 188, 104, 56, 26}, {859.4, true, false, 138, 104, 56, 26}};
  // The compact form ends just below 760: 759 has the 80 px avatar and 760 the 104 px one. With no
  // banner both the banner's height and the overlap are 0. The expected heights fit 16 % of the
  // width between the two ends of the table: 1000 gives 160, and 859.4 gives 137.5, rounded to
  // 138.
  for (const Case& c : cases) {
    const HeaderCardSizes s = headerCardSizes(c.width, c.banner);
    EXPECT_EQ(s.compact, c.compact) << c.width;
    EXPECT_EQ(s.banner, c.bannerHeight) << c.width;
    EXPECT_EQ(s.avatar, c.avatar) << c.width;
    EXPECT_EQ(s.overlap, c.overlap) << c.width;
    EXPECT_EQ(s.padX, c.padX) << c.width;
  }
}

TEST(ProfilePlaylistGrid, OneColumnPer164PxUpToTen) {
  struct Case {
    double width;
    int columns;
  } cases[] = {{500, 3}, {100, 1}, {2000, 10}, {163.9, 1}, {328, 2}, {1192, 7}};
  // Whole columns of 164 px that fit, held between 1 and 10: 500 / 164 is 3.05 and gives 3, 2000 /
  // 164 is 12.2 and is cut to 10, and 163.9 does not fit one but still gets it. 328 is exactly
  // two.
  for (const Case& c : cases) EXPECT_EQ(playlistColumns(c.width), c.columns) << c.width;
}

TEST_F(ProfilePageTest, TheOwnPlaylistsOfferPlayWhereTheyHaveTracksAndANewOne) {
  signIn(7, "anna");
  profiles_.add_profile("anna", R"({"id":7,"username":"anna"})");
  favourites_ = {track("f1", "Первый")};
  playlists_ = {{"p9", "Дорога", {}}};
  int created = 0;
  profilePageActions().createPlaylist = [&](kit::BuildContext&) { ++created; };
  show(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return shows("Дорога") && shows("Любимое"); }));
  frames(10);
  EXPECT_LT(rectOf("Любимое").left, rectOf("Дорога").left) << "the favourites first";
  EXPECT_TRUE(shows("0 треков")) << "an empty playlist still has its tile";
  // Counts the icons over the whole page, so a play button on the empty playlist would make it
  // two.
  EXPECT_EQ(count("play_arrow"), 1) << "only the favourites can play; the empty playlist cannot";
  tapText("add");
  EXPECT_EQ(created, 1) << "\"Новый плейлист\" in the section's header";
}

// A player that keeps what it was asked.
class RecordingPlayback : public ShellPlayback {
 public:
  bool playing() const override { return playing_; }
  // Records the call, changes the state and then tells the listeners, in that order, so a page
  // that redraws on the signal already reads the new state.
  kit::Task<void> play() override {
    calls.push_back("play");
    playing_ = true;
    changed();
    co_return;
  }
  kit::Task<void> pause() override {
    calls.push_back("pause");
    playing_ = false;
    changed();
    co_return;
  }
  double volume() const override { return 1; }
  kit::Task<void> setVolume(double) override { co_return; }
  kit::Task<void> toggleMute() override { co_return; }
  Micros position() const override { return Micros(0); }
  std::optional<Micros> duration() const override { return std::nullopt; }
  std::optional<core::Track> currentTrack() const override { return current_; }
  kit::Task<void> seek(Micros) override { co_return; }
  // Writes the start index and the ids into one string, as in "queue@1 o1 o3", so a test compares
  // the order and the start together. The index has to lie within the list, because the current
  // track is read from it unchecked.
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int start) override {
    std::string call = "queue@" + std::to_string(start);
    for (const auto& t : tracks) call += " " + t.id;
    calls.push_back(call);
    current_ = tracks[std::size_t(start)];
    playing_ = true;
    changed();
    co_return;
  }
  // Only the number of tracks is recorded, since a shuffled order is not fixed; the current track
  // and the playing state stay as they were.
  kit::Task<void> playQueueShuffled(std::vector<core::Track> tracks) override {
    calls.push_back("shuffled " + std::to_string(tracks.size()));
    co_return;
  }
  std::string title() const override { return ""; }
  std::string artist() const override { return ""; }
  std::optional<std::string> artworkUrl() const override { return std::nullopt; }
  kit::Subscription onChanged(std::function<void()> fn) override { return changes_.listen(fn); }

  std::vector<std::string> calls;

 private:
  // The number itself means nothing: adding one gives the notifier a value it did not hold, and so
  // a change to report.
  void changed() { changes_.set(changes_.value() + 1); }
  bool playing_ = false;
  std::optional<core::Track> current_;
  kit::ValueNotifier<int> changes_{0};
};

TEST_F(ProfilePageTest, TheShowcasePlaysAsAQueueAndItsCurrentEntryPauses) {
  RecordingPlayback player;
  installShellPlayback(&player);
  profiles_.add_profile("olga", R"({"id":17,"name":"Ольга","username":"olga",
      "showcase":[{"source":"youtube","id":"o1","title":"Раз","artist":"А"},
                  {"source":"youtube","id":"o2","title":"Два","artist":"Б"},
                  {"source":"youtube","id":"o3","title":"Три","artist":"В"}]})");
  // Stands for the look-up that turns a showcase entry into a playable track; the middle entry
  // cannot be found.
  profileSources().trackFromLink = [](ProfileTrack r) -> kit::Task<core::Track> {
    if (r.id == "o2") throw std::runtime_error("gone");
    core::Track t;
    t.source = r.source;
    t.id = r.id;
    t.title = r.title;
    co_return t;
  };
  signIn();
  show("olga");
  ASSERT_TRUE(waitFor([&] { return shows("Три"); }));
  frames(10);
  tapText("Три");
  // The entry that cannot be resolved is left out; the tapped one starts.
  ASSERT_TRUE(waitFor([&] { return !player.calls.empty(); }));
  // The tapped entry was third, index 2. With "o2" left out it is second in the queue, so the
  // start has to move to 1; an unadjusted index would point past the end.
  EXPECT_EQ(player.calls.back(), "queue@1 o1 o3");
  frames(5);
  tapText("Три");
  ASSERT_TRUE(waitFor([&] { return player.calls.size() == 2; }));
  EXPECT_EQ(player.calls.back(), "pause") << "the current entry pauses";
  tapText("shuffle");
  ASSERT_TRUE(waitFor([&] { return player.calls.size() == 3; }));
  // The unresolved entry is left out of the shuffle too: two tracks of three.
  EXPECT_EQ(player.calls.back(), "shuffled 2");
  root.setView(kit::sizedBox(0, 0));  // the page lets go of the player first
  frames(1);
  // The player is a local object, so the shell must not keep its address after the test.
  installShellPlayback(nullptr);
}

TEST_F(ProfilePageTest, AShowcaseHeartLikesAtOnceAndAFailedLikeGoesBackSilently) {
  zevo::ui::test::RecordingNotices notices;
  bool fail = false;
  std::vector<std::string> toggled;
  // The replaced action records the id first and then fails or succeeds, so a failed attempt is
  // counted as well. On success the track joins favourites_.
  profilePageActions().toggleFavourite = [&](core::Track t) -> kit::Task<bool> {
    toggled.push_back(t.id);
    // Even a full disk, which other screens name, is not said here.
    if (fail) throw native::DiskFullError("database or disk is full");
    favourites_.push_back(t);
    co_return true;
  };
  profiles_.add_profile("olga", R"({"id":17,"name":"Ольга","username":"olga",
      "showcase":[{"source":"youtube","id":"o1","title":"Раз","artist":"А"},
                  {"source":"youtube","id":"o2","title":"Два","artist":"Б"}]})");
  profileSources().trackFromLink = [](ProfileTrack r) -> kit::Task<core::Track> {
    core::Track t;
    t.source = r.source;
    t.id = r.id;
    t.title = r.title;
    co_return t;
  };
  signIn();
  show("olga");
  ASSERT_TRUE(waitFor([&] { return shows("Два"); }));
  frames(10);
  EXPECT_EQ(count("favorite_border"), 0) << "an unliked heart shows only under the pointer";
  const kit::Rect row = rectOf("Раз");
  // The row is hovered first because the heart's icon exists only while the pointer is over it.
  mouse_.hover({row.left + 5, row.top + 5});
  frames(2);
  ASSERT_EQ(count("favorite_border"), 1);
  tapText("favorite_border");
  ASSERT_TRUE(waitFor([&] { return count("favorite") == 1; }));
  EXPECT_EQ(toggled, (std::vector<std::string>{"o1"}));
  fail = true;
  const kit::Rect second = rectOf("Два");
  mouse_.hover({second.left + 5, second.top + 5});
  frames(2);
  tapText("favorite_border");
  frames(10);
  EXPECT_EQ(toggled.size(), 2u);
  EXPECT_EQ(count("favorite"), 1) << "the failed like went back; the first stays";
  // The text after << is evaluated only when the check fails, that is when the list has a first
  // element; with an empty list front() is never called.
  EXPECT_TRUE(notices.shown.empty()) << notices.shown.front();
}

TEST(ProfileShowcaseRow, SideBySideFrom860WithBothSections) {
  struct Case {
    double width;
    bool showcase, artists, side;
    double showcaseWidth, artistsWidth;
    int columns;
  } cases[] = {
      {859, true, true, false, 859, 859, 2},    {860, true, true, true, 472.64, 371.36, 2},
      {700, true, true, false, 700, 700, 2},    {1200, true, true, true, 663.04, 520.96, 2},
      {900, false, true, false, 900, 900, 4},   {500, true, true, false, 500, 500, 1},
      {1200, true, false, false, 1200, 1200, 4}};
  // Side by side needs both sections and 860 px. A gap of 16 px is taken off and the rest split 56
  // to 44: 860 leaves 844, which gives 472.64 and 371.36. Otherwise a section has the full width,
  // and the artists have four columns only where no showcase is shown beside them or the row is
  // wide.
  for (const Case& c : cases) {
    const ShowcaseRowWidths w = showcaseRowWidths(c.width, c.showcase, c.artists);
    EXPECT_EQ(w.sideBySide, c.side) << c.width;
    EXPECT_NEAR(w.showcase, c.showcaseWidth, 1e-9) << c.width;
    EXPECT_NEAR(w.artists, c.artistsWidth, 1e-9) << c.width;
    EXPECT_EQ(w.artistColumns, c.columns) << c.width;
  }
}

TEST_F(ProfilePageTest, FavouriteArtistsShowTheFirstEightRankedBesideTheShowcase) {
  profiles_.add_profile("nika", nikaWithArtists(12));
  signIn();
  show("nika");
  ASSERT_TRUE(waitFor([&] { return shows("Любимые артисты"); }));
  frames(10);
  EXPECT_TRUE(shows("8")) << "the badge counts the shown artists";
  EXPECT_TRUE(shows("Артист 8"));
  EXPECT_FALSE(shows("Артист 9"));
  // The first artist's plays, with the word in the form that goes with 40.
  EXPECT_TRUE(shows("40 прослушиваний"));
  // 1236 px of section width: the two cards side by side, the same height.
  const kit::Rect showcase = rectOf("Витрина"), artists = rectOf("Любимые артисты");
  // The headings are compared: at the same height and from left to right means that the cards
  // share a row.
  EXPECT_NEAR(showcase.top, artists.top, 1);
  EXPECT_LT(showcase.left, artists.left);
}

TEST_F(ProfilePageTest, TheIdentityColumnShowsPresenceAndAnEmptyNameAsTheApp) {
  profiles_.add_profile("zoe", R"({"id":15,"name":"","username":"zoe","bio":"   ",
      "activity":{"kind":"offline","track":null},
      "current_track":{"source":"youtube","id":"z1","title":"Svefn-g-englar","artist":"Sigur Rós"}})");
  std::vector<std::string> played;
  profilePageActions().playTrack = [&](ProfileTrack t) { played.push_back(t.title); };
  signIn();
  show("zoe");
  ASSERT_TRUE(waitFor([&] { return shows("Zevo Music"); }));
  frames(10);
  // An empty name puts the app's name in the title, and the handle is still shown under it.
  EXPECT_TRUE(shows("@zoe"));
  EXPECT_TRUE(shows("?")) << "the avatar's letter for an empty name";
  // The track line is there although the activity says "offline", and a tap on it hands that track
  // to the play action.
  tapText("Слушает: Svefn-g-englar");
  EXPECT_EQ(played, (std::vector<std::string>{"Svefn-g-englar"}));
}

// ---- the comment wall and the people counters ----

TEST(ProfileCommentRules, CountAndShowMore) {
  auto comment = [](long long id) {
    ProfileComment c;
    c.id = id;
    return c;
  };
  struct Case {
    std::vector<long long> ids;
    std::optional<long long> total;
    long long count, pending, more;
  } cases[] = {
      // Ten from the service and one being sent, of twelve on the service.
      {{-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12, 13, 1, 2},
      {{1, 2, 3}, std::nullopt, 3, 0, 0},  // no total: no button
      {{1, 2}, 2, 2, 0, 0},
      {{-2, -1}, 0, 2, 2, 0},
      {{}, 5, 5, 0, 5},
  };
  for (const Case& c : cases) {
    std::vector<ProfileComment> shown;
    for (long long id : c.ids) shown.push_back(comment(id));
    // Negative ids are comments still being sent. They are added to the service's total and do not
    // count as loaded: 11 shown with one pending, of 12, give a count of 13 and 12 - 10 = 2 more.
    // Without a total the shown ones are counted and nothing more is offered.
    const CommentTally t = commentTally(shown, c.total);
    EXPECT_EQ(t.count, c.count) << c.ids.size();
    EXPECT_EQ(t.pending, c.pending) << c.ids.size();
    EXPECT_EQ(t.more, c.more) << c.ids.size();
  }
}

TEST(ProfileCommentRules, LongTextsAndWhoMayWrite) {
  // The limit is inclusive: 260 characters are still short. The Cyrillic text below has 260
  // characters in 520 bytes and must not count as long; five lines do, however few the characters.
  EXPECT_FALSE(isLongCommentText(std::string(260, 'a')));
  EXPECT_TRUE(isLongCommentText(std::string(261, 'a')));
  std::string cyrillic;
  for (int i = 0; i < 260; ++i) cyrillic += "ж";  // characters, not bytes
  EXPECT_FALSE(isLongCommentText(cyrillic));
  EXPECT_FALSE(isLongCommentText("a\nb\nc\nd"));
  EXPECT_TRUE(isLongCommentText("a\nb\nc\nd\ne"));
  struct Case {
    bool own, canComment, closed, writes;
  } cases[] = {{true, false, false, true},
               {false, false, false, false},
               {false, true, false, true},
               {true, true, true, false},
               {false, true, true, false}};
  for (const Case& c : cases) {
    UserProfile u;
    u.canComment = c.canComment;
    u.commentsClosed = c.closed;
    // The owner needs no permission on the own wall, others need can_comment, and a closed wall
    // stops both.
    EXPECT_EQ(canWriteComments(u, c.own), c.writes) << c.own << c.canComment << c.closed;
  }
}

TEST(ProfileCommentRules, WhichCommentEventsReload) {
  struct Case {
    std::optional<Json> event;
    long long shown;
    bool reloads;
  } cases[] = {{Json{{"profile_id", 7}}, 9, false},
               {Json{{"profile_id", 9}}, 9, true},
               {Json::object(), 9, true},
               {Json{{"profile_id", 7}}, 0, true},
               {Json{{"profile_id", "7"}}, 9, true},
               {std::nullopt, 9, true}};
  // An event is ignored only when it surely belongs elsewhere: its profile id is a number, the
  // shown id is known, and the two differ. No event, no id, an id given as a string, or a shown id
  // of 0 all reload, since a needless reload costs less than a missed comment.
  for (const Case& c : cases)
    EXPECT_EQ(commentEventConcerns(c.event, c.shown), c.reloads)
        << (c.event ? c.event->dump() : "none") << " " << c.shown;
}

// Adds Лена, whose wall is open beside the own one, and connects the friends dialog and the
// comment signal to members here, so a test can see which tab was opened and send comment events
// by hand.
class ProfileWallTest : public PrivacyDialogTest {
 protected:
  ProfileWallTest() {
    social_.add_user("tok-l", 10, "lena", "Лена");
    walls_.open_wall("lena", 10);
    walls_.open_wall("anna", 7);
    saved_.openFriends = nullptr;
    profilePageActions().openFriends = [this](kit::BuildContext& ctx, DesktopNavState*,
                                              ProfilePageData data, int tab,
                                              std::function<void()> onChanged) {
      FriendsDialogDeps d;
      d.api = client_.get();
      d.data = std::move(data);
      d.initialTab = tab;
      d.onChanged = std::move(onChanged);
      // Keeps the dialog from searching by itself while a text is being typed.
      d.searchOnType = false;
      openedTab_ = tab;
      showFriendsDialog(ctx, std::move(d));
    };
    // Hands out the address of a member; setting a new value on it is how a test announces a
    // comment event.
    profilePageActions().commentsRevision = [this]() -> const kit::Listenable* {
      return &commentsSignal_;
    };
    profilePageActions().lastCommentsEvent = [this] { return lastEvent_; };
  }
  // Wants exactly one field on the page, the composer, and presses near its left edge. The text is
  // committed but not sent; pressEnter() does that.
  void typeComment(const std::string& text) {
    std::vector<kit::RenderNode*> fields;
    collectEditables(root.renderRoot(), fields);
    ASSERT_EQ(fields.size(), 1u) << "one composer";
    const kit::Rect r = fields[0]->rectIn(nullptr);
    mouse_.wait(500);
    mouse_.down({r.left + 10, r.top + r.height() / 2});
    mouse_.up();
    frames(1);
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    input->commitText(text);
    frames(1);
  }
  void pressEnter() {
    kit::KeyEvent e;
    e.key = kit::keys::kReturn;
    root.dispatchKey(e);
    e.phase = kit::KeyPhase::up;
    root.dispatchKey(e);
    frames(1);
  }
  // Counts the requests for a profile from the start of the test, the first load included.
  std::size_t profileReads(const std::string& handle) {
    return fake_.requests_to("GET", "/api/u/" + handle).size();
  }

  zevo::test::FakeComments walls_{fake_, social_};
  kit::ValueNotifier<int> commentsSignal_{0};
  std::optional<Json> lastEvent_;
  int openedTab_ = -1;
};

TEST_F(ProfileWallTest, ACommentWrittenOnAnotherUsersWallReachesTheServiceAndShowsAtOnce) {
  // The wall gives out the id, which is then written into the profile's answer, so both fakes
  // speak of the same comment. In a format string doubled braces stand for single ones.
  const long long existing = walls_.add("lena", 8, "Отличная витрина");
  profiles_.add_profile("lena", fmt::format(R"({{"id":10,"name":"Лена","username":"lena",
      "can_comment":true,"comments_total":3,
      "comments":[{{"id":{},"author":{{"id":8,"name":"Борис","username":"boris"}},
                   "text":"Отличная витрина","at":1600000000000,"likes":2,"liked":false}}]}})",
                                            existing));
  signIn(7, "anna");
  show("lena");
  ASSERT_TRUE(waitFor([&] { return shows("Отличная витрина"); }));
  frames(10);
  EXPECT_TRUE(shows("Комментарии"));
  EXPECT_TRUE(shows("3")) << "the header counts the service's total";
  // The service counts three comments and the answer carries one, which leaves two.
  EXPECT_TRUE(shows("Показать ещё (2)"));
  typeComment("  Привет, Лена  ");
  pressEnter();
  // Shown at once, first, while the service has it.
  ASSERT_TRUE(waitFor([&] { return shows("Привет, Лена") && shows("отправляется…"); }));
  EXPECT_LT(rectOf("Привет, Лена").top, rectOf("Отличная витрина").top);
  EXPECT_TRUE(shows("Показать ещё (2)")) << "the pending comment counts on top of the total";
  ASSERT_TRUE(waitFor([&] { return walls_.comments("lena").size() == 2; }));
  // The spaces typed around the text are trimmed before it is sent, and the new comment is the
  // first on the wall.
  EXPECT_EQ(walls_.comments("lena").front()["text"], "Привет, Лена");
  EXPECT_EQ(walls_.comments("lena").front()["author"]["id"], 7);
  // The page reloads quietly after the send.
  ASSERT_TRUE(waitFor([&] { return profileReads("lena") >= 2; }));
  frames(5);
  std::vector<kit::RenderNode*> fields;
  collectEditables(root.renderRoot(), fields);
  ASSERT_EQ(fields.size(), 1u);
  // The profile's answer is a fixed text without the new comment, so after the reload only the
  // pending copy can be what is shown.
  EXPECT_TRUE(shows("Привет, Лена")) << "still shown until the service's copy arrives";
  // Pending comments outlive the page, so they are removed for the tests that follow. The loop
  // runs over a copy, because removing changes the list being read.
  for (const auto& p : std::vector<PendingComment>(pendingComments().value()))
    removePendingComment(p.comment.id);
}

TEST_F(ProfileWallTest, AClosedWallShowsItsNoteAndACommentEventForAnotherProfileDoesNotReload) {
  profiles_.add_profile("lena", R"({"id":10,"name":"Лена","username":"lena",
      "can_comment":true,"comments_closed":true,"comments":[]})");
  signIn(7, "anna");
  show("lena");
  ASSERT_TRUE(waitFor([&] { return shows("Комментарии закрыты"); }));
  frames(10);
  std::vector<kit::RenderNode*> fields;
  collectEditables(root.renderRoot(), fields);
  EXPECT_TRUE(fields.empty()) << "no composer on a closed wall";
  const std::size_t before = profileReads("lena");
  // The event is set before the signal fires, because the page asks for the last event when it
  // hears the signal.
  lastEvent_ = Json{{"profile_id", 99}};
  commentsSignal_.set(1);
  frames(20);
  EXPECT_EQ(profileReads("lena"), before);
  // Now the event names the shown profile, id 10, and brings exactly one more read.
  lastEvent_ = Json{{"profile_id", 10}};
  commentsSignal_.set(2);
  ASSERT_TRUE(waitFor([&] { return profileReads("lena") == before + 1; }));
}

TEST_F(ProfileWallTest, TheOwnWallTakesCommentsAndItsCountersOpenTheFriendsDialog) {
  profiles_.add_profile("anna", R"({"id":7,"username":"anna","comments":[]})");
  favourites_ = {track("f1", "Первый"), track("f2", "Второй")};
  signIn(7, "anna");
  show(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return shows("Пока нет комментариев — напишите первым"); }));
  ASSERT_TRUE(waitFor([&] { return profiles_.publications() == 1; }));
  frames(10);
  // The own page always counts, zeros included.
  for (const char* text : {"друзей", "подписчиков", "подписок", "в любимых"})
    EXPECT_TRUE(shows(text)) << text;
  EXPECT_TRUE(shows("2")) << "two favourites";
  tapText("подписчиков");
  ASSERT_TRUE(waitFor([&] { return shows("Друзья и подписки"); }));
  // Tab 1 belongs to the counter tapped, the followers.
  EXPECT_EQ(openedTab_, 1);
}

TEST_F(ProfileWallTest, AnotherUserWithoutFiguresShowsNoCounters) {
  // The answer has neither counts nor a comment list. Missing figures are not shown as zeros on
  // another user's page, as they are on the own one.
  profiles_.add_profile("lena", R"({"id":10,"name":"Лена","username":"lena"})");
  signIn(7, "anna");
  show("lena");
  ASSERT_TRUE(waitFor([&] { return shows("Лена"); }));
  frames(10);
  for (const char* text : {"друзей", "подписчиков", "подписок", "в любимых"})
    EXPECT_FALSE(shows(text)) << text;
  EXPECT_FALSE(shows("Комментарии")) << "no wall without a comment list";
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

// The own page's "Редактировать профиль": the names are sent only when
// changed and not cleared, the bio is stored, pictures take effect at once
// and the banner is kept as a local file named by "profile_banner_v1".
class ProfilePageEditorTest : public ProfilePageTest {
 protected:
  // The account's answer is set up before the editor is opened, since a save that changes a name
  // reads the account again. The handle's label exists only in the editor, so it serves both as
  // the sign of its opening and, in closed(), of its going.
  void openEditor() {
    signIn(7, "anna");
    profiles_.add_profile("anna", R"({"id":7,"username":"anna"})");
    fake_.answer("GET", "/api/me", Reply::json(R"({"user":{"id":7,"username":"anna"}})"));
    show(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return shows("edit"); }));
    frames(10);
    tapText("edit", 0);
    ASSERT_TRUE(waitFor([&] { return shows("Имя пользователя"); }));
    frames(10);
  }
  // The editor's fields are the last three: name, handle, bio.
  void typeInto(int field, const std::string& text, int erase = 0) {
    std::vector<kit::RenderNode*> fields;
    collectEditables(root.renderRoot(), fields);
    ASSERT_GE(fields.size(), 3u);
    // Counted from the end, so any field on the page behind the editor does not shift the numbers:
    // with four fields shown, field 0 is the second of them.
    const kit::Rect r = fields[fields.size() - 3 + field]->rectIn(nullptr);
    mouse_.wait(500);
    // Pressing 4 px from the right edge puts the caret behind the text, so typing appends and the
    // backspaces below erase from the end.
    mouse_.down({r.left + r.width() - 4, r.top + r.height() / 2});
    mouse_.up();
    frames(2);
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    // Asking for more backspaces than there are letters is allowed; the extra ones find nothing to
    // erase.
    for (int i = 0; i < erase; ++i) {
      kit::KeyEvent e;
      e.key = kit::keys::kBackSpace;
      root.dispatchKey(e);
      e.phase = kit::KeyPhase::up;
      root.dispatchKey(e);
    }
    if (!text.empty()) input->commitText(text);
    frames(1);
  }
  bool closed() { return !shows("Имя пользователя"); }
  std::vector<zevo::test::RecordedRequest> patches() {
    return fake_.requests_to("PATCH", "/api/me");
  }
};

TEST_F(ProfilePageEditorTest, UnchangedNamesSendNothingAndTheBioIsStored) {
  openEditor();
  const int revision = profileRevision().value();
  typeInto(2, "  Слушаю джаз  ");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return closed(); }));
  // With both names as they were there is no request at all, neither the change nor the reading of
  // the account that follows one.
  EXPECT_TRUE(patches().empty());
  EXPECT_TRUE(fake_.requests_to("GET", "/api/me").empty());
  EXPECT_EQ(settings_.values["profile_bio_v1"], "Слушаю джаз");
  EXPECT_GT(profileRevision().value(), revision);
  EXPECT_TRUE(waitFor([&] { return shows("Слушаю джаз"); })) << "the page shows the new bio";
}

TEST_F(ProfilePageEditorTest, AClearedNameIsNotSentAndAChangedHandleIs) {
  fake_.answer("PATCH", "/api/me", Reply::json(R"({"user":{"id":7,"username":"vera2"}})"));
  openEditor();
  typeInto(0, "Анна");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return closed(); }));
  ASSERT_EQ(patches().size(), 1u);
  // Compared whole: the handle was not changed and must not be in the body.
  EXPECT_EQ(Json::parse(patches()[0].body), (Json{{"display_name", "Анна"}}));
  EXPECT_EQ(fake_.requests_to("GET", "/api/me").size(), 1u) << "the account is read again";

  tapText("edit", 0);
  ASSERT_TRUE(waitFor([&] { return shows("Имя пользователя"); }));
  frames(10);
  typeInto(0, "", 20);         // the name cleared: kept on the service
  typeInto(1, "@@vera2", 20);  // the leading "@"s are dropped
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return closed(); }));
  ASSERT_EQ(patches().size(), 2u);
  // The name was changed too, but to nothing, and a cleared name is left out; only the handle is
  // sent.
  EXPECT_EQ(Json::parse(patches()[1].body), (Json{{"username", "vera2"}}));
}

TEST_F(ProfilePageEditorTest, ARefusedSaveShowsTheServicesTextAndKeepsTheBio) {
  fake_.answer("PATCH", "/api/me", FakeService::error(409, "username_taken"));
  openEditor();
  // Typed after the present handle, which makes it differ from the account's and so forces a
  // request that can be refused.
  typeInto(1, "x");
  typeInto(2, "новое");
  tapText("Сохранить");
  ASSERT_TRUE(waitFor([&] { return patches().size() == 1; }));
  frames(10);
  EXPECT_FALSE(closed());
  EXPECT_FALSE(shows("Не удалось сохранить")) << "a service refusal is the service's text";
  // The order is the reverse of the account page's editor: here the bio is stored before the names
  // are sent, so a refusal does not undo it.
  EXPECT_EQ(settings_.values["profile_bio_v1"], "новое") << "the bio written first stays";
}

TEST_F(ProfilePageEditorTest, TheBannerIsKeptLocallyReplacedAndRemoved) {
  zevo::test::FakePictures pictures(fake_);
  int n = 0;
  // The bytes carry a running number, so an upload can be told by its content. The refused attempt
  // below uses up "BANNER2", which is why the next one that lands is "BANNER3".
  pick_ = [&n](ProfilePicture) -> kit::Task<std::optional<std::string>> {
    co_return "BANNER" + std::to_string(++n);
  };
  openEditor();
  pictures.set_user("tok", R"({"id":7,"username":"anna"})");
  tapText("Добавить обложку");
  ASSERT_TRUE(waitFor([&] { return shows("Сменить обложку"); }));
  ASSERT_TRUE(waitFor([&] { return pictures.uploaded("banner") == "BANNER1"; }));
  frames(5);
  // The setting holds a plain path into the support directory. It is remembered here because the
  // later steps must first keep this file and then delete it.
  const fs::path first = settings_.values["profile_banner_v1"];
  EXPECT_EQ(first.parent_path(), support_.path());
  EXPECT_EQ(first.filename().string().rfind("banner_", 0), 0u);
  EXPECT_TRUE(fs::exists(first));

  // A refused upload puts the previous value back and deletes its new copy.
  pictures.queue("PUT", "/api/me/banner", {zevo::test::Reply::json(R"({"error":"oops"})", 500)});
  tapText("Сменить обложку");
  ASSERT_TRUE(waitFor([&] { return shows("Что-то пошло не так"); }));
  EXPECT_EQ(fs::path(settings_.values["profile_banner_v1"]), first);
  EXPECT_TRUE(fs::exists(first));
  std::size_t files = 0;
  // Adds one for each regular file; the directory of crops, which lies in the same place, is not
  // counted.
  for (const auto& e : fs::directory_iterator(support_.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u) << "the refused copy is gone";

  // A change that lands deletes the copy the key named before.
  frames(30);
  tapText("Сменить обложку");
  ASSERT_TRUE(waitFor([&] { return pictures.uploaded("banner") == "BANNER3"; }));
  // The old copy is deleted only after the change has gone through, so a failure before that still
  // has a file to go back to.
  ASSERT_TRUE(waitFor([&] { return !fs::exists(first); }));
  const fs::path second = settings_.values["profile_banner_v1"];
  EXPECT_TRUE(fs::exists(second));

  frames(30);
  tapText("Убрать обложку");
  ASSERT_TRUE(waitFor([&] { return shows("Убрать обложку профиля?"); }));
  frames(10);
  // Removing asks first, and only this answer carries it out.
  tapText("Да");
  ASSERT_TRUE(waitFor([&] { return shows("Добавить обложку"); }));
  ASSERT_TRUE(waitFor([&] { return settings_.values["profile_banner_v1"].empty(); }));
  EXPECT_TRUE(fs::exists(second)) << "a removal keeps the old file";
}

TEST_F(ProfilePageEditorTest, AnAvatarShowsAtOnceAndARefusalPutsThePreviousUserBack) {
  zevo::test::FakePictures pictures(fake_);
  pick_ = [](ProfilePicture) -> kit::Task<std::optional<std::string>> { co_return "AVATAR"; };
  openEditor();
  pictures.set_user("tok", R"({"id":7,"username":"anna"})");
  pictures.queue("PUT", "/api/me/avatar", {zevo::test::Reply::json(R"({"error":"oops"})", 500)});
  std::vector<std::optional<std::string>> seen;
  // Records the avatar at each change of the stored user, so the short-lived local picture is
  // caught even if no frame happens to show it.
  auto sub = client_->currentUser().listen([&] {
    const auto& u = client_->currentUser().value();
    seen.push_back(u ? u->avatarUrl("") : std::nullopt);
  });
  tapText("photo_camera");
  ASSERT_TRUE(waitFor([&] { return shows("Что-то пошло не так"); }));
  ASSERT_GE(seen.size(), 2u);
  ASSERT_TRUE(seen.front().has_value());
  // The address begins with the crops directory given to the editor, so the picture comes from the
  // local copy and not from the service.
  EXPECT_EQ(seen.front()->rfind("file://" + (support_.path() / "crops").string(), 0), 0u)
      << "the local picture is shown while it uploads";
  EXPECT_FALSE(seen.back().has_value()) << "the previous user, without an avatar, is back";
  // The listener writes into a local vector, so it is taken off before that vector goes.
  sub.cancel();
}

TEST_F(ProfilePageEditorTest, DrawnInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    const bool ru = std::string(language) == "ru";
    // openEditor() waits for Russian labels, so the second round goes through the same steps by
    // hand. The sign-in and the fake's answers of the first round still hold; only the page is
    // mounted again.
    if (ru) {
      openEditor();
    } else {
      root.setView(kit::sizedBox(0, 0));
      frames(1);
      show(std::nullopt);
      ASSERT_TRUE(waitFor([&] { return shows("edit"); }));
      frames(10);
      tapText("edit", 0);
      ASSERT_TRUE(waitFor([&] { return shows("Username"); }));
    }
    frames(20);
    EXPECT_TRUE(zevo::test::matches_golden(
        frames(1).get(), golden(std::string("page_editor_") + language), tmp.path(), o))
        << language;
  }
  i18n::uiLanguage().set("ru");
}

TEST(ProfileBannerFiles, OnlyTheEditorsOwnCopiesCount) {
  zevo::test::TempDir dir;
  const fs::path d = dir.path();
  struct Case {
    std::string value;
    bool own;
  } cases[] = {
      {(d / "banner_1700000000000.jpg").string(), true},
      {(d / "other.jpg").string(), false},
      {(d / "sub" / "banner_1.jpg").string(), false},
      {"removed", false},
      {"", false},
      {"https://example.org/banner_1.jpg", false},
      {"banner_1.jpg", false},
  };
  // A value counts only as a full path to a "banner_" file lying directly in the given directory.
  // Another name there, a subdirectory, a bare file name, a web address, the word "removed" and an
  // empty value are all turned down, even where the last part of the path looks right.
  for (const auto& c : cases) EXPECT_EQ(isLocalBannerFile(c.value, d), c.own) << c.value;
}

}  // namespace
}  // namespace zevo::ui
