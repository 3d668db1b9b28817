/*
 * Exercises the notifiers, the streams and the lifecycle through their public calls, recording
 * what the callbacks receive and comparing the record with an expected list. The checks follow
 * directly after the calls, so the tests rely on delivery happening inside set, notify_listeners
 * and add, not later on an event loop. Subscriptions held in locals decide how long a listener
 * counts. One lifecycle test works on a shared instance, which it resets before and after use.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/lifecycle.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/stream.h"

namespace zevo::kit {
namespace {

TEST(ValueNotifierTest, SuppressesEqualValuesAndStopsWithTheSubscription) {
  ValueNotifier<std::string> lang("ru");
  std::vector<std::string> seen;
  // The listener gets no argument and reads the value back, so set must store the new value before
  // it notifies.
  Subscription sub = lang.listen([&] { seen.push_back(lang.value()); });
  EXPECT_FALSE(lang.set("ru"));
  EXPECT_TRUE(lang.set("en"));
  sub.cancel();
  // A real change from "en" to "ru": only the cancelled subscription keeps it out of seen.
  lang.set("ru");
  EXPECT_EQ(seen, (std::vector<std::string>{"en"}));
}

TEST(ChangeNotifierTest, ListenersAddedOrRemovedDuringANotification) {
  ChangeNotifier n;
  std::vector<std::string> calls;
  Subscription late, second;
  Subscription first = n.listen([&] {
    calls.push_back("first");
    second.cancel();  // removed before its turn: not called
    // Added in the first round, late runs from the second on. The active() check keeps the second
    // round from adding it again.
    if (!late.active()) late = n.listen([&] { calls.push_back("late"); });
  });
  second = n.listen([&] { calls.push_back("second"); });
  n.notify_listeners();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  n.notify_listeners();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(ChangeNotifierTest, ListenerMayDestroyTheNotifierAndSubscriptionsOutliveIt) {
  auto n = std::make_unique<ChangeNotifier>();
  int calls = 0;
  Subscription a = n->listen([&] {
    ++calls;
    // Frees the notifier while its own notify_listeners is still on the stack and b has not had
    // its turn.
    n.reset();
  });
  Subscription b = n->listen([&] { ++calls; });
  n->notify_listeners();
  EXPECT_EQ(calls, 2);  // the registry lives until the round ends
  a.cancel();           // no notifier any more: harmless
}

TEST(MergedListenableTest, FiresForEverySource) {
  ValueNotifier<int> a(0), b(0);
  auto both = merge({&a, &b});
  int calls = 0;
  Subscription s = both.listen([&] { ++calls; });
  a.set(1);
  b.set(1);
  // b already holds 1, so this adds nothing: one call from a and one from b make 2.
  b.set(1);
  EXPECT_EQ(calls, 2);
  s.cancel();
  a.set(2);
  EXPECT_EQ(calls, 2);
}

TEST(StreamTest, BroadcastDeliversToCurrentListenersOnly) {
  auto c = StreamController<int>::broadcast();
  std::vector<int> a, b;
  c.add(0);  // nobody listens: dropped
  Subscription sa = c.stream().listen([&](int v) { a.push_back(v); });
  c.add(1);
  Subscription sb = c.stream().listen([&](int v) { b.push_back(v); });
  c.add(2);
  sa.cancel();
  c.add(3);
  EXPECT_EQ(a, (std::vector<int>{1, 2}));
  EXPECT_EQ(b, (std::vector<int>{2, 3}));
}

TEST(StreamTest, SingleListenerBuffersUntilListenedAndRefusesASecond) {
  StreamController<std::string> c;
  // Everything is queued before a listener exists, with the error and the close kept in their
  // places, so listen replays all four events before it returns.
  c.add("a");
  c.add_error(std::make_exception_ptr(std::runtime_error("bad")));
  c.add("b");
  c.close();
  std::vector<std::string> events;
  Subscription s = c.stream().listen([&](const std::string& v) { events.push_back(v); },
                                     [&](std::exception_ptr) { events.push_back("error"); },
                                     [&] { events.push_back("done"); });
  EXPECT_EQ(events, (std::vector<std::string>{"a", "error", "b", "done"}));
  // The first listener has already seen done, yet a second listen still throws: the stream serves
  // one listener in its lifetime.
  EXPECT_THROW((void)c.stream().listen([](const std::string&) {}), std::logic_error);
}

TEST(StreamTest, DistinctDropsRepeatsAndClosedBroadcastEndsNewListeners) {
  auto c = StreamController<bool>::broadcast();
  std::vector<bool> seen;
  Subscription s = c.stream().distinct().listen([&](bool v) { seen.push_back(v); });
  // Only neighbours are compared: the last false passes because it follows a true, although false
  // was seen before.
  for (bool v : {false, false, true, true, false}) c.add(v);
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
  c.close();
  bool done = false;
  Subscription late = c.stream().listen([](bool) {}, {}, [&] { done = true; });
  EXPECT_TRUE(done);
}

TEST(StreamTest, MapAndWhereCompose) {
  auto c = StreamController<int>::broadcast();
  std::vector<std::string> seen;
  // The streams made by where and map are temporaries that end with this statement, so the
  // subscription alone has to keep the chain working.
  Subscription s = c.stream()
                       .where([](int v) { return v % 2 == 0; })
                       .map([](int v) { return std::to_string(v); })
                       .listen([&](const std::string& v) { seen.push_back(v); });
  for (int v : {1, 2, 3, 4}) c.add(v);
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "4"}));
}

TEST(LifecycleTest, WalksThroughIntermediateStatesAndDetachesOnce) {
  auto& lc = Lifecycle::instance();
  lc.reset_for_test();
  std::vector<std::string> seen;
  Subscription s = lc.observe([&](AppLifecycleState st) { seen.emplace_back(to_string(st)); });
  // The jump to paused reports inactive, hidden, paused, and the way back hidden, inactive,
  // resumed.
  lc.set_state(AppLifecycleState::paused);
  lc.set_state(AppLifecycleState::resumed);
  // Detached is final: the second call and the set_state after it report nothing.
  lc.notify_detached();
  lc.notify_detached();
  lc.set_state(AppLifecycleState::inactive);
  EXPECT_EQ(seen, (std::vector<std::string>{"inactive", "hidden", "paused", "hidden", "inactive",
                                            "resumed", "detached"}));
  EXPECT_EQ(lc.state(), AppLifecycleState::detached);
  lc.reset_for_test();
}

TEST(LifecycleTest, WindowFactsMapToStates) {
  struct Case {
    WindowFacts facts;
    AppLifecycleState state;
  };
  // A locked session outranks the other facts, and minimized outranks visible and focused.
  const Case cases[] = {
      {{.visible = true, .focused = true}, AppLifecycleState::resumed},
      {{.visible = true, .focused = false}, AppLifecycleState::inactive},
      {{.visible = true, .focused = true, .minimized = true}, AppLifecycleState::hidden},
      {{.visible = false, .focused = false}, AppLifecycleState::hidden},
      {{.visible = true, .focused = true, .session_locked = true}, AppLifecycleState::paused},
  };
  for (const auto& c : cases) EXPECT_EQ(lifecycle_state_for(c.facts), c.state) << to_string(c.state);
}

}  // namespace
}  // namespace zevo::kit
