// Another user's page pushed over the window: the window rules of its
// header, the wide, compact and phone layouts against the fake service,
// the counters opening the people sheets, a comment sent from its wall, the
// playlist cards' collages and the friend button's revert.
#include "ui/profile/user_profile_page.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/fake_comments.h"
#include "tests/support/fake_social.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/profile_data/tests/profile_fixture.h"
#include "ui/base/app_ports.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/profile/profile_header.h"
#include "ui/profile/profile_page.h"
#include "ui/profile/tests/headless_window.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/social/people_sheets.h"
#include "ui/social/profile_comments.h"
#include "ui/social/user_page_opener.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::FakeService;
using zevo::test::Reply;

// Rows sit on both sides of each limit: height 459 is compact and 460 is not, while 420×780 is a
// phone until the text scale reaches 1.05, the width drops to 404 or the height to 699. Content is
// the window's width capped at 640, and the side inset shrinks from 16 to 12 at 340 wide and to 10
// at 300.
TEST(ProfileHeaderRules, WindowMetrics) {
  struct Case {
    kit::Size window;
    double textScale;
    bool compact, phone;
    double side, content;
  } cases[] = {
      {{1280, 820}, 1, false, false, 16, 640},   {{900, 459}, 1, true, false, 16, 640},
      {{900, 460}, 1, false, false, 16, 640},    {{420, 780}, 1, false, true, 16, 420},
      {{420, 780}, 1.05, false, false, 16, 420}, {{404, 780}, 1, false, false, 16, 404},
      {{600, 780}, 1, false, false, 16, 600},    {{420, 699}, 1, false, false, 16, 420},
      {{300, 500}, 1, false, false, 10, 300},    {{340, 500}, 1, false, false, 12, 340},
      {{360, 500}, 1, false, false, 16, 360},
  };
  for (const Case& c : cases) {
    const ProfileWindowMetrics m = profileWindowMetrics(c.window, c.textScale);
    // Names the failing row, since all rows share the same expectations; the fourth one reads
    // "420×780 @1.000000".
    const std::string at = std::to_string(int(c.window.width)) + "×" +
                           std::to_string(int(c.window.height)) + " @" +
                           std::to_string(c.textScale);
    EXPECT_EQ(m.compact, c.compact) << at;
    EXPECT_EQ(m.phone, c.phone) << at;
    EXPECT_EQ(m.sideInset, c.side) << at;
    EXPECT_EQ(m.contentWidth, c.content) << at;
  }
}

// Going down the first five rows, each narrower window changes one size: the avatar drops from 96
// to 82 at 354, the gap to 8 at 339, the banner to 132 at 329, the avatar again to 72 at 309. The
// last row is the phone window of the test above and is the one whose counters start at 8 instead
// of 6.
TEST(ProfileHeaderRules, WideHeaderSizesFollowTheContentWidth) {
  struct Case {
    kit::Size window;
    double banner, avatar, gap, top;
  } cases[] = {{{1280, 820}, 150, 96, 16, 6}, {{354, 800}, 150, 82, 16, 6},
               {{339, 800}, 150, 82, 8, 6},   {{329, 800}, 132, 82, 8, 6},
               {{309, 800}, 132, 72, 8, 6},   {{420, 780}, 150, 96, 16, 8}};
  for (const Case& c : cases) {
    const WideHeaderSizes s = wideHeaderSizes(profileWindowMetrics(c.window, 1));
    EXPECT_EQ(s.banner, c.banner) << c.window.width;
    EXPECT_EQ(s.avatar, c.avatar) << c.window.width;
    EXPECT_EQ(s.countersGap, c.gap) << c.window.width;
    EXPECT_EQ(s.countersTop, c.top) << c.window.width;
  }
}

// Lengths are cut, not rounded, so 59.99 stays "0:59" and never becomes "1:00". Minutes run past
// the hour (3725 = 62 × 60 + 5), and a negative length reads as zero.
TEST(ProfileHeaderRules, TruncatedLengthsAndLongBios) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00"}, {59.99, "0:59"}, {65.9, "1:05"}, {3725, "62:05"}, {-3, "0:00"}};
  for (const Case& c : cases) EXPECT_EQ(truncatedTrackLength(c.seconds), c.text) << c.seconds;
  EXPECT_FALSE(isLongBio(std::string(120, 'a')));
  EXPECT_TRUE(isLongBio(std::string(121, 'a')));
  // These 120 letters take 240 bytes in UTF-8, so a limit counted in bytes would call this bio
  // long. The limit is 120 characters, with the 120th still allowed.
  std::string cyrillic;
  for (int i = 0; i < 120; ++i) cyrillic += "ю";
  EXPECT_FALSE(isLongBio(cyrillic));
}

// Walks the tree depth first, a node before its children, and appends to `out` without clearing
// it. `n` must not be null. The collected pointers still belong to the render tree, so use them
// before the view is replaced.
void collectEditables(kit::RenderNode* n, std::vector<kit::RenderEditable*>& out) {
  if (auto* e = dynamic_cast<kit::RenderEditable*>(n)) out.push_back(e);
  for (auto& c : n->children()) collectEditables(c.get(), out);
}

// The answer most tests load. The comment's "at" is in milliseconds and "joined_at" in seconds,
// yet both mean the same instant. "Красиво!" exists in this JSON alone, not on the fake wall, so
// seeing it shows that the full answer has been painted. The 1500 followers and the 305-second
// track are there to come out as "1,5K" and "5:05".
constexpr const char* kMira =
    R"({"id":11,"name":"Мира","username":"mira","bio":"Север и синтезаторы",
    "theme":{"mode":"color","color":"#c2185b","accent":"#ff4081"},
    "friends_count":12,"followers_count":1500,"following_count":3,
    "activity":{"kind":"listening","track":{"source":"youtube","id":"m1","title":"Hyperballad","artist":"Björk"}},
    "stats":{"hours":3,"plays":42,"top_artists":[{"name":"Björk","plays":9}],"week_hours":[1,2,0,0,3,1,0.5]},
    "showcase":[{"source":"youtube","id":"m1","title":"Hyperballad","artist":"Björk","duration_sec":321.7},
                {"source":"youtube","id":"m2","title":"Jóga","artist":"Björk","duration_sec":305}],
    "playlists":[{"id":"p7","name":"Север","track_count":4,"artworks":[]}],
    "friends":[{"id":12,"name":"Лев","username":"lev"}],
    "followers":[{"id":13,"name":"Ольга","username":"olga"}],
    "can_comment":true,"comments_total":1,
    "comments":[{"id":3,"author":{"id":12,"name":"Лев","username":"lev"},"text":"Красиво!","at":1600000000000,"likes":1}],
    "joined_at":1600000000,"friend_state":"friends"})";

// Shows a user's page in a headless window against the fake service. The page reads process-wide
// state (language, relative clock, page actions, pending comments), so the constructor replaces
// what it needs and the destructor puts it back; anything further a test overrides must be
// restored too.
class UserProfilePageTest : public testing::ProfileTest, public testing::HeadlessWindow {
 protected:
  // Runs before the first test of the suite. The time zone is pinned so that the texts and golden
  // pictures do not depend on the machine's own zone; tzset() makes the C library pick up the new
  // TZ.
  static void SetUpTestSuite() {
    registerSourceTreeFonts();
    setenv("TZ", "UTC", 1);
    tzset();
  }
  UserProfilePageTest() {
    i18n::uiLanguage().set("ru");
    relativeNow_ = relativeTimeClock();
    // Now is fixed three hours after the comment's time in kMira (1600000000000 plus 10800000 ms),
    // so its relative age is the same on every run.
    relativeTimeClock() = [] {
      return WallTime(std::chrono::milliseconds(1600000000000LL + 3 * 3600 * 1000));
    };
    social_.add_user("tok", 7, "anna", "Анна");
    social_.add_user("tok-m", 11, "mira", "Мира");
    social_.add_user("tok-l", 12, "lev", "Лев");
    walls_.open_wall("mira", 11);
    profiles_.add_profile("mira", kMira);
    // Must be saved before the assignments below, or the destructor would put the test's own
    // lambdas back, and these hold `this`.
    saved_ = profilePageActions();
    profilePageActions().openPeople = [this](kit::BuildContext& ctx, std::string title,
                                             std::vector<UserSummary> people) {
      PeopleSheetDeps d;
      d.title = std::move(title);
      d.people = std::move(people);
      d.searchOnType = false;
      showProfilePeopleSheet(ctx, std::move(d));
    };
    // Goes through the fixture's client, so a test can steer the outcome by queueing answers for
    // this path in the fake service. The handle is taken by value because the coroutine still
    // needs it after its caller's argument is gone.
    profilePageActions().respondFriendRequest = [this](std::string h) -> kit::Task<Json> {
      co_return co_await client_->request("POST", "/api/friends/" + h);
    };
    profilePageActions().removeFriend = [this](std::string h) -> kit::Task<void> {
      (void)co_await client_->request("DELETE", "/api/friends/" + h);
    };
  }
  // The page goes first: an empty view and one frame drop it while the replaced actions and clock
  // are still in place. Only then are the shared hooks restored, because their lambdas point into
  // this fixture.
  ~UserProfilePageTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    profilePageActions() = saved_;
    relativeTimeClock() = relativeNow_;
    i18n::uiLanguage().set("ru");
    // Iterates over a copy, so that removing entries does not disturb the loop. A pending comment
    // left behind would carry over to the next test.
    for (const auto& p : std::vector<PendingComment>(pendingComments().value()))
      removePendingComment(p.comment.id);
  }

  // Can be called more than once in a test: the empty view in between drops the previous page, so
  // a later wait cannot be satisfied by its leftover texts. The size is kept for matchesGolden,
  // which needs it for its pixel allowance. The navigator gives the page somewhere to open its
  // sheets.
  void show(const std::string& handle, kit::Size size) {
    size_ = size;
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    root.setView(provideAppTheme(
        theme, kit::navigator([handle](kit::BuildContext&) { return userProfilePage(handle); })));
    frames(2);
  }
  // Call show() first, as the allowance comes from the shown size: 0.4 % of the pixels may differ,
  // which is 4198 for 1280×820 and 1310 for 420×780. Differences of up to 24 in a channel are
  // tolerated.
  bool matchesGolden(const std::string& name) {
    zevo::test::PngCompareOptions o;
    o.channel_tolerance = 24;
    o.max_differing_pixels = std::size_t(size_.width * size_.height * 0.004);
    return zevo::test::matches_golden(
        frames(1).get(), fs::path(ZEVO_SOURCE_DIR) / "ui/profile/tests/golden" / (name + ".png"),
        tmp_.path(), o);
  }

  ProfilePageActions saved_;
  std::function<WallTime()> relativeNow_;
  // Declaration order matters here: members are built from top to bottom, and walls_ is
  // constructed from social_.
  zevo::test::FakeSocial social_{fake_};
  zevo::test::FakeComments walls_{fake_, social_};
  zevo::test::TempDir tmp_;
};

// Both languages run in one test because the data stays the same and only the page's own wording
// and number format change.
TEST_F(UserProfilePageTest, TheWideLayoutInBothLanguages) {
  signIn(7, "anna");
  for (const char* language : {"ru", "en"}) {
    i18n::uiLanguage().set(language);
    const bool ru = std::string(language) == "ru";
    show("mira", {1280, 820});
    ASSERT_TRUE(waitFor([&] { return shows("Мира") && shows("Красиво!"); })) << language;
    frames(20);
    // Names, titles and the handle are profile data and read the same in both languages; of these
    // texts only the follower count is formatted differently, "1,5K" in Russian and "1.5 K" in
    // English.
    for (const char* text : {"12", "1,5K", "@mira", "Hyperballad", "Jóga", "5:05", "Север"})
      EXPECT_TRUE(shows(ru || std::string(text) != "1,5K" ? text : "1.5 K")) << text;
    EXPECT_TRUE(shows(ru ? "Слушает: Hyperballad — Björk" : "Listening: Hyperballad — Björk"))
        << language;
    EXPECT_TRUE(matchesGolden(std::string("user_page_wide_") + language)) << language;
  }
}

// 900×440 lies under the 460 height limit and 420×780 is the phone window, both as pinned in
// WindowMetrics.
TEST_F(UserProfilePageTest, ACompactWindowTakesTheCompactCardAndAPhoneItsOwnSizes) {
  signIn(7, "anna");
  show("mira", {900, 440});
  ASSERT_TRUE(waitFor([&] { return shows("Мира") && shows("Красиво!"); }));
  frames(20);
  EXPECT_TRUE(shows("Слушает: Hyperballad")) << "the compact line names the title only";
  EXPECT_FALSE(shows("Поделиться")) << "the compact card's buttons carry no labels";
  EXPECT_TRUE(matchesGolden("user_page_compact_ru"));
  show("mira", {420, 780});
  ASSERT_TRUE(waitFor([&] { return shows("Мира") && shows("Красиво!"); }));
  frames(20);
  EXPECT_TRUE(shows("Друзья")) << "the friend button's label";
  EXPECT_TRUE(matchesGolden("user_page_phone_ru"));
}

// Ольга is listed among the followers in kMira and Лев among the friends, so her name tells that
// the counter opened the list belonging to it.
TEST_F(UserProfilePageTest, CountersOpenThePeopleSheetsOfTheShownProfile) {
  signIn(7, "anna");
  show("mira", {1280, 820});
  ASSERT_TRUE(waitFor([&] { return shows("подписчиков"); }));
  frames(10);
  tapText("подписчиков");
  ASSERT_TRUE(waitFor([&] { return shows("Ольга"); }));
  EXPECT_TRUE(shows("Подписчики"));
}

TEST_F(UserProfilePageTest, ACommentSentFromTheWallReachesTheServiceAndShows) {
  signIn(7, "anna");
  show("mira", {900, 1600});  // the wall in view
  ASSERT_TRUE(waitFor([&] { return shows("Красиво!"); }));
  frames(10);
  std::vector<kit::RenderEditable*> fields;
  collectEditables(root.renderRoot(), fields);
  // The comment field must be the page's one editable, otherwise fields[0] below might be a
  // different input.
  ASSERT_EQ(fields.size(), 1u);
  const kit::Rect r = fields[0]->rectIn(nullptr);
  // A press just inside the left edge at mid height gives the field the focus; without it the
  // focus manager has no text input to type into.
  press({r.left + 10, r.top + r.height() / 2});
  auto* input = root.focusManager().textInput();
  ASSERT_NE(input, nullptr);
  input->commitText("   ");
  frames(2);
  kit::KeyEvent enter;
  enter.key = kit::keys::kReturn;
  root.dispatchKey(enter);
  frames(5);
  // The wall starts empty even though "Красиво!" is on screen, because that comment came with the
  // profile's JSON and was never posted to the fake service.
  EXPECT_TRUE(walls_.comments("mira").empty()) << "blanks send nothing";
  // The spaces around the word must not reach the service: the text stored there is compared with
  // the bare "Очень!".
  input->commitText(" Очень! ");
  frames(2);
  root.dispatchKey(enter);
  ASSERT_TRUE(waitFor([&] { return shows("Очень!"); }));
  // Waited for separately, since the comment being on screen does not by itself prove that the
  // service has received it.
  ASSERT_TRUE(waitFor([&] { return walls_.comments("mira").size() == 1; }));
  EXPECT_EQ(walls_.comments("mira").front()["text"], "Очень!");
}

// A public playlist's cover is the shared collage: a queue-music mark with
// no artwork, the first artwork alone with up to three, and the first four
// as a 2 × 2 grid in reading order with four or more.
TEST_F(UserProfilePageTest, PlaylistCardsShowTheirArtworksAsACollage) {
  struct Art {
    std::string url;
    std::uint32_t rgb;
  };
  std::vector<Art> arts;
  kit::ImageCache memory{32, 16u << 20};
  testing::FakeCovers covers;
  // The address takes its number from the list's size before the push, so the five colours get 0
  // to 4 in order and arts[i] is the picture of the i-th artwork.
  for (const std::uint32_t rgb : {0xE01818u, 0x18C030u, 0x1830E0u, 0xE0C018u, 0xC018C0u}) {
    arts.push_back({"https://i.ytimg.com/vi/" + std::to_string(arts.size()) + "/hq.jpg", rgb});
    covers.files[arts.back().url] = testing::fixturePng(
        96, 96, (rgb >> 16) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  }
  ArtworkImages images(memory, covers.source());
  ArtworkImages::setShared(&images);
  // Declared after `images`, so it is destroyed before it: the shared pointer is cleared while the
  // object it points to still exists, even when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { ArtworkImages::setShared(nullptr); }
  } restore;
  auto list = [&](std::size_t n) {
    Json out = Json::array();
    for (std::size_t i = 0; i < n; ++i) out.push_back(arts[i].url);
    return out;
  };
  Json profile = Json::parse(R"({"id":11,"name":"Мира","username":"mira"})");
  // The three counts cover each form of the collage: none gives the mark, three is still below
  // four and shows the first picture alone, and five fills the grid and leaves the fifth picture
  // out.
  profile["playlists"] = Json::array(
      {Json{{"id", "none"}, {"name", "Пусто"}, {"track_count", 0}, {"artworks", list(0)}},
       Json{{"id", "three"}, {"name", "Три"}, {"track_count", 3}, {"artworks", list(3)}},
       Json{{"id", "five"}, {"name", "Пять"}, {"track_count", 5}, {"artworks", list(5)}}});
  signIn(7, "anna");
  // Takes the place of the kMira profile that the constructor registered under the same handle.
  profiles_.add_profile("mira", profile.dump());
  show("mira", {1280, 820});
  ASSERT_TRUE(waitFor([&] { return shows("Пять"); }));
  // The cover of a card: the square over its name.
  auto coverOf = [&](const char* id) {
    // The card is taller than its cover because the name sits below, so the cover's height is
    // taken from the card's width.
    const kit::Rect card = boundsOf(kit::Key(std::string("profile_playlist_") + id));
    return kit::Rect{card.left, card.top, card.right, card.top + card.width()};
  };
  // Whether the picture at (fx, fy) of `r` is the colour `rgb` (clear of the
  // fixture's stripes and disc).
  auto colourAt = [](cairo_surface_t* img, const kit::Rect& r, double fx, double fy) {
    // Cairo requires a flush before the pixels are read directly. The stride counts bytes, so the
    // row is found on the byte pointer first and only then read as 32-bit pixels; the mask drops
    // the top byte, leaving red, green and blue.
    cairo_surface_flush(img);
    const int x = int(r.left + fx * r.width()), y = int(r.top + fy * r.height());
    const auto* row = cairo_image_surface_get_data(img) + y * cairo_image_surface_get_stride(img);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
  };
  // Compares channel by channel and allows a difference of up to 24. The palette stays well apart
  // under this rule: 0xE01818 and 0xE0C018 differ by 168 in green.
  auto near = [](std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
    return true;
  };
  // The cells a cover shows: none, the whole square, or its quarters in
  // reading order.
  auto cells = [](const kit::Rect& r, int n) {
    if (n == 0) return std::vector<kit::Rect>{};
    if (n == 1) return std::vector<kit::Rect>{r};
    const double w = r.width() / 2, h = r.height() / 2;
    return std::vector<kit::Rect>{kit::Rect::fromLTWH(r.left, r.top, w, h),
                                  kit::Rect::fromLTWH(r.left + w, r.top, w, h),
                                  kit::Rect::fromLTWH(r.left, r.top + h, w, h),
                                  kit::Rect::fromLTWH(r.left + w, r.top + h, w, h)};
  };
  struct Case {
    const char* id;
    int cells;  // 0: no artwork
  };
  const Case cases[] = {{"none", 0}, {"three", 1}, {"five", 4}};
  // Every cell in its artwork's colour, once the pictures have loaded.
  auto allShown = [&] {
    // Each call renders a fresh frame, so waitFor can repeat this until the pictures have arrived.
    kit::CairoSurface img = frames(1);
    for (const Case& c : cases)
      for (std::size_t i = 0; const kit::Rect& cell : cells(coverOf(c.id), c.cells)) {
        // Cells and artworks advance together, which checks the reading order as well as the
        // colours. A cover without artwork has no cells and passes here; the mark count further
        // down is what tests it.
        const std::uint32_t want = arts[i++].rgb;
        for (const auto& [fx, fy] : {std::pair{0.2, 0.8}, std::pair{0.8, 0.8}})
          if (!near(colourAt(img.get(), cell, fx, fy), want)) return false;
      }
    return true;
  };
  EXPECT_TRUE(waitFor(allShown));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const kit::Rect cover = coverOf(c.id);
    // An empty rectangle would contain no mark, and the cases with artwork would then pass without
    // any cover on the page.
    ASSERT_GT(cover.width(), 0);
    std::size_t marks = 0;
    // Counts a mark by its centre and only inside this cover, so the same icon elsewhere on the
    // page or on another card does not matter.
    for (kit::RenderNode* n : all("queue_music"))
      marks += cover.contains(centre(n->rectIn(nullptr)));
    EXPECT_EQ(marks, c.cells ? 0u : 1u);
  }
}

TEST_F(UserProfilePageTest, AFailedFriendCallPutsTheOldStateBack) {
  signIn(7, "anna");
  profiles_.add_profile("mira",
                        R"({"id":11,"name":"Мира","username":"mira","friend_state":"incoming"})");
  show("mira", {1280, 820});
  ASSERT_TRUE(waitFor([&] { return shows("Принять"); }));
  frames(10);
  // The first answer is held for 300 ms before it drops, which leaves time to see the new state on
  // the button. The other three drop too, so a repeated call cannot succeed and hide the revert.
  social_.queue("POST", "/api/friends/mira",
                {FakeService::slow(Reply::dropped(), std::chrono::milliseconds(300)),
                 Reply::dropped(), Reply::dropped(), Reply::dropped()});
  tapText("Принять");
  ASSERT_TRUE(waitFor([&] { return shows("Друзья"); })) << "the new state at once";
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось — проверь интернет"); }));
  EXPECT_TRUE(shows("Принять"));
}

// Pushes pages onto the test's navigator, as the root's does over the shell.
class TestPagePusher : public NavigatorPort {
 public:
  // Holds the address of the fixture's pointer, not its value: the context does not exist yet at
  // construction and is filled in once the navigator builds its first page.
  explicit TestPagePusher(kit::BuildContext** home) : home_(home) {}
  bool ready() const override { return *home_ != nullptr; }
  void openSharedPlaylist(const std::string&) override {}
  // Only records the handle, so a test can prove that a person was opened as a pushed page and not
  // through this route.
  void openProfileByHandle(const std::string& handle) override { rootOpened.push_back(handle); }
  // Without a built page or a navigator above it nothing is pushed and nothing is counted, so
  // `pushed` stands for pages that really went onto the navigator.
  void pushPage(std::function<kit::ViewPtr()> makePage) override {
    kit::NavigatorState* nav = *home_ ? kit::navigatorOf(**home_) : nullptr;
    if (!nav) return;
    ++pushed;
    nav->push(
        std::make_shared<kit::PageRoute>([makePage](kit::BuildContext&) { return makePage(); }));
  }
  int pushed = 0;
  std::vector<std::string> rootOpened;

 private:
  kit::BuildContext** home_;
};

// Adds what opening one user's page from another needs: a navigator port and the maker of the
// pushed page, both process-wide and both restored at the end.
class PushedUserPageTest : public UserProfilePageTest {
 protected:
  PushedUserPageTest() : pusher_(&home_) {
    savedPort_ = appPorts().navigator;
    savedPage_ = pushedUserProfilePage();
    appPorts().navigator = &pusher_;
    pushedUserProfilePage() = [](const std::string& h, const std::optional<UserSummary>& card) {
      return userProfilePage(h, card);
    };
    // The people sheet as the program opens it: a row pushes that user's page.
    profilePageActions().openPeople = [](kit::BuildContext& ctx, std::string title,
                                         std::vector<UserSummary> people) {
      PeopleSheetDeps d;
      d.title = std::move(title);
      d.people = std::move(people);
      d.searchOnType = false;
      d.openUser = [](const UserSummary& u) {
        pushUserProfile(profileHandleOf(u.username, u.id), u);
      };
      showProfilePeopleSheet(ctx, std::move(d));
    };
  }
  // Runs before the base destructor, so the view has to be dropped here already, while pusher_ and
  // home_ still exist and the port still points to them. The base then restores the page actions,
  // including the openPeople set above.
  ~PushedUserPageTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    appPorts().navigator = savedPort_;
    pushedUserProfilePage() = savedPage_;
  }
  // An answer the fake service holds back a real while: the main loop runs
  // in real time between frames, for at most 12.5 s of the page's clock
  // (well inside the profile's exchange limit).
  bool waitForAnswer(const std::function<bool()>& done) {
    for (int i = 0; i < 250; ++i) {
      if (done()) return true;
      // The condition never holds, so the loop is pumped for its whole limit of 20 each turn. Over
      // 250 turns, 12.5 s of the page's clock comes to 50 ms a frame.
      zevo::test::pump_until([] { return false; }, 20);
      frames(1);
    }
    // One last look, because the final turn's frame may be the one that shows the answer.
    return done();
  }
  void showWith(std::function<kit::ViewPtr()> page) {
    size_ = {1280, 820};
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    root.setView(provideAppTheme(theme, kit::navigator([this, page](kit::BuildContext& ctx) {
                                   // Taken inside the navigator's builder, so that the navigator
                                   // can be found from this context when TestPagePusher looks for
                                   // it.
                                   home_ = &ctx;
                                   return page();
                                 })));
    frames(2);
  }

  // Null until showWith has built a page; TestPagePusher reports not ready until then.
  kit::BuildContext* home_ = nullptr;
  TestPagePusher pusher_;
  NavigatorPort* savedPort_ = nullptr;
  PushedUserProfilePage savedPage_;
};

// Opened with the card its caller holds, the page paints the card at once
// (its name, the online presence; no friend button, the relation is not
// known yet) until the service's answer replaces it.
TEST_F(PushedUserPageTest, ACardPaintsThePageAtOnceUntilTheAnswerComes) {
  signIn(7, "anna");
  profiles_.queue("GET", "/api/u/mira",
                  {std::move(zevo::test::Reply::json(kMira).with_delay(std::chrono::seconds(2)))});
  UserSummary card;
  card.id = 11;
  // Deliberately differs from the answer's "Мира", so the text on screen tells whether the card or
  // the answer is painted.
  card.name = "Мира К.";
  card.username = "mira";
  card.online = true;
  showWith([card] { return userProfilePage("mira", card); });
  frames(2);
  EXPECT_TRUE(shows("Мира К.")) << "the card before any answer";
  EXPECT_TRUE(shows("@mira"));
  EXPECT_FALSE(shows("В друзья")) << "a card does not know the relation";
  ASSERT_TRUE(waitForAnswer([&] { return shows("Красиво!"); }));
  EXPECT_FALSE(shows("Мира К.")) << "the answer replaced the card";
  EXPECT_TRUE(shows("Друзья"));
}

// A person of a profile's people sheet opens as another pushed user page
// over the sheet, painted first from that person's card; the signed-in
// user's own row opens nothing.
TEST_F(PushedUserPageTest, APersonOfThePeopleSheetOpensAsAnotherPushedPage) {
  signIn(7, "anna");
  Json mira = Json::parse(kMira);
  // Anna, id 7, is the signed-in user, so the list holds one row that must open a page and one
  // that must not.
  mira["followers"] = Json::array({{{"id", 13}, {"name", "Ольга"}, {"username", "olga"}},
                                   {{"id", 7}, {"name", "Анна"}, {"username", "anna"}}});
  profiles_.add_profile("mira", mira.dump());
  profiles_.add_profile("olga", R"({"id":13,"name":"Ольга Н.","username":"olga",
      "friends_count":2,"friend_state":"none"})");
  // The held-back answer keeps the card's "Ольга" on screen long enough to be checked before
  // "Ольга Н." replaces it.
  profiles_.queue(
      "GET", "/api/u/olga",
      {std::move(zevo::test::Reply::json(R"({"id":13,"name":"Ольга Н.","username":"olga",
      "friends_count":2,"friend_state":"none"})")
                     .with_delay(std::chrono::seconds(2)))});
  showWith([] { return userProfilePage("mira"); });
  ASSERT_TRUE(waitFor([&] { return shows("подписчиков"); }));
  frames(10);
  tapText("подписчиков");
  ASSERT_TRUE(waitFor([&] { return shows("Ольга") && shows("Анна"); }));
  frames(10);
  // The own row is tapped first, while the sheet is still on top and the push count is still zero.
  tapText("Анна");
  frames(10);
  EXPECT_EQ(pusher_.pushed, 0) << "the own row opens nothing";
  EXPECT_TRUE(pusher_.rootOpened.empty());
  tapText("Ольга");
  frames(10);
  EXPECT_EQ(pusher_.pushed, 1);
  EXPECT_TRUE(pusher_.rootOpened.empty()) << "not the shell's tab";
  EXPECT_FALSE(shows("Ольга Н."));
  EXPECT_TRUE(shows("Ольга")) << "the card's page before the answer";
  ASSERT_TRUE(waitForAnswer([&] { return shows("Ольга Н."); })) << "then the answer";
  EXPECT_TRUE(shows("В друзья")) << "the answer's relation";
  EXPECT_FALSE(fake_.requests_to("GET", "/api/u/olga").empty());
}

// Both tries of the first load held back past the page's wait (the page's
// clock is the test's: the wait is passed at once, the answer comes a real
// second and a half later): the page says it has no answer, with or
// without a card painted first (a card's page is no loaded page), and then
// shows the answer of that same try, which it kept waiting for.
TEST_F(PushedUserPageTest, AnAnswerLaterThanTheWaitEndsTheErrorAndIsShown) {
  signIn(7, "anna");
  UserSummary card;
  card.id = 11;
  card.name = "Мира К.";
  card.username = "mira";
  struct Case {
    const char* name;
    std::optional<UserSummary> card;
  } cases[] = {{"with the card", card}, {"with nothing", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases ask for the same handle, so everything the first one stored has to go, or the
    // second would paint the page from it instead of starting with nothing.
    clearProfileCache();
    clearProfilePageCache();
    run(client_->etagCache().clear());  // no stored answer to paint first
    // The first case uses one of its two queued answers; the other must not be left over for the
    // second.
    profiles_.clear_queued();
    profiles_.queue("GET", "/api/u/mira",
                    {std::move(Reply::json(kMira).with_delay(std::chrono::milliseconds(1500))),
                     std::move(Reply::json(kMira).with_delay(std::chrono::milliseconds(1500)))});
    // The request log keeps growing across the cases, so each compares against its own starting
    // count: 0 becomes 1 in the first case, and 1 becomes 2 in the second.
    const std::size_t asked = fake_.requests_to("GET", "/api/u/mira").size();
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    const std::optional<UserSummary> first = c.card;
    showWith([first] { return userProfilePage("mira", first); });
    frames(2);
    EXPECT_EQ(shows("Мира К."), c.card.has_value());
    EXPECT_FALSE(shows("В друзья")) << "nothing offered before the relation is known";
    EXPECT_FALSE(shows("Друзья"));

    // Jumps the page's clock over the whole wait in one step, while the answer's 1.5 s delay runs
    // in real time and is therefore still pending.
    clock_.advance(kProfileAnswerWait);
    frames(2);
    EXPECT_TRUE(shows("Нет связи с сервером")) << "the wait ends in the error view";
    EXPECT_TRUE(shows("Повторить"));
    EXPECT_FALSE(shows("Мира К."));

    ASSERT_TRUE(waitForAnswer([&] { return shows("Красиво!"); })) << "the late answer is shown";
    EXPECT_FALSE(shows("Нет связи с сервером"));
    EXPECT_TRUE(shows("Друзья")) << "the answer's relation";
    // Exactly one request was made although a second answer was queued, so the text on screen can
    // only come from the try that outlasted the wait.
    EXPECT_EQ(fake_.requests_to("GET", "/api/u/mira").size(), asked + 1)
        << "the try that was late is the one shown";
  }
}

}  // namespace
}  // namespace zevo::ui
