/*
 * Checks the shared screen rules with tables of inputs and expected results, then the header
 * scroll state with a simulated frame. The scroll tests hand FakeFrame's hooks to each clear:
 * inFrame says whether a frame is running, and endFrame runs what was posted for later. Change
 * notifications are counted through a listener whose subscription must stay alive during the test.
 */
#include "ui/common/helpers/shared_functions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/common/helpers/header_scroll_state.h"

using namespace zevo::ui;
using Ids = std::vector<std::string>;

TEST(ShowcaseOrder, FiltersUnknownKeepsTheFirstOfARepeatAppendsMissing) {
  struct Case {
    Ids stored, expected;
  } cases[] = {
      {{"week", "unknown", "top", "week"}, {"week", "top", "listened", "dayparts", "library"}},
      {{"top", "top", "top"}, {"top", "listened", "dayparts", "week", "library"}},
      {{}, {"listened", "top", "dayparts", "week", "library"}},
      {{"bogus"}, {"listened", "top", "dayparts", "week", "library"}},
      {{"library", "dayparts", "week", "top", "listened"},
       {"library", "dayparts", "week", "top", "listened"}},
  };
  for (const Case& c : cases) EXPECT_EQ(showcaseBlockOrder(c.stored), c.expected);
}

// The rows cover both ends of the clamp (3.0 counts as 1.8, 0.2 as 0.5), a negative result, which
// is kept, and a NaN tempo, which counts as 1.
TEST(LyricsTime, LeadOffsetAndClampedTempo) {
  struct Case {
    double position, lead, offset, tempo, expected;
  } cases[] = {
      {10, 0.2, 0.5, 1.0, 9.7}, {10, 0, 0, 3.0, 18.0}, {10, 0, 0, 0.2, 5.0},
      {10, 0, 0, 1.25, 12.5},   {0, 0, 1, 1.0, -1.0},  {10, 0, 0, std::nan(""), 10.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(lyricsEffectiveTime(c.position, c.lead, c.offset, c.tempo), c.expected, 1e-9);
}

TEST(RemoteTrackKey, NoneForLocalAndAbsent) {
  zevo::core::Track t{"soundcloud", "123", "T", "A", std::nullopt, 1, "u"};
  EXPECT_EQ(remoteTrackKey(&t), "soundcloud:123");
  EXPECT_EQ(remoteTrackKey(std::optional(t)), "soundcloud:123");
  t.source = "local";
  EXPECT_EQ(remoteTrackKey(&t), std::nullopt);
  EXPECT_EQ(remoteTrackKey(nullptr), std::nullopt);
  EXPECT_EQ(remoteTrackKey(std::optional<zevo::core::Track>{}), std::nullopt);
}

TEST(HeaderGlowClip, BelowTheFirst58Pixels) {
  HeaderGlowClip clip;
  zevo::kit::Rect r = clip.getClip({300, 200});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 58);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_TRUE(clip.getClip({300, 40}).isEmpty());
  // At a height of exactly 58 nothing is left below the cut, so the boundary itself is empty.
  EXPECT_TRUE(clip.getClip({300, 58}).isEmpty());
  EXPECT_FALSE(clip.shouldReclip(HeaderGlowClip{10}));
}

namespace {
// Stands in for the frame clock. The hooks capture this, so the object must outlive every use of
// them.
struct FakeFrame {
  bool inFrame = false;
  std::vector<std::function<void()>> post;
  FramePhaseHooks hooks() {
    return {[this] { return inFrame; }, [this](std::function<void()> f) { post.push_back(f); }};
  }
  void endFrame() {
    inFrame = false;
    // The queue is moved out before it runs, so a callback that posts again adds to the next frame
    // and doesn't disturb this loop.
    auto run = std::move(post);
    for (auto& f : run) f();
  }
};
}  // namespace

TEST(HeaderScrollState, PublishToleranceAndImmediateClear) {
  HeaderScrollState s;
  FakeFrame frame;
  int notified = 0;
  auto sub = s.rect().listen([&] { ++notified; });
  s.publishHeaderRect({10, 100, 0, 800, 1, false});
  EXPECT_EQ(notified, 1);
  s.publishHeaderRect({10.5, 100.7, 0.2, 800.1, 0.99, false});  // within tolerance
  EXPECT_EQ(notified, 1);
  // A publish within tolerance notifies nobody but still advances the generation.
  EXPECT_EQ(s.generation(), 2u);
  s.publishHeaderRect({10, 100, 0, 800, 1, true});
  EXPECT_EQ(notified, 2);
  s.clearHeaderScrollState(frame.hooks());
  EXPECT_FALSE(s.rect().value());
  EXPECT_EQ(notified, 3);
  std::uint64_t g = s.generation();
  s.clearHeaderScrollState(frame.hooks());  // already empty: nothing at all
  EXPECT_EQ(s.generation(), g);
  EXPECT_EQ(notified, 3);
}

TEST(HeaderScrollState, ClearDuringFrameWaitsAndYieldsToNewerPublish) {
  HeaderScrollState s;
  FakeFrame frame;
  s.publishHeaderRect({10, 100, 0, 800, 1, false});
  frame.inFrame = true;
  s.clearHeaderScrollState(frame.hooks());
  EXPECT_TRUE(s.rect().value());  // not mid-frame
  frame.endFrame();
  EXPECT_FALSE(s.rect().value());

  s.publishHeaderRect({10, 100, 0, 800, 1, false});
  frame.inFrame = true;
  s.clearHeaderScrollState(frame.hooks());
  // The clear posted just before must notice this publish and leave it alone, or the new rectangle
  // would be lost at the end of the frame.
  s.publishHeaderRect({20, 100, 0, 800, 1, false});  // same frame, newer
  frame.endFrame();
  ASSERT_TRUE(s.rect().value());
  EXPECT_EQ(s.rect().value()->top, 20);
}
