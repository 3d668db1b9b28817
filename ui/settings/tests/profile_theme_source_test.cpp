// "Тема профиля с устройства" against the fake service's accounts,
// headless: the dot colour of each device, the marked source and its save
// (also when the service names another session or the network fails), the
// rename, the sign-out, and the panel as drawn.
#include "ui/settings/profile_theme_source.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fake_account.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/api_error_texts.h"
#include "ui/account/tests/screen_test.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/theme/accent.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using zevo::test::Reply;

constexpr kit::Size kPanel{620, 420};

TEST(DeviceThemeColor, TheSessionsThemeAndForThisDeviceTheLiveOne) {
  const Json colourTheme{{"mode", "color"}, {"color", "#112233"}, {"accent", "#445566"}};
  const Json accentTheme{{"mode", "track"}, {"color", "#112233"}, {"accent", "#445566"}};
  const Json colourOnly{{"mode", "off"}, {"color", "#778899"}};
  auto session = [](Json theme, bool current) {
    Json s{{"id", 1}, {"current", current}};
    if (!theme.is_null()) s["theme"] = std::move(theme);
    return s;
  };
  ProfileTheme localColour;
  localColour.mode = ProfileThemeMode::color;
  localColour.color = 0xFFABCDEFu;
  ProfileTheme localAccent;
  localAccent.accent = 0xFF010203u;
  const LocalThemeColors named{{}, "teal", std::nullopt};
  struct Case {
    const char* name;
    Json session;
    LocalThemeColors local;
    std::optional<std::uint32_t> want;
  };
  const std::vector<Case> cases{
      {"colour mode: its colour", session(colourTheme, false), named, 0xFF112233u},
      {"another mode: its accent", session(accentTheme, false), named, 0xFF445566u},
      {"no accent: its colour", session(colourOnly, false), named, 0xFF778899u},
      {"no theme: no dot", session(Json(), false), named, std::nullopt},
      {"a theme that is no map: no dot", session(Json("violet"), false), named, std::nullopt},
      {"this device in the colour mode: the local colour",
       session(accentTheme, true),
       {localColour, "teal", std::nullopt},
       0xFFABCDEFu},
      {"this device: the named accent", session(colourTheme, true), named,
       accentColorByName("teal").argb},
      {"this device, system accent: the desktop's",
       session(colourTheme, true),
       {localAccent, "system", 0xFF0000FFu},
       0xFF0000FFu},
      {"this device, system accent, none from the desktop: the theme's accent",
       session(colourTheme, true),
       {localAccent, "system", std::nullopt},
       0xFF010203u},
      {"this device with nothing local: the session's",
       session(colourTheme, true),
       {{}, "system", std::nullopt},
       0xFF112233u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(deviceThemeColor(c.session, c.local), c.want);
  }
}

TEST(ThemeSourceRecords, TheChosenSessionNameAndLastSeen) {
  EXPECT_EQ(themeSessionIdOf(Json{{"theme_session_id", 7}, {"user", {{"theme_session_id", 9}}}}),
            7);
  EXPECT_EQ(
      themeSessionIdOf(Json{{"theme_session_id", nullptr}, {"user", {{"theme_session_id", 9}}}}),
      9);
  EXPECT_EQ(themeSessionIdOf(Json{{"user", {{"theme_session_id", nullptr}}}}), std::nullopt);

  i18n::uiLanguage().set("ru");
  EXPECT_EQ(sessionRowName(Json{{"device", "  Pixel 8 "}}), "Pixel 8");
  EXPECT_EQ(sessionRowName(Json{{"device", "   "}}), "Устройство");
  EXPECT_EQ(sessionRowName(Json{{"name", "Firefox"}}), "Firefox");

  const WallTime now = std::chrono::sys_days(std::chrono::year(2026) / 6 / 1);
  relativeTimeClock() = [now] { return now; };
  const long long twoHoursAgo = std::chrono::duration_cast<std::chrono::seconds>(
                                    (now - std::chrono::hours(2)).time_since_epoch())
                                    .count();
  EXPECT_EQ(lastSeenLabel(Json{{"last_seen", twoHoursAgo}}), "Был(а) в сети 2 ч назад");
  EXPECT_EQ(lastSeenLabel(Json{{"last_seen", twoHoursAgo * 1000}}), "Был(а) в сети 2 ч назад");
  EXPECT_EQ(lastSeenLabel(Json{{"last_seen", 0}}), "Не в сети");
  EXPECT_EQ(lastSeenLabel(Json{{"last_seen", "вчера"}}), "Не в сети");
  relativeTimeClock() = [] { return std::chrono::system_clock::now(); };
}

using testing::findText;

class ThemeSourceTest : public testing::SignedInScreenTest {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  ThemeSourceTest() : SignedInScreenTest(kPanel) {
    uiPreferences().accentName.set("violet");
    appProfileTheme().set(ProfileTheme{});
    relativeTimeClock() = [] {
      return WallTime(std::chrono::milliseconds(1700000000000LL) + std::chrono::hours(3));
    };
  }
  ~ThemeSourceTest() override {
    clearWindow();
    uiPreferences().accentName.set("violet");
    appProfileTheme().set(ProfileTheme{});
    relativeTimeClock() = [] { return std::chrono::system_clock::now(); };
  }

  // Two devices of anna's, this one last; the panel over them.
  void show(bool signedIn = true) {
    if (signedIn) {
      kit::block_on(signIn("Chrome on Android"));
      kit::block_on(signIn("Linux"));
    }
    ProfileThemeSourceDeps deps;
    deps.api = client_.get();
    showOnSurface(
        [deps](kit::BuildContext&) { return kit::padding(16, profileThemeSourceSheet(deps)); });
    frames(2);
    if (signedIn) waitFor([&] { return shows("Chrome on Android"); });
    frames(10);
  }

  std::optional<kit::Rect> keyed(const std::string& key) {
    return test::boundsOfKey(root, kit::Key(key));
  }
  void tapNode(kit::RenderNode* n) {
    ASSERT_NE(n, nullptr);
    tapNode(std::optional<kit::Rect>(n->rectIn(nullptr)));
  }
  void tapNode(std::optional<kit::Rect> at) {
    ASSERT_TRUE(at.has_value());
    const kit::Rect r = *at;
    mouse_.wait(500);
    mouse_.down({r.left + r.width() / 2, r.top + r.height() / 2});
    mouse_.wait(40);
    mouse_.up();
    frames(1);
  }
  // The colour in the middle of a view as drawn.
  std::uint32_t colourAt(const kit::CairoSurface& img, std::optional<kit::Rect> at) {
    if (!at) return 0;
    const kit::Rect r = *at;
    cairo_surface_flush(img.get());
    const int stride = cairo_image_surface_get_stride(img.get());
    const auto* data = cairo_image_surface_get_data(img.get());
    const int x = int(r.left + r.width() / 2), y = int(r.top + r.height() / 2);
    return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) | 0xFF000000u;
  }
  long long sessionOf(const std::string& device) {
    for (const auto& s : accounts_.sessions())
      if (s.device == device) return s.id;
    return 0;
  }
  std::size_t puts() { return fake_.requests_to("PUT", "/api/me/profile-theme-source").size(); }
  fs::path golden(const std::string& name) {
    return fs::path(ZEVO_SOURCE_DIR) / "ui/settings/tests/golden" / (name + ".png");
  }
};

TEST_F(ThemeSourceTest, NoChoiceMarksThisDeviceAndChoosingItStillSendsItsId) {
  show();
  EXPECT_TRUE(shows("Это устройство"));
  EXPECT_TRUE(shows("Онлайн"));
  EXPECT_TRUE(shows("Был(а) в сети 3 ч назад")) << "the other device's last visit";
  EXPECT_TRUE(zevo::test::matches_golden(frames(12).get(), golden("theme_source_two_devices"),
                                         dir_.path(), {24, 400, {}}));

  // Linux is the second row: marked through "current" only.
  tapNode(keyed("theme_source_row_1"));
  ASSERT_TRUE(waitFor([&] { return puts() == 1; }));
  EXPECT_EQ(accounts_.last_body("/api/me/profile-theme-source"),
            (Json{{"session_id", sessionOf("Linux")}}));
  frames(10);
  tapNode(keyed("theme_source_row_1"));
  frames(10);
  EXPECT_EQ(puts(), 1u) << "the chosen source again sends nothing";
}

TEST_F(ThemeSourceTest, TheSheetInEnglish) {
  i18n::uiLanguage().set("en");
  show();
  EXPECT_TRUE(shows("This device"));
  EXPECT_TRUE(zevo::test::matches_golden(frames(12).get(), golden("theme_source_two_devices_en"),
                                         dir_.path(), {24, 400, {}}));
  i18n::uiLanguage().set("ru");
}

TEST_F(ThemeSourceTest, ChoosingAnotherDeviceSavesItAndOpenProfilesReload) {
  show();
  const int revision = profileRevision().value();
  tapNode(keyed("theme_source_row_0"));
  ASSERT_TRUE(waitFor([&] { return puts() == 1 && profileRevision().value() == revision + 1; }));
  EXPECT_EQ(accounts_.last_body("/api/me/profile-theme-source"),
            (Json{{"session_id", sessionOf("Chrome on Android")}}));
  frames(10);
  EXPECT_TRUE(zevo::test::matches_golden(frames(12).get(), golden("theme_source_other_chosen"),
                                         dir_.path(), {24, 400, {}}));

  // The service names the source itself; reopened, the panel reads it back.
  root.setView(kit::sizedBox(0, 0));
  frames(1);
  show(false);
  ASSERT_TRUE(waitFor([&] { return shows("Chrome on Android"); }));
  frames(10);
  tapNode(keyed("theme_source_row_0"));
  frames(10);
  EXPECT_EQ(puts(), 1u) << "the service's source is marked";
}

TEST_F(ThemeSourceTest, TheAnswersSessionIsMarkedAndAFailedSaveMovesTheMarkBack) {
  show();
  // Answers naming the other session: that one is marked (a second tap on
  // it sends nothing).
  accounts_.queue("PUT", "/api/me/profile-theme-source",
                  {Reply::json(Json{{"theme_session_id", sessionOf("Chrome on Android")}}.dump())});
  tapNode(keyed("theme_source_row_1"));
  ASSERT_TRUE(waitFor([&] { return puts() == 1; }));
  frames(10);
  tapNode(keyed("theme_source_row_0"));
  frames(10);
  EXPECT_EQ(puts(), 1u);

  // A dead network (a retry included): the mark goes back to Chrome and
  // the snack says so.
  const auto dropped = zevo::test::FakeService::reset();
  // (libsoup itself may repeat a request whose reused connection broke.)
  accounts_.queue("PUT", "/api/me/profile-theme-source", {dropped, dropped, dropped, dropped});
  tapNode(keyed("theme_source_row_1"));
  ASSERT_TRUE(waitFor([&] { return shows("Не получилось — проверь интернет"); }))
      << ::testing::PrintToString(kit::testing::textsOf(root)) << " puts " << puts();
  const std::size_t sent = puts();
  EXPECT_GE(sent, 2u);
  frames(10);
  tapNode(keyed("theme_source_row_0"));
  frames(10);
  EXPECT_EQ(puts(), sent) << "Chrome is marked again";
}

TEST_F(ThemeSourceTest, TheAccentRecoloursThisDevicesDotAtOnce) {
  accounts_.set_session_theme(500, Json{{"mode", "color"}, {"color", "#2EC4B6"}});
  show();
  const std::size_t gets = fake_.requests_to("GET", "/api/me").size();
  const auto dot = keyed("theme_source_dot_1");
  ASSERT_TRUE(dot.has_value()) << "this device's dot";
  EXPECT_EQ(colourAt(frames(1), dot), accentColorByName("violet").argb);
  ASSERT_TRUE(keyed("theme_source_dot_0").has_value()) << "the other device's published colour";
  EXPECT_EQ(colourAt(frames(1), keyed("theme_source_dot_0")), 0xFF2EC4B6u);

  uiPreferences().accentName.set("amber");
  frames(2);
  EXPECT_EQ(colourAt(frames(1), keyed("theme_source_dot_1")), accentColorByName("amber").argb);
  EXPECT_EQ(fake_.requests_to("GET", "/api/me").size(), gets) << "no reload for a colour";
}

TEST_F(ThemeSourceTest, RenamingADeviceUpdatesItsRow) {
  show();
  tapNode(keyed("theme_source_rename_0"));
  ASSERT_TRUE(waitFor([&] { return shows("Переименовать устройство"); }));
  frames(10);
  auto* input = root.focusManager().textInput();
  ASSERT_NE(input, nullptr);
  input->commitText(" 2");
  frames(1);
  tapNode(findText(root.renderRoot(), "Сохранить"));
  ASSERT_TRUE(waitFor([&] { return shows("Название устройства обновлено"); }));
  EXPECT_TRUE(shows("Chrome on Android 2"));
  EXPECT_EQ(accounts_.sessions().front().device, "Chrome on Android 2");
}

TEST_F(ThemeSourceTest, SignedOutShowsTheNoteAndAFailedLoadOffersARetry) {
  show(false);
  EXPECT_TRUE(shows("Войдите в аккаунт, чтобы выбрать устройство для темы профиля"));
  EXPECT_EQ(fake_.requests_to("GET", "/api/me").size(), 0u);

  // Signing in loads; a dead service leaves the retry, which then loads.
  data_.queue("GET", "/api/me", {zevo::test::FakeService::error(500, "server_error")});
  kit::block_on(signIn("Linux"));
  ASSERT_TRUE(waitFor([&] { return shows("Нет связи с сервером"); }))
      << ::testing::PrintToString(kit::testing::textsOf(root))
      << fake_.requests_to("GET", "/api/me").size();
  tapNode(findText(root.renderRoot(), "Повторить"));
  ASSERT_TRUE(waitFor([&] { return shows("Linux"); }));

  // Signing out empties it to the note.
  kit::block_on(client_->logout());
  ASSERT_TRUE(waitFor(
      [&] { return shows("Войдите в аккаунт, чтобы выбрать устройство для темы профиля"); }));
  EXPECT_FALSE(shows("Linux"));
}

}  // namespace
}  // namespace zevo::ui
