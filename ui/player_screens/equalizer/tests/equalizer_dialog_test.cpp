// The equaliser dialog over a real PlayerController (the scripted engine on
// the virtual clock): the 35 ms apply throttle and the close that applies
// the last position, the two scopes with their presets, reset and track
// changes, the dialog frame, and goldens of the dialog and the sheet form.
#include "ui/player_screens/equalizer/equalizer_dialog.h"

#include <gtest/gtest.h>

#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/tests/pump.h"
#include "ui/base/i18n/translate.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/equalizer/eq_rules.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/tests/paragraphs.h"

namespace zevo::ui::test {
namespace {

class EqualizerDialogTest : public PlayerTest {
 protected:
  void SetUp() override {
    run(c_.init());
    revisionSub_ = c_.eqRevision.listen([this] { ++revisions_; });
  }
  void TearDown() override {
    revisionSub_.cancel();
    installPlayerController(nullptr);
    i18n::uiLanguage().set("ru");
  }
  void open(bool compact = false, kit::Size size = {560, 860}) {
    EqualizerDialogInputs in;
    in.controller = &c_;
    in.player = &c_.activePlayer();
    in.compact = compact;
    in.onClose = [this] { ++closes_; };
    h_.show(kit::scrollView(equalizerDialog(std::move(in))), size);
  }
  void closeDialog() {
    h_.root.setView(kit::sizedBox(0.0, 0.0));
    h_.pump();
  }
  void settle(int ms = 50) {
    advanceMs(ms);
    h_.pump();
  }
  std::vector<double> globalGains() { return c_.eqGains().value_or(std::vector<double>{}); }
  kit::Rect bounds(const std::string& key) {
    auto b = boundsOfKey(h_.root, kit::Key(key));
    EXPECT_TRUE(b) << key;
    return b.value_or(kit::Rect{});
  }
  void tap(const std::string& key) {
    h_.tapKey(kit::Key(key));
    settle();
  }
  void tapText(const std::string& text) {
    kit::RenderNode* n = test::paragraphShowing(h_.root.renderRoot(), text);
    ASSERT_NE(n, nullptr) << text;
    kit::testing::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
    m.tap(n->rectIn(nullptr).center());
    settle();
  }
  // The y inside band `i`'s slider where it reads `db`.
  kit::Offset sliderPoint(int i, double db) {
    const kit::Rect r = bounds("eq_band_" + std::to_string(i));
    return {r.center().x, r.top + eqSliderThumbY(db, r.height(), -12, 12)};
  }

  ::testing::AssertionResult golden(const std::string& name) {
    h_.pump();
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(h_.size.width), int(h_.size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    h_.root.render(cr.get(), h_.size);
    return zevo::test::matches_golden(img.get(),
                                      std::filesystem::path(ZEVO_SOURCE_DIR) /
                                          "ui/player_screens/equalizer/tests/golden" / (name + ".png"),
                                      h_.tmp.path(), {24, 400, {}});
  }

  FakeAudioEngine engine_;
  FakeServices services_;
  PlayerController c_{engine_, services_};
  ScreenHarness h_;
  kit::Subscription revisionSub_;
  int revisions_ = 0;
  int closes_ = 0;
};

TEST_F(EqualizerDialogTest, ADragAppliesAtMostEvery35MsAndEndsOnTheLastPosition) {
  open();
  settle(100);
  const int before = revisions_;
  kit::testing::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
  m.down(sliderPoint(0, 0));
  // 30 moves 5 ms apart: 150 ms of dragging up to +6 dB.
  for (int step = 1; step <= 30; ++step) {
    m.wait(5);
    advance(std::chrono::milliseconds(5));
    m.moveTo(sliderPoint(0, step * 0.2));
    h_.pump();
  }
  m.up();
  const int during = revisions_ - before;
  EXPECT_GE(during, 3);
  EXPECT_LE(during, 150 / 35 + 1) << "no apply closer than 35 ms";
  settle(100);
  ASSERT_EQ(globalGains().size(), 3u);
  EXPECT_DOUBLE_EQ(globalGains()[0], 6.0) << "the last position is applied";
  EXPECT_TRUE(h_.shows("+6.0"));
  settle(400);
  EXPECT_EQ(services_.settings["eq_gains_v1"], "[6.0,0.0,0.0]");
}

TEST_F(EqualizerDialogTest, ClosingWhileAChangeWaitsAppliesItOnceAndTheTimerNever) {
  open();
  settle(100);
  kit::testing::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
  m.down(sliderPoint(1, 0));
  m.wait(5);
  m.moveTo(sliderPoint(1, -1));
  m.wait(5);
  m.moveTo(sliderPoint(1, -3));  // within 35 ms of the first apply: pending
  h_.pump();
  EXPECT_DOUBLE_EQ(globalGains()[1], -1.0);
  const int before = revisions_;
  closeDialog();
  clock_.settle();
  EXPECT_EQ(revisions_ - before, 1);
  EXPECT_DOUBLE_EQ(globalGains()[1], -3.0);
  advanceMs(200);
  EXPECT_EQ(revisions_ - before, 1) << "the scheduled apply did not run";

  // A close with nothing pending applies nothing.
  open();
  settle(100);
  const int idle = revisions_;
  closeDialog();
  advanceMs(100);
  EXPECT_EQ(revisions_, idle);
}

TEST_F(EqualizerDialogTest, TrackScopePresetsResetAndTrackChanges) {
  run(c_.playQueue({track("a"), track("b")}, 0));
  settle();
  open();
  EXPECT_TRUE(h_.shows("Для всех треков"));
  EXPECT_FALSE(h_.shows("Общий звук")) << "no scope card without an own preset";
  tap("eq_scope_track");
  EXPECT_TRUE(h_.shows("Общий звук"));
  EXPECT_TRUE(h_.shows("Title a"));
  tap("eq_preset_1");  // "Бас"
  const Track a = track("a");
  ASSERT_TRUE(c_.hasTrackEq(&a));
  const auto* own = c_.trackEqOverride(a);
  ASSERT_NE(own, nullptr);
  EXPECT_NEAR((*own)[0], 5.44, 0.005);
  EXPECT_NEAR((*own)[2], -3.31, 0.005);
  EXPECT_TRUE(h_.shows("Бас"));
  EXPECT_TRUE(h_.shows("Свой пресет"));
  EXPECT_FALSE(c_.eqGains()) << "the global gains stay untouched";
  settle(400);
  EXPECT_EQ(services_.settings["eq_track_overrides_v1"], R"({"youtube:a":[5.4425,0.0,-3.314]})");

  // Moving a band more than 0.35 dB off the preset is a manual setting.
  kit::testing::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
  m.tap(sliderPoint(1, 1));
  settle();
  EXPECT_TRUE(h_.shows("Ручная настройка"));

  // To a track without its own gains: the scope stays and shows the global
  // gains; back to one with them: its gains again.
  run(c_.skipNext());
  settle();
  EXPECT_TRUE(h_.shows("Title b"));
  EXPECT_TRUE(h_.shows("Общий звук"));
  EXPECT_TRUE(h_.shows("Без эффектов"));
  run(c_.skipPrevious());
  settle();
  EXPECT_TRUE(h_.shows("Свой пресет"));
  EXPECT_TRUE(h_.shows("+1.0"));

  // Reset on a track with its own gains removes them without asking.
  EXPECT_TRUE(h_.shows("Убрать для трека"));
  tap("eq_reset");
  EXPECT_FALSE(c_.hasTrackEq(&a));
  EXPECT_TRUE(h_.shows("Общий звук"));
  // And on one without stores a flat override.
  tap("eq_reset");
  ASSERT_TRUE(c_.hasTrackEq(&a));
  EXPECT_EQ(*c_.trackEqOverride(a), (std::vector<double>{0, 0, 0}));

  // The universal scope tells of the track's own gains and switches them off.
  tap("eq_scope_all");
  EXPECT_TRUE(h_.shows("У текущего трека активен свой пресет"));
  tap("eq_remove_track");
  EXPECT_FALSE(c_.hasTrackEq(&a));
}

TEST_F(EqualizerDialogTest, ATrackWithItsOwnGainsOpensAndSwitchesToTheTrackScope) {
  run(c_.playQueue({track("a"), track("b")}, 0));
  run(c_.setTrackEqOverride(track("b"), {4, 2, 0}));
  settle();
  open();
  EXPECT_FALSE(h_.shows("Свой пресет"));
  run(c_.skipNext());
  settle();
  EXPECT_TRUE(h_.shows("Свой пресет"));
  EXPECT_TRUE(h_.shows("+4.0"));
  // A change made elsewhere shows up while nothing is pending.
  run(c_.setTrackEqOverride(track("b"), {-2, 0, 0}));
  settle();
  EXPECT_TRUE(h_.shows("-2.0"));
}

TEST_F(EqualizerDialogTest, NoTrackInTheTrackScopeIsInertAndUniversalResetAsksFirst) {
  run(c_.setEqGains({3, 0, 0}));
  open();
  tap("eq_scope_track");
  EXPECT_TRUE(h_.shows("Включите трек, чтобы сохранить для него свой пресет эквалайзера"));
  EXPECT_TRUE(h_.shows("Ручная настройка"));
  const int before = revisions_;
  tap("eq_preset_1");
  tap("eq_reset");
  EXPECT_EQ(revisions_, before) << "dimmed controls ignore taps";
  EXPECT_TRUE(golden("eq_dialog_no_track"));

  tap("eq_scope_all");
  tap("eq_reset");
  EXPECT_TRUE(h_.shows("Сбросить эквалайзер?"));
  tapText("Нет");
  settle();
  EXPECT_DOUBLE_EQ(globalGains()[0], 3.0) << "no leaves everything";
  tap("eq_reset");
  tapText("Да");
  settle();
  EXPECT_EQ(globalGains(), (std::vector<double>{0, 0, 0}));
  // Flat gains reset without a question.
  tap("eq_reset");
  EXPECT_FALSE(h_.shows("Сбросить эквалайзер?"));
}

TEST_F(EqualizerDialogTest, TheDesktopDialogFitsTheWindowAndClosesOnlyItself) {
  installPlayerController(&c_);
  h_.show(kit::center(kit::text("Под диалогом")), {500, 600});
  showEqualizerDialog(*h_.home);
  settle();
  const kit::Rect frame = bounds("eq_dialog");
  EXPECT_LE(frame.width(), 452.0);
  EXPECT_LE(frame.height(), 560.0);
  EXPECT_GT(frame.width(), 400.0);
  tap("eq_close");
  settle(400);
  EXPECT_FALSE(h_.shows("Эквалайзер"));
  EXPECT_TRUE(h_.shows("Под диалогом"));
  // Without a controller it still opens, on the defaults.
  installPlayerController(nullptr);
  showEqualizerDialog(*h_.home);
  settle();
  EXPECT_TRUE(h_.shows("100 Гц"));
  EXPECT_TRUE(h_.shows("8 кГц"));
}

TEST_F(EqualizerDialogTest, Goldens) {
  run(c_.setEqGains(sampleEqCurve(eqPresets()[4].gains, {100, 1000, 8000}, -12, 12)));
  open(false, {560, 760});
  EXPECT_TRUE(h_.shows("Рок"));
  EXPECT_TRUE(golden("eq_dialog_ru"));
  i18n::uiLanguage().set("en");
  h_.pump();
  EXPECT_TRUE(h_.shows("Rock"));
  EXPECT_TRUE(golden("eq_dialog_en"));
  i18n::uiLanguage().set("ru");
  open(true, {380, 700});
  EXPECT_TRUE(golden("eq_sheet_compact_ru"));
  i18n::uiLanguage().set("en");
  open(true, {380, 700});
  EXPECT_TRUE(h_.shows("Rock"));
  EXPECT_TRUE(golden("eq_sheet_compact_en"));
  i18n::uiLanguage().set("ru");
}

}  // namespace
}  // namespace zevo::ui::test
