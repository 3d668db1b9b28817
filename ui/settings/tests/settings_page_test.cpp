// The settings page on a headless root: the interface and playback tabs in
// Russian and English, and taps that change and store a preference.
#include "ui/settings/settings_page.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/player_bar_menu.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/service/tests/service_fixture.h"
#include "ui/settings/tests/paragraphs.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

using test::boundsOfKey;

class SettingsPageTest : public ::testing::Test {
 protected:
  SettingsPageTest() { registerSourceTreeFonts(); }
  ~SettingsPageTest() override {
    root.setView(kit::sizedBox(0.0, 0.0));
    pump();
    i18n::uiLanguage().set("ru");
    uiZoom().set(1.0);
  }

  void show(kit::Size s = {1000, 700}) {
    size = s;
    SettingsWriters w;
    w.prefs = &prefs;
    w.store = &store;
    ThemeContext t;
    t.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    t.presetId = "obsidian_violet";
    const kit::Color bg = kit::Color::fromARGB(t.theme.colors.surface.argb);
    root.setView(provideAppTheme(t, kit::navigator([this, w, bg](kit::BuildContext&) {
                                   return kit::colored(bg, settingsPage(&nav, w));
                                 })));
    pump();
  }
  void pump() {
    drain();
    for (int i = 0; i < 2; ++i) {
      now += 400'000;
      root.beginFrame(kit::FrameTime(now));
      kit::testing::pump(root, size);
    }
  }
  bool shows(const std::string& text) {
    auto texts = kit::testing::textsOf(root);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Taps the keyed view at a fraction of its width.
  void tap(const std::string& key, double fraction = 0.5) {
    auto at = boundsOfKey(root, kit::Key(key));
    ASSERT_TRUE(at) << key;
    kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
    m.tap({at->left + at->width() * fraction, at->center().y});
    pump();
  }
  void tapText(const std::string& text) {
    kit::RenderNode* n = test::paragraphShowing(root.renderRoot(), text);
    ASSERT_NE(n, nullptr) << text;
    kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
    m.tap(n->rectIn(nullptr).center());
    pump();
  }
  // The paragraph of `text` inside the keyed view (the same label may
  // stand in several selectors).
  void tapTextIn(const std::string& key, const std::string& text) {
    auto box = boundsOfKey(root, kit::Key(key));
    ASSERT_TRUE(box) << key;
    for (kit::RenderNode* n : test::paragraphsShowing(root.renderRoot(), text)) {
      const kit::Offset c = n->rectIn(nullptr).center();
      if (c.x >= box->left && c.x <= box->right && c.y >= box->top && c.y <= box->bottom) {
        kit::testing::FakePointer m(root, 1, kit::PointerDeviceKind::mouse);
        m.tap(c);
        pump();
        return;
      }
    }
    ADD_FAILURE() << text << " not inside " << key;
  }
  ::testing::AssertionResult golden(const std::string& name) {
    pump();
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return zevo::test::matches_golden(
        img.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/settings/tests/golden" / (name + ".png"),
        tmp.path(), {24, 400, {}});
  }

  kit::UiRoot root;
  kit::Size size{1000, 700};
  std::int64_t now = 1'000'000;
  zevo::test::TempDir tmp;
  MemorySettings navStore;
  DesktopNavState nav{navStore};
  UiPreferences prefs;
  MemorySettings store;
};

TEST_F(SettingsPageTest, InterfaceTabInRussianAndEnglish) {
  show();
  EXPECT_TRUE(shows("Настройки"));
  EXPECT_TRUE(shows("Пресеты тем"));
  EXPECT_TRUE(golden("settings_interface_ru"));
  i18n::uiLanguage().set("en");
  pump();
  EXPECT_FALSE(shows("Пресеты тем"));
  EXPECT_TRUE(shows("Interface language"));
  EXPECT_TRUE(golden("settings_interface_en"));
}

// Each of the first four tabs in both languages, at the sizes the shell
// gives the page in a 1280 × 820 and a 1000 × 700 window (the storage tab's
// are with its figures in the storage tab's tests).
TEST_F(SettingsPageTest, EachTabInBothLanguagesAtBothSizes) {
  const char* names[] = {"interface", "wave", "playback", "privacy"};
  for (const std::string lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const kit::Size s : {kit::Size{1280, 820}, kit::Size{1000, 700}}) {
      nav.settingsSection = 0;
      show(s);
      for (int t = 0; t < 4; ++t) {
        tap("settings_tab_" + std::to_string(t));
        ASSERT_EQ(nav.settingsSection, t);
        EXPECT_TRUE(golden("settings_page_" + std::string(names[t]) + "_" + lang + "_" +
                           std::to_string(int(s.width))));
      }
    }
  }
}

TEST_F(SettingsPageTest, PlaybackTabShowsTheStoredValuesAndRemembersTheTab) {
  store.values = {{"stream_kbps", "64"}, {"audio_fade", "6"}, {"audio_norm_loudness", "0"}};
  show();
  tap("settings_tab_2");
  EXPECT_EQ(nav.settingsSection, 2);
  EXPECT_TRUE(shows("Качество потока"));
  EXPECT_TRUE(golden("settings_playback_ru"));
  // Every tab has its contents now.
  tap("settings_tab_1");
  EXPECT_EQ(nav.settingsSection, 1);
  EXPECT_TRUE(shows("Настроение волны"));
}

// The playback tab reads its keys once per page; a failed read keeps what
// is shown and the next showing tries again.
TEST_F(SettingsPageTest, ThePlaybackLoaderRetriesAfterAFailureAndThenReadsNoMore) {
  store.values = {{"win_audio_device", "USB DAC"}};
  store.failing = {"audio_fade"};
  show({1000, 1800});
  tap("settings_tab_2");
  EXPECT_TRUE(shows("Системное по умолчанию")) << "a failed read shows the defaults";
  EXPECT_FALSE(shows("USB DAC"));
  store.failing.clear();
  tap("settings_tab_0");
  tap("settings_tab_2");
  EXPECT_TRUE(shows("USB DAC")) << "shown again, read again";
  store.values["win_audio_device"] = "HDMI";
  tap("settings_tab_0");
  tap("settings_tab_2");
  EXPECT_TRUE(shows("USB DAC")) << "once loaded, the page reads no more";
  EXPECT_FALSE(shows("HDMI"));
}

// The process's wave service signed in against the fake service.
class SettingsPageWaveTest : public SettingsPageTest {
 protected:
  SettingsPageWaveTest() {
    ApiClient::Options o;
    o.config = ServiceConfig::parse(fake_.base_url());
    o.etagDirectory = tmp.path() / "zevo_json_cache";
    o.sessionFallbackFile = tmp.path() / "support" / kSessionFallbackName;
    o.secrets = std::make_shared<testing::MemorySecrets>();
    o.status = &monitor_;
    o.proxy = &proxy_;
    client_ = std::make_unique<ApiClient>(std::move(o));
    fake_.require_token("tok");
    kit::block_on(client_->setSession("tok", Json{{"id", 7}}));
    WaveService::Deps d;
    d.api = client_.get();
    d.player = [] { return nullptr; };
    waveService().configure(std::move(d));
  }
  ~SettingsPageWaveTest() override {
    root.setView(kit::sizedBox(0.0, 0.0));
    pump();
    waveService().configure({});
    waveService().waveListenedCount.set(0);
  }
  std::size_t stateRequests() { return fake_.requests_to("GET", "/api/music/wave/state").size(); }
  bool waitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      pump();
    }
    return done();
  }

  zevo::test::FakeService fake_;
  ServiceStatusMonitor monitor_{ServiceStatusMonitor::Options{.under_test_harness = true}};
  SystemProxy proxy_{testing::directProxyOptions()};
  std::unique_ptr<ApiClient> client_;
};

// The wave tab's state is asked for once per page: going back to the tab
// asks no more, a page made anew (settings reopened) asks again.
TEST_F(SettingsPageWaveTest, TheWaveStateIsFetchedOncePerPage) {
  fake_.resource("/api/music/wave/state", R"({"listened_count":12})");
  show({1000, 1100});
  EXPECT_EQ(stateRequests(), 0u) << "not before the tab is shown";
  tap("settings_tab_1");
  ASSERT_TRUE(waitFor([&] { return shows("12 / 30 прослушиваний до разблокировки характеров"); }));
  tap("settings_tab_0");
  tap("settings_tab_1");
  tap("settings_tab_2");
  tap("settings_tab_1");
  EXPECT_TRUE(shows("12 / 30 прослушиваний до разблокировки характеров"));

  fake_.resource("/api/music/wave/state", R"({"listened_count":20})");
  root.setView(kit::sizedBox(0.0, 0.0));
  pump();
  show({1000, 1100});  // opens on the wave tab it was left on
  ASSERT_TRUE(waitFor([&] { return shows("20 / 30 прослушиваний до разблокировки характеров"); }));
  pump();
  EXPECT_EQ(stateRequests(), 2u);
}

TEST_F(SettingsPageTest, TapsActAtOnceAndAreStored) {
  show({1000, 1800});
  tap("theme_preset_amoled_mono");
  EXPECT_EQ(prefs.themePresetId.value(), "amoled_mono");
  EXPECT_EQ(store.values["ui_theme_preset"], "amoled_mono");
  tap("settings_accent_teal");
  EXPECT_EQ(prefs.accentName.value(), "teal");
  EXPECT_EQ(store.values["ui_accent"], "teal");
  EXPECT_EQ(store.values["ui_theme_preset"], "custom");
  tapTextIn("settings_animation", "Выкл");
  EXPECT_EQ(prefs.animationQuality.value(), kit::AnimationQuality::off);
  EXPECT_EQ(store.values["ui_anim_quality"], "off");
  tapText("125%");
  EXPECT_DOUBLE_EQ(uiZoom().value(), 1.25);
  EXPECT_EQ(store.values["ui_desktop_zoom"], "1.25");
  tapText("English");
  EXPECT_EQ(i18n::uiLanguage().value(), "en");
  EXPECT_EQ(store.values["ui_lang"], "en");
  EXPECT_TRUE(shows("Theme presets"));

  tap("settings_tab_2");
  tapText("6 s");
  EXPECT_EQ(store.values["audio_fade"], "6");
  tap("settings_loudness");
  EXPECT_EQ(store.values["audio_norm_loudness"], "0");
}

TEST_F(SettingsPageTest, TheSnowThePausePolicyTheProgressStyleAndTheSidePanelAct) {
  std::map<std::string, std::string> companionStore;
  setCompanionStoreForTest([&](std::string k, std::string v) -> kit::Task<void> {
    companionStore[k] = v;
    co_return;
  });
  prefs.newYearSnow.set(false);
  show({1000, 2200});
  EXPECT_TRUE(shows("Новогоднее обновление"));
  tap("settings_snow", 0.3);  // the card itself
  EXPECT_TRUE(prefs.newYearSnow.value());
  EXPECT_EQ(store.values["ui_ny_snow_v1"], "1");
  tap("settings_snow_switch");
  EXPECT_FALSE(prefs.newYearSnow.value());
  EXPECT_EQ(store.values["ui_ny_snow_v1"], "0");

  tapTextIn("settings_anim_pause", "Свёрнуто");
  EXPECT_EQ(prefs.animPausePolicy.value(), kit::AnimPausePolicy::minimized);
  EXPECT_EQ(store.values["ui_anim_pause_policy"], "minimized");
  EXPECT_TRUE(shows("Пауза только при сворачивании окна или в трее"));

  tap("settings_companion_duck");
  EXPECT_EQ(uiPreferences().progressBarCompanion.value(), ProgressBarCompanion::duck);
  EXPECT_EQ(companionStore["ui_desktop_progress_companion"], "duck");
  EXPECT_TRUE(shows("Уточка подпрыгивает и пульсирует под бас трека"));
  tap("settings_companion_none");
  EXPECT_EQ(uiPreferences().progressBarCompanion.value(), ProgressBarCompanion::none);

  ASSERT_TRUE(nav.rightSideEnabled);
  tap("settings_side_panel");
  EXPECT_FALSE(nav.rightSideEnabled);
  EXPECT_EQ(navStore.values["ui_desktop_right_side_enabled"], "0");
  setCompanionStoreForTest(nullptr);
}

TEST_F(SettingsPageTest, AnUpdatePaneRequestWhileShownOpensTheStorageTab) {
  show();
  EXPECT_TRUE(shows("Пресеты тем"));
  nav.openSettingsSection();
  pump();
  EXPECT_TRUE(shows("Лимит кэша"));
  EXPECT_FALSE(shows("Пресеты тем"));
  // Choosing a tab afterwards is not taken for a new request.
  tap("settings_tab_0");
  EXPECT_TRUE(shows("Пресеты тем"));
}

TEST_F(SettingsPageTest, AnUpdatePaneRequestScrollsTheUpdateCardTo40PercentOfThePage) {
  show({1000, 500});
  nav.openSettingsSection();
  pump();
  // Not laid out when asked for: 120 ms later the card is scrolled there.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  pump();
  pump();
  const auto card = boundsOfKey(root, kit::Key("settings_update_card"));
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->top, 0.4 * size.height, 2.0);
}

// The "update" notification selects the tab before the page exists: the
// page made for it still opens the storage tab with the card in view, and
// answers that request only once.
TEST_F(SettingsPageTest, APageMadeForAnUpdatePaneRequestStillScrollsToTheCard) {
  kit::VirtualClock clock;
  kit::ClockOverride virtualTime{clock};
  nav.openSettingsSection();
  show({1000, 500});
  clock.advance(std::chrono::milliseconds(120));
  pump();
  pump();
  EXPECT_TRUE(shows("Лимит кэша"));
  const auto card = boundsOfKey(root, kit::Key("settings_update_card"));
  ASSERT_TRUE(card);
  EXPECT_NEAR(card->top, 0.4 * size.height, 2.0);
  EXPECT_EQ(nav.settingsRequestAnswered, nav.settingsRequest);
  root.setView(kit::sizedBox(0.0, 0.0));  // its timers go before the clock
  pump();
}

// The about card stands out for 1.8 s after the request, then goes back
// to the look of the other sections.
TEST_F(SettingsPageTest, TheAboutCardIsHighlightedForOnePointEightSeconds) {
  kit::VirtualClock clock;
  kit::ClockOverride virtualTime{clock};
  show({1000, 700});
  std::function<int(kit::RenderNode*)> highlights = [&](kit::RenderNode* n) {
    int k = 0;
    // The highlight: a 1.6 px border in the accent at 85 %.
    if (auto* d = dynamic_cast<kit::RenderDecorated*>(n); d && d->decoration().border) {
      const kit::BorderSide& b = *d->decoration().border;
      if (std::abs(b.width - 1.6) < 0.01 && std::abs(b.color.a - 0.85) < 0.01) ++k;
    }
    for (auto& c : n->children()) k += highlights(c.get());
    return k;
  };
  EXPECT_EQ(highlights(root.renderRoot()), 0);
  nav.openSettingsSection();
  pump();
  EXPECT_EQ(highlights(root.renderRoot()), 1);
  clock.advance(std::chrono::milliseconds(1799));
  pump();
  EXPECT_EQ(highlights(root.renderRoot()), 1);
  clock.advance(std::chrono::milliseconds(2));
  pump();
  clock.advance(std::chrono::milliseconds(280));  // the decoration's way back
  pump();
  EXPECT_EQ(highlights(root.renderRoot()), 0);
  root.setView(kit::sizedBox(0.0, 0.0));  // its timers go before the clock
  pump();
}

// The sleep timer row's summary, over a real controller on the virtual clock.
class SleepSummary : public test::PlayerTest {
 protected:
  void SetUp() override { run(c_.init()); }
  test::FakeAudioEngine engine_;
  test::FakeServices services_;
  PlayerController c_{engine_, services_};
};

TEST_F(SleepSummary, TracksThenTheWholeMinutesLeftPlusOneThenOff) {
  using namespace std::chrono_literals;
  EXPECT_EQ(sleepTimerSummary(nullptr), "Выключен");
  EXPECT_EQ(sleepTimerSummary(&c_), "Выключен");
  c_.setSleepAfterTracks(3);
  EXPECT_EQ(sleepTimerSummary(&c_), "Через треков: 3");
  c_.setSleepTimer(10min);
  struct Step {
    kit::Duration after;  // since the timer was set
    const char* expected;
  };
  const std::vector<Step> steps{
      {1s, "Через 10 мин"},        // right after it was set
      {8min, "Через 3 мин"},       // exactly two minutes left
      {9min + 1s, "Через 1 мин"},  // 59 s left
      {10min + 1s, "Выключен"},    // the end has passed
  };
  kit::Duration elapsed{};
  for (const Step& s : steps) {
    advance(s.after - elapsed);
    elapsed = s.after;
    EXPECT_EQ(sleepTimerSummary(&c_), s.expected)
        << std::chrono::duration_cast<std::chrono::seconds>(s.after).count() << " s";
  }
}

}  // namespace
}  // namespace zevo::ui
