// The player screens' dialogs and menus over a real PlayerController (the
// scripted engine on the virtual clock): the output device selection and
// its dialog, the progress-bar style, the bar's "Ещё" rows and the sleep
// timer.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "ui/base/i18n/translate.h"
#include "ui/base/ui_preferences.h"
#include "ui/player/audio_engine.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/output_device.h"
#include "ui/player_screens/player_bar_menu.h"
#include "ui/player_screens/sleep_timer_sheet.h"
#include "ui/player_screens/tests/screen_harness.h"

namespace zevo::ui::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// A device list and a switch the test scripts.
struct ScriptedDevices {
  // Read at each load, so a test changes it between two loads to make a device appear or vanish.
  std::vector<std::string> list{"zevo_capture", "zevo_second", "hdmi"};
  // Makes the list task throw instead of returning names.
  bool listFails = false;
  // Names for which a switch throws. Others succeed even when they are not in list.
  std::set<std::string> refused;
  // The switches asked for, in order, refused ones included. An empty entry stands for the system
  // default.
  std::vector<std::optional<std::string>> switched;
  // Both lambdas point back into this object, so it has to outlive their use; the fixture's
  // TearDown replaces the backend before its members are destroyed.
  OutputDeviceSelection::Backend backend() {
    return {[this]() -> kit::Task<std::vector<std::string>> {
              if (listFails) throw std::runtime_error("no ALSA");
              co_return list;
            },
            [this](std::optional<std::string> d) -> kit::Task<void> {
              // Recorded before the refusal is tested, so a failed attempt leaves a trace too.
              switched.push_back(d);
              if (d && refused.count(*d)) throw std::runtime_error("no such device");
              co_return;
            }};
  }
};

// The device selection, the preferences, the language and the installed controller are shared
// beyond one test, so SetUp points them at this fixture's members and TearDown puts them back.
class Dialogs : public PlayerTest {
 protected:
  // The controller is initialised but not installed. Tests whose dialogs look it up call
  // installPlayerController themselves, before showing anything.
  void SetUp() override {
    run(c_.init());
    outputDevices().setBackend(devices_.backend());
    // Captures the stored key and value pairs in stored_, so that a test can count and compare the
    // writes.
    setCompanionStoreForTest([this](std::string k, std::string v) -> kit::Task<void> {
      stored_.emplace_back(k, v);
      co_return;
    });
  }
  // Runs before the members are destroyed, which matters: the installed controller, the device
  // backend and the store callback all refer to them. The preference and the language go back to
  // the values the other tests expect.
  void TearDown() override {
    installPlayerController(nullptr);
    outputDevices().setBackend({});
    setCompanionStoreForTest({});
    uiPreferences().progressBarCompanion.set(ProgressBarCompanion::none);
    i18n::uiLanguage().set("ru");
  }
  // Moves the virtual clock by 50 ms before it pumps. Tests that then measure the time left have
  // to subtract these 50 ms.
  void settle() {
    advanceMs(50);
    h_.pump();
  }
  // Dividers appear as a dash, so a comparison covers their positions as well.
  std::vector<std::string> labels(const std::vector<kit::MenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.divider ? "—" : i.label);
    return out;
  }

  FakeAudioEngine engine_;
  FakeServices services_;
  // Built from engine_ and services_, so it has to be declared after them; it is then also
  // destroyed before them.
  PlayerController c_{engine_, services_};
  ScriptedDevices devices_;
  std::vector<std::pair<std::string, std::string>> stored_;
  ScreenHarness h_;
};

TEST_F(Dialogs, OneDeviceSelectionSetOnlyAfterTheCoreSwitched) {
  run(outputDevices().load());
  EXPECT_EQ(outputDevices().devices(), devices_.list);
  EXPECT_FALSE(outputDevices().selected());

  EXPECT_TRUE(run(outputDevices().select("zevo_second")));
  EXPECT_EQ(outputDevices().selected(), "zevo_second");
  // Choosing the same device again asks the core again.
  EXPECT_TRUE(run(outputDevices().select("zevo_second")));
  EXPECT_EQ(devices_.switched.size(), 2u);

  // The switch throws for this name, which select reports as false.
  devices_.refused.insert("hdmi");
  EXPECT_FALSE(run(outputDevices().select("hdmi")));
  EXPECT_EQ(outputDevices().selected(), "zevo_second") << "a refused switch keeps the selection";

  // The default row reaches the core as no device.
  EXPECT_TRUE(run(outputDevices().select(std::string(kDefaultAudioDeviceKey))));
  EXPECT_EQ(devices_.switched.back(), std::nullopt);
  EXPECT_FALSE(outputDevices().selected());

  // A fresh list without the chosen device forgets it; a failing list
  // keeps what was known.
  run(outputDevices().select("hdmi2"));
  // "hdmi2" was accepted although it never was in the list, since the scripted switch refuses only
  // the names in refused. The next load is what drops it.
  devices_.list = {"zevo_capture"};
  run(outputDevices().load());
  EXPECT_FALSE(outputDevices().selected());
  devices_.listFails = true;
  run(outputDevices().load());
  EXPECT_EQ(outputDevices().devices(), (std::vector<std::string>{"zevo_capture"}));
}

TEST_F(Dialogs, DeviceDialogListsDefaultAndDevicesWithTheChoiceMarked) {
  // With no devices at all, the default row must still be there.
  devices_.list.clear();
  run(outputDevices().load());
  h_.show(audioOutputPanel(), {480, 520});
  EXPECT_TRUE(h_.shows("Системное по умолчанию"));
  EXPECT_TRUE(h_.golden("device_dialog_none"));

  // The panel is already on screen, so the new rows also show that it follows a load made
  // elsewhere.
  devices_.list = {"zevo_capture", "zevo_second", "hdmi"};
  run(outputDevices().load());
  h_.pump();
  EXPECT_TRUE(h_.shows("zevo_second"));
  EXPECT_TRUE(h_.golden("device_dialog_three"));

  run(outputDevices().select("zevo_second"));
  h_.pump();
  EXPECT_TRUE(h_.golden("device_dialog_chosen"));

  // Refresh shows a new list without reopening.
  devices_.list.push_back("usb");
  h_.tapKey("device_refresh");
  settle();
  EXPECT_TRUE(h_.shows("usb"));
}

TEST_F(Dialogs, StyleDialogStoresTheChoiceAndSwitchesAtOnce) {
  // Counts change notifications apart from the writes in stored_; the end of the test depends on
  // the two differing.
  int notified = 0;
  auto sub = uiPreferences().progressBarCompanion.listen([&] { ++notified; });
  // An empty page serves as the base, and the dialog opens over its context.
  h_.show(kit::sizedBox(0.0, 0.0), {480, 520});
  openProgressStyleDialog(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.golden("style_dialog"));
  h_.tapKey("style_car");
  settle();
  EXPECT_EQ(uiPreferences().progressBarCompanion.value(), ProgressBarCompanion::car);
  EXPECT_EQ(stored_.back(),
            (std::pair<std::string, std::string>{"ui_desktop_progress_companion", "car"}));
  EXPECT_FALSE(h_.shows("Стиль прогресс-бара")) << "a choice closes the dialog";
  EXPECT_EQ(notified, 1);
  // Stores "car" a second time: one write came from the tap and one from this call, which makes
  // the two entries expected below, while the value did not change.
  run(setProgressBarCompanion(ProgressBarCompanion::car));
  EXPECT_EQ(notified, 1) << "the same companion again stores but does not notify";
  EXPECT_EQ(stored_.size(), 2u);
}

TEST_F(Dialogs, BarMenuRowsFollowTrackControllerAndArtist) {
  // No row is tapped in this test, so the rows never need a real context.
  auto none = [] { return static_cast<kit::BuildContext*>(nullptr); };
  auto idle = playerBarMenuItems(none, &c_, std::nullopt, nullptr);
  EXPECT_EQ(labels(idle),
            (std::vector<std::string>{"Стиль прогресс-бара", "Таймер сна", "Эквалайзер",
                                      "Устройство вывода (ALSA / PipeWire)"}));
  // The rows are addressed by position from here on, in the order just checked: 0 is the style, 1
  // the sleep timer, 3 the output device.
  EXPECT_EQ(idle[0].secondLine, "Стандарт");
  auto noController = playerBarMenuItems(none, nullptr, std::nullopt, nullptr);
  EXPECT_FALSE(noController[1].enabled) << "no sleep timer without a controller";
  EXPECT_TRUE(noController[0].enabled);
  EXPECT_TRUE(noController[3].enabled);

  Track t = track("a");
  // An artist made of spaces counts as none, so its row has to be missing.
  t.artist = "  ";
  auto blank = labels(playerBarMenuItems(none, &c_, t, nullptr));
  EXPECT_EQ(std::count(blank.begin(), blank.end(), "Исполнитель"), 0);
  t.artist = "M83";
  auto full = labels(playerBarMenuItems(none, &c_, t, nullptr));
  EXPECT_EQ(full.front(), "Волна по треку");
  EXPECT_EQ(std::count(full.begin(), full.end(), "Исполнитель"), 1);

  run(outputDevices().load());
  run(outputDevices().select("zevo_second"));
  // The device row is the last one, and its second line names the selected device.
  EXPECT_EQ(playerBarMenuItems(none, &c_, t, nullptr).back().secondLine, "zevo_second");
}

// Pure functions, so this needs neither the fixture nor a controller.
TEST(SleepTimerRules, MinutesStatusModesAndCustomInput) {
  EXPECT_EQ(sleepMinutesLeft(minutes(14) + seconds(30)), 15);
  EXPECT_EQ(sleepMinutesLeft(minutes(13) + seconds(10)), 14);
  EXPECT_EQ(sleepMinutesLeft(seconds(40)), 1);
  // No remainder, yet one is still added, so the exact length shows one minute more.
  EXPECT_EQ(sleepMinutesLeft(minutes(720)), 721);
  // Right after a custom 720 minutes were set.
  EXPECT_EQ(sleepMinutesLeft(minutes(720) - std::chrono::milliseconds(5)), 720);
  EXPECT_EQ(sleepMinutesLeft(-seconds(5)), 1);
  // 5000 + 1 is cut to the upper limit.
  EXPECT_EQ(sleepMinutesLeft(minutes(5000)), 999);

  EXPECT_EQ(sleepTimerStatus(1, std::nullopt), "Активен: до конца трека");
  EXPECT_EQ(sleepTimerStatus(3, std::nullopt), "Активен: через 3 трек(а)");
  EXPECT_EQ(sleepTimerStatus(std::nullopt, seconds(40)), "Активен: через 1 мин");
  EXPECT_EQ(sleepTimerStatus(std::nullopt, std::nullopt), "Музыка плавно остановится сама");

  EXPECT_EQ(sleepInitialMode(std::nullopt), 0);
  EXPECT_EQ(sleepInitialMode(1), 0);
  EXPECT_EQ(sleepInitialMode(3), 1);

  // An empty minutes field means that the text has to be refused.
  struct Case {
    const char* text;
    std::optional<int> minutes;
  };
  // Both limits are tested from each side: 1 and 720 pass, 0 and 721 do not. The last text does
  // not fit into an int.
  const Case cases[] = {{"1", 1},
                        {" 15 ", 15},
                        {"720", 720},
                        {"721", std::nullopt},
                        {"0", std::nullopt},
                        {"", std::nullopt},
                        {"-5", std::nullopt},
                        {"1.5", std::nullopt},
                        {"abc", std::nullopt},
                        {"99999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseSleepMinutes(c.text), c.minutes) << c.text;
}

TEST_F(Dialogs, SleepDialogSetsResetsAndRefusesBadMinutes) {
  // Has to come before the dialog is shown, which reads the controller when its state starts and
  // in each build.
  installPlayerController(&c_);
  h_.show(kit::sizedBox(0.0, 0.0), {560, 720});
  showSleepTimerSheet(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.shows("Музыка плавно остановится сама"));
  EXPECT_TRUE(h_.golden("sleep_dialog_time"));

  // A bad custom time stays open with the error.
  auto field = boundsOfKey(h_.root, "sleep_custom_field");
  ASSERT_TRUE(field);
  // Taps the field with a mouse pointer so that it takes the focus; the keys sent below go to
  // whatever has it.
  kit::testing::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
  m.tap(field->center());
  h_.pump();
  // Types one key event per character, each with its code and its text. 721 is the first number
  // above the range.
  for (char ch : std::string("721")) {
    kit::KeyEvent k;
    k.key = std::uint32_t(ch);
    k.text = std::string(1, ch);
    h_.root.dispatchKey(k);
  }
  h_.pump();
  h_.tapKey("sleep_custom_apply");
  EXPECT_TRUE(h_.shows("Укажите время от 1 до 720 минут"));
  // The refused time must not have reached the controller.
  EXPECT_FALSE(c_.sleepEndsAt());
  EXPECT_TRUE(h_.golden("sleep_dialog_error"));

  h_.tapKey("sleep_minutes_15");
  settle();
  ASSERT_TRUE(c_.sleepEndsAt());
  // The timer was set at the tap, and settle then moved the clock by 50 ms.
  EXPECT_EQ(*c_.sleepEndsAt() - kit::clock().now(), minutes(15) - milliseconds(50));
  // The snack bar's text begins with the dialog's title, so these two checks hold together only
  // because shows compares whole texts.
  EXPECT_FALSE(h_.shows("Таймер сна")) << "a preset closes the dialog";
  EXPECT_TRUE(h_.shows("Таймер сна: 15 минут"));

  // A timed sleep is running and no tracks are counted, so the dialog opens on the time mode and
  // the tracks tab has to be tapped.
  showSleepTimerSheet(*h_.home);
  h_.pump();
  h_.tapKey("sleep_tab_tracks");
  EXPECT_TRUE(h_.golden("sleep_dialog_tracks"));
  h_.tapKey("sleep_tracks_3");
  settle();
  EXPECT_EQ(c_.sleepAfterTracks(), 3);
  // The 15 minutes set above are gone: a choice of tracks replaces the timed sleep.
  EXPECT_FALSE(c_.sleepEndsAt());

  showSleepTimerSheet(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.shows("Активен: через 3 трек(а)"));
  h_.tapKey("sleep_reset");
  EXPECT_FALSE(c_.sleepAfterTracks());
  EXPECT_TRUE(h_.shows("Музыка плавно остановится сама")) << "a reset keeps the dialog open";
  // The button exists only while a timer is active, so its absence shows that the dialog was
  // rebuilt after the reset.
  EXPECT_FALSE(boundsOfKey(h_.root, "sleep_reset"));
}

TEST_F(Dialogs, CompactSleepSheetOpensOnTheCountedModeAndEveryChoiceClosesIt) {
  EXPECT_EQ(compactSleepStatus(1, std::nullopt), "Пауза через 1 трек(а)");
  // 14 min 5 s truncates to 14, and one is added.
  EXPECT_EQ(compactSleepStatus(std::nullopt, minutes(14) + seconds(5)), "Пауза через 15 мин");
  EXPECT_EQ(compactSleepStatus(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(compactSleepInitialMode(1), 1) << "unlike the dialog, one track opens on tracks";
  EXPECT_EQ(compactSleepInitialMode(std::nullopt), 0);

  installPlayerController(&c_);
  h_.show(kit::sizedBox(0.0, 0.0), {560, 720});
  // Outside the desktop shell the player's sleep entry opens the sheet.
  openSleepTimer(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.shows("Таймер сна"));
  EXPECT_FALSE(boundsOfKey(h_.root, "sleep_custom_field")) << "no custom field in the sheet";
  EXPECT_TRUE(h_.golden("sleep_compact_560"));
  h_.tapKey("compact_sleep_minutes_30");
  settle();
  ASSERT_TRUE(c_.sleepEndsAt());
  EXPECT_EQ(*c_.sleepEndsAt() - kit::clock().now(), minutes(30) - milliseconds(50));
  // This label belongs to the mode choice, which is in the sheet in either mode, so its absence
  // means the sheet is gone.
  EXPECT_FALSE(h_.shows("По трекам")) << "a choice closes the sheet";

  // Sets the count directly on the controller. 1 is the value for which the dialog and the sheet
  // open on different modes.
  c_.setSleepTimer(std::nullopt);
  c_.setSleepAfterTracks(1);
  openSleepTimer(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.shows("Пауза через 1 трек(а)"));
  // A row that is built only in the tracks mode, so finding it proves the mode.
  EXPECT_TRUE(boundsOfKey(h_.root, "compact_sleep_tracks_3")) << "opened on the tracks mode";
  h_.tapKey("compact_sleep_reset");
  settle();
  EXPECT_FALSE(c_.sleepAfterTracks());
  EXPECT_FALSE(h_.shows("По трекам")) << "a reset closes the sheet too";
}

// The dialogs again in English in Studio Graphite, the palest preset (the
// app has no light theme).
TEST_F(Dialogs, DialogsInEnglishInStudioGraphite) {
  const std::string preset = "studio_graphite";
  // Set before the first show, so the texts are built in English from the start; TearDown returns
  // to Russian. From here on the rows are found by key, which does not depend on the language.
  i18n::uiLanguage().set("en");
  installPlayerController(&c_);
  devices_.list.clear();
  run(outputDevices().load());
  h_.show(audioOutputPanel(), {480, 520}, preset);
  EXPECT_TRUE(h_.golden("device_dialog_none_en_graphite"));
  devices_.list = {"zevo_capture", "zevo_second", "hdmi"};
  run(outputDevices().load());
  h_.pump();
  EXPECT_TRUE(h_.golden("device_dialog_three_en_graphite"));
  run(outputDevices().select("zevo_second"));
  h_.pump();
  EXPECT_TRUE(h_.golden("device_dialog_chosen_en_graphite"));

  h_.show(kit::sizedBox(0.0, 0.0), {480, 520}, preset);
  openProgressStyleDialog(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.golden("style_dialog_en_graphite"));

  h_.show(kit::sizedBox(0.0, 0.0), {560, 720}, preset);
  showSleepTimerSheet(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.golden("sleep_dialog_time_en_graphite"));
  auto field = boundsOfKey(h_.root, "sleep_custom_field");
  ASSERT_TRUE(field);
  kit::testing::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
  m.tap(field->center());
  h_.pump();
  // Refused at the lower limit, where the Russian test goes over the upper one.
  for (char ch : std::string("0")) {
    kit::KeyEvent k;
    k.key = std::uint32_t(ch);
    k.text = std::string(1, ch);
    h_.root.dispatchKey(k);
  }
  h_.pump();
  h_.tapKey("sleep_custom_apply");
  EXPECT_FALSE(c_.sleepEndsAt());
  EXPECT_TRUE(h_.golden("sleep_dialog_error_en_graphite"));
  // The tracks mode has no custom field, so the error still held by the state must not show in
  // this picture.
  h_.tapKey("sleep_tab_tracks");
  EXPECT_TRUE(h_.golden("sleep_dialog_tracks_en_graphite"));

  h_.show(kit::sizedBox(0.0, 0.0), {560, 720}, preset);
  openSleepTimer(*h_.home);
  h_.pump();
  EXPECT_TRUE(h_.golden("sleep_compact_560_en_graphite"));
}

TEST_F(Dialogs, WithoutAControllerTheSleepOptionsSetNothing) {
  // With no controller, the dialog gives its options a null handler.
  installPlayerController(nullptr);
  h_.show(kit::sizedBox(0.0, 0.0), {560, 720});
  showSleepTimerSheet(*h_.home);
  h_.pump();
  // The row is drawn and can be found by its key, but the tap has no handler to reach.
  h_.tapKey("sleep_minutes_30");
  EXPECT_TRUE(h_.shows("По времени")) << "a disabled option keeps the dialog";
  EXPECT_FALSE(h_.shows("Таймер сна: 30 минут")) << "no timer is announced that was never set";
}

}  // namespace
}  // namespace zevo::ui::test
