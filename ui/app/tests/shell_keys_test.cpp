// The shell's keyboard: the Escape rules of its own focus and of the
// window-wide handler, and the shortcuts with their conditions.
#include "ui/shell/frame/shell_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/pointer_event.h"
#include "ui/base/app_revisions.h"
#include "ui/base/settings_store.h"

namespace zevo::ui {
namespace {

using Micros = ShellPlayback::Micros;
using std::chrono::seconds;
namespace keys = kit::keys;

// Key events are run against two fakes, one for the shell and one for the player, to pin what the
// key handlers return and what they do. The test sets the fakes' plain fields to describe a
// situation, the handler reads them through the overridden getters, and the calls it makes land in
// logs. Shell actions are logged at once, while playback calls return tasks, so tests settle the
// virtual clock before they read the playback log. Table rows start from a reset shell, so a tab
// opened or a flag cleared by one row can't reach the next. The seek arithmetic is checked
// directly, without either fake.
class FakePlayback : public ShellPlayback {
 public:
  bool playing() const override { return isPlaying; }
  kit::Task<void> play() override { return record("play"); }
  kit::Task<void> pause() override { return record("pause"); }
  double volume() const override { return vol; }
  // Not a coroutine itself: the requested value is stored as soon as the method is called, even
  // when the task from record then fails.
  kit::Task<void> setVolume(double v) override {
    volumes.push_back(v);
    return record("volume");
  }
  kit::Task<void> toggleMute() override { return record("mute"); }
  Micros position() const override { return pos; }
  std::optional<Micros> duration() const override { return dur; }
  std::optional<core::Track> currentTrack() const override { return track; }
  kit::Task<void> seek(Micros p) override {
    seeks.push_back(p);
    return record("seek");
  }
  kit::Task<void> playQueue(std::vector<core::Track>, int) override { return record("queue"); }
  std::string title() const override { return ""; }
  std::string artist() const override { return ""; }
  std::optional<std::string> artworkUrl() const override { return std::nullopt; }
  // The callback is dropped and an empty subscription returned, so a change to these fields
  // notifies nobody; code under test has to read the getters.
  kit::Subscription onChanged(std::function<void()>) override { return {}; }

  // A coroutine, so the throw ends up in the returned task instead of reaching the caller of play
  // or seek directly. The call is logged before the throw, so failed calls are listed too. The
  // string is taken by value because the coroutine frame must own it if the body runs after the
  // caller's temporary is gone.
  kit::Task<void> record(std::string call) {
    calls.push_back(call);
    if (failing) throw std::runtime_error("engine gone");
    co_return;
  }

  bool isPlaying = false, failing = false;
  // Mid-range, so a step up and a step down both have room unless a test moves it. setVolume
  // leaves it alone, just as seek leaves pos alone, so repeated keys start from the same value
  // until the test changes it.
  double vol = 0.5;
  Micros pos{0};
  std::optional<Micros> dur;
  std::optional<core::Track> track;
  std::vector<std::string> calls;
  std::vector<double> volumes;
  std::vector<Micros> seeks;
};

// The setters that matter for a follow-up decision change state as well as logging:
// resetQuickResults closes the results and focusShell drops the field's focus. popRoute and
// clearSearch just log, so routeAbove and hasText keep the values the test gave them.
class FakeShell : public ShellKeyTarget {
 public:
  FakeShell() { reset(); }
  // Builds a new navigation state, which puts the tab and the expanded player back to their
  // starting values. The settings object is kept, so anything written to it outlives a reset.
  void reset() {
    navPtr = std::make_unique<DesktopNavState>(settings);
    isMounted = true;
    routeAbove = inText = resultsOpen = hasText = fieldFocused = false;
    player = nullptr;
    activity = 0;
    actions.clear();
  }
  bool mounted() const override { return isMounted; }
  bool canPopRoute() const override { return routeAbove; }
  void popRoute() override { did("pop"); }
  // Derived from the same flag as canPopRoute, so the two answers can't contradict each other.
  bool shellRouteCurrent() const override { return !routeAbove; }
  bool textFocused() const override { return inText; }
  bool quickResultsOpen() const override { return resultsOpen; }
  void resetQuickResults() override {
    resultsOpen = false;
    did("reset");
  }
  bool searchHasText() const override { return hasText; }
  void clearSearch() override { did("clear"); }
  bool searchFocused() const override { return fieldFocused; }
  void focusShell() override {
    fieldFocused = false;
    did("focusShell");
  }
  void openSearchField() override { did("openSearch"); }
  DesktopNavState& nav() override { return *navPtr; }
  void markActivity() override { ++activity; }
  ShellPlayback* playback() override { return player; }

  // One log for all shell actions, which makes their order testable and not just their presence.
  void did(std::string what) { actions.push_back(std::move(what)); }

  MemorySettings settings;
  // Built over settings, so it must stay declared after it: members are constructed in this order
  // and destroyed in reverse.
  std::unique_ptr<DesktopNavState> navPtr;
  bool isMounted = true, routeAbove = false, inText = false, resultsOpen = false, hasText = false,
       fieldFocused = false;
  ShellPlayback* player = nullptr;
  int activity = 0;
  std::vector<std::string> actions;
};

// The defaults give a plain first press, so key(' ') is Space going down with no modifiers.
kit::KeyEvent key(std::uint32_t k, kit::KeyPhase phase = kit::KeyPhase::down, std::uint32_t mods = 0) {
  kit::KeyEvent e;
  e.key = k;
  e.phase = phase;
  e.modifiers = mods;
  return e;
}

class ShellKeysTest : public ::testing::Test {
 protected:
  ShellKeysTest() : override_(clock_) {}
  void openArtist() { shell.nav().openArtist("Artist"); }
  // Comma-joined in call order, so "reset,focusShell" fails if the two actions are swapped; no
  // actions gives an empty string.
  std::string joined() const {
    std::string out;
    for (const auto& a : shell.actions) out += (out.empty() ? "" : ",") + a;
    return out;
  }
  // Must precede override_, whose constructor takes it. Both come before the fakes, so the
  // override is still in place while those are destroyed.
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  FakeShell shell;
  FakePlayback player;
};

TEST_F(ShellKeysTest, EscapeTable) {
  struct Case {
    const char* name;
    bool routeAbove, resultsOpen, hasText, fieldFocused, detailTab, playerExpanded;
    kit::KeyPhase phase;
    bool handled;
    const char* actions;
    bool wentBack;
  };
  using P = kit::KeyPhase;
  // Rows set several conditions at once to pin the order of precedence: a route above, then quick
  // results, then going back, then clearing the text, then moving focus. The quick results row,
  // for example, also has text, focus and a detail tab, yet expects just "reset".
  const Case cases[] = {
      {"a route above only closes it", true, true, true, true, false, false, P::down, true, "pop", false},
      {"quick results open only close", false, true, true, true, true, false, P::down, true, "reset", false},
      {"text not empty clears the search", false, false, true, true, false, false, P::down, true, "clear", false},
      {"empty text, focused field: focus to the shell", false, false, false, true, false, false, P::down, true,
       "focusShell", false},
      {"empty text, nothing focused: ignored", false, false, false, false, false, false, P::down, false, "", false},
      {"detail tab goes back even with text", false, false, true, false, true, false, P::down, true, "", true},
      {"expanded player goes back", false, false, false, false, false, true, P::down, true, "", true},
      {"repeats are ignored", false, true, true, true, true, false, P::repeat, false, "", false},
      {"releases are ignored", false, true, true, true, true, false, P::up, false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell.reset();
    shell.routeAbove = c.routeAbove;
    shell.resultsOpen = c.resultsOpen;
    shell.hasText = c.hasText;
    shell.fieldFocused = c.fieldFocused;
    if (c.detailTab) openArtist();
    if (c.playerExpanded) shell.nav().playerExpanded = true;
    // Taken after the setup, so opening the artist tab isn't itself counted as a change.
    const DesktopNavTab before = shell.nav().tab;
    EXPECT_EQ(shellHandleKey(shell, key(keys::kEscape, c.phase)), c.handled);
    EXPECT_EQ(joined(), c.actions);
    // Going back shows up in two ways: a detail tab is left, or the expanded player collapses
    // while the tab stays the same. The second half is guarded by the case's flag because
    // playerExpanded is also false in rows that never set it.
    EXPECT_EQ(shell.nav().tab != before || (c.playerExpanded && !shell.nav().playerExpanded), c.wentBack);
  }
}

TEST_F(ShellKeysTest, GlobalEscapeTable) {
  struct Case {
    const char* name;
    bool mounted, routeAbove, resultsOpen, fieldFocused, detailTab;
    bool handled;
    const char* actions;
  };
  // Unlike the shell's own handler, this one leaves a poppable route alone and returns false. It
  // may also do two things for one press: with results open and the field focused, it closes the
  // first and unfocuses the second.
  const Case cases[] = {
      {"unmounted", false, false, true, true, false, false, ""},
      {"a route can close: left to it", true, true, true, true, false, false, ""},
      {"results open: closed and the field loses focus", true, false, true, true, false, true, "reset,focusShell"},
      {"results open, field not focused", true, false, true, false, false, true, "reset"},
      {"field focused: focus back to the shell", true, false, false, true, false, true, "focusShell"},
      {"detail tab: back", true, false, false, false, true, true, ""},
      {"main tab, nothing to do", true, false, false, false, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell.reset();
    shell.isMounted = c.mounted;
    shell.routeAbove = c.routeAbove;
    shell.resultsOpen = c.resultsOpen;
    shell.fieldFocused = c.fieldFocused;
    if (c.detailTab) openArtist();
    EXPECT_EQ(shellHandleGlobalEscape(shell, key(keys::kEscape)), c.handled);
    EXPECT_EQ(joined(), c.actions);
    if (c.detailTab && c.handled) {
      // The fresh navigation state was on its main tab before openArtist, so one step back lands
      // on home.
      EXPECT_EQ(shell.nav().tab, DesktopNavTab::home);
    }
  }
  shell.reset();
  // With the field focused a first Escape press would be handled, so the two refusals below come
  // from the phase and the key.
  shell.fieldFocused = true;
  EXPECT_FALSE(shellHandleGlobalEscape(shell, key(keys::kEscape, kit::KeyPhase::repeat)));
  EXPECT_FALSE(shellHandleGlobalEscape(shell, key('a')));
}

TEST_F(ShellKeysTest, ShortcutTable) {
  using P = kit::KeyPhase;
  constexpr auto ctrl = kit::kModControl, meta = kit::kModMeta, alt = kit::kModAlt, shift = kit::kModShift;
  struct Case {
    const char* name;
    std::uint32_t key;
    P phase;
    std::uint32_t mods;
    bool textFocused, hasPlayer;
    bool handled;
    const char* actions;  // shell actions
    const char* calls;    // playback calls
  };
  const Case cases[] = {
      {"Ctrl+K focuses the search", 'k', P::down, ctrl, false, true, true, "openSearch", ""},
      {"Meta+K too, even in a text field", 'k', P::down, meta, true, true, true, "openSearch", ""},
      {"Ctrl+Alt+K does nothing", 'k', P::down, ctrl | alt, false, true, false, "", ""},
      {"Ctrl+K repeat does nothing", 'k', P::repeat, ctrl, false, true, false, "", ""},
      {"slash as Ctrl+K", '/', P::down, 0, false, true, true, "openSearch", ""},
      {"Shift+slash does nothing", '/', P::down, shift, false, true, false, "", ""},
      {"slash in a text field is typed", '/', P::down, 0, true, true, false, "", ""},
      {"Space plays", ' ', P::down, 0, false, true, true, "", "play"},
      {"Space repeat does nothing", ' ', P::repeat, 0, false, true, false, "", ""},
      {"Space in a text field is typed", ' ', P::down, 0, true, true, false, "", ""},
      {"Ctrl+Space does nothing", ' ', P::down, ctrl, false, true, false, "", ""},
      {"Space before the player exists", ' ', P::down, 0, false, false, false, "", ""},
      {"M mutes", 'm', P::down, 0, false, true, true, "", "mute"},
      {"Up raises the volume, also on repeat", keys::kUp, P::repeat, 0, false, true, true, "", "volume"},
      {"Down lowers it", keys::kDown, P::down, 0, false, true, true, "", "volume"},
      {"Alt+Down does nothing", keys::kDown, P::down, alt, false, true, false, "", ""},
      {"Right seeks", keys::kRight, P::repeat, 0, false, true, true, "", "seek"},
      {"another key is ignored", 'q', P::down, 0, false, true, false, "", ""},
      {"key up is ignored", ' ', P::up, 0, false, true, false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    shell.reset();
    // Assigned in place, so the logs are emptied while the address given to the shell stays the
    // same.
    player = FakePlayback();
    shell.inText = c.textFocused;
    shell.player = c.hasPlayer ? &player : nullptr;
    EXPECT_EQ(shellHandleKey(shell, key(c.key, c.phase, c.mods)), c.handled);
    // Lets the started playback tasks finish before their log is compared.
    clock_.settle();
    EXPECT_EQ(joined(), c.actions);
    std::string calls;
    for (const auto& p : player.calls) calls += (calls.empty() ? "" : ",") + p;
    EXPECT_EQ(calls, c.calls);
    // Presses and repeats count as activity even when the shortcut is refused, as with 'q' or
    // Space in a text field; a release doesn't.
    EXPECT_EQ(shell.activity, c.phase == P::up ? 0 : 1);
  }
}

TEST_F(ShellKeysTest, CtrlBTogglesTheSidebarAndSpacePausesWhilePlaying) {
  EXPECT_TRUE(shellHandleKey(shell, key('b', kit::KeyPhase::down, kit::kModControl)));
  clock_.settle();
  EXPECT_TRUE(shell.nav().navHidden);
  shell.inText = true;  // also while typing
  EXPECT_TRUE(shellHandleKey(shell, key('b', kit::KeyPhase::down, kit::kModMeta)));
  clock_.settle();
  EXPECT_FALSE(shell.nav().navHidden);

  // Space belongs to the text field while one has focus, so this must be cleared before the pause
  // check.
  shell.inText = false;
  shell.player = &player;
  player.isPlaying = true;
  EXPECT_TRUE(shellHandleKey(shell, key(' ')));
  clock_.settle();
  EXPECT_EQ(player.calls, std::vector<std::string>{"pause"});
}

// The fake's volume and position are changed between presses without settling, so the handler has
// to read them during the call; reading them later would give other targets.
TEST_F(ShellKeysTest, VolumeAndSeekStepsStayInRangeAndFailuresStillCount) {
  shell.player = &player;
  player.vol = 0.98;
  EXPECT_TRUE(shellHandleKey(shell, key(keys::kUp)));
  player.vol = 0.03;
  EXPECT_TRUE(shellHandleKey(shell, key(keys::kDown)));
  player.failing = true;
  EXPECT_TRUE(shellHandleKey(shell, key(keys::kDown)));
  clock_.settle();  // the failure is swallowed
  // The failing press is included, since its value is stored before the task throws.
  ASSERT_EQ(player.volumes.size(), 3u);
  EXPECT_DOUBLE_EQ(player.volumes[0], 1.0);
  EXPECT_DOUBLE_EQ(player.volumes[1], 0.0);

  // Holding Right stops at the duration; holding Left stops at 0 and raises
  // the rewind signal on each step.
  player.failing = false;
  player.dur = seconds(12);
  player.pos = seconds(10);
  EXPECT_TRUE(shellHandleKey(shell, key(keys::kRight, kit::KeyPhase::repeat)));
  player.pos = seconds(3);
  // The signal is global and may already have been raised by another test, so the check is on the
  // difference.
  const int rewinds = rewindSignal().value();
  EXPECT_TRUE(shellHandleKey(shell, key(keys::kLeft, kit::KeyPhase::repeat)));
  EXPECT_TRUE(shellHandleKey(shell, key(keys::kLeft, kit::KeyPhase::repeat)));
  clock_.settle();
  EXPECT_EQ(rewindSignal().value(), rewinds + 2);
  // From 10 s a 5 s step would reach 15 s and is cut to the 12 s duration. From 3 s it would reach
  // -2 s and becomes 0, twice, because the fake's position doesn't move.
  EXPECT_EQ(player.seeks, (std::vector<Micros>{seconds(12), Micros(0), Micros(0)}));
}

TEST(ShellSeekTarget, Table) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    Micros pos;
    std::optional<Micros> playerDur;
    // Used when the player reports no duration; zero or less means unknown, and then nothing caps
    // a forward seek.
    double trackSec;
    bool forward;
    Micros want;
  };
  // The step is 5 s either way. In the track duration row 60 s + 5 s passes the end, so the result
  // is the cap: 61.2345 s is 61234.5 ms, taken as 61235 ms.
  const Case cases[] = {
      {"forward", seconds(10), seconds(100), 0, true, seconds(15)},
      {"back", seconds(10), seconds(100), 0, false, seconds(5)},
      {"back below 0", seconds(3), seconds(100), 0, false, Micros(0)},
      {"forward past the player's duration", seconds(98), seconds(100), 0, true, seconds(100)},
      {"no player duration: the track's, in whole ms", seconds(60), std::nullopt, 61.2345, true,
       milliseconds(61235)},
      {"no duration at all", seconds(60), std::nullopt, 0, true, seconds(65)},
      {"a negative track duration counts as none", seconds(1), std::nullopt, -4, true, seconds(6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(seekTarget(c.pos, c.playerDur, c.trackSec, c.forward), c.want);
  }
}

}  // namespace
}  // namespace zevo::ui
