/*
 * Connects a QuickSearch to scripted sources through lambdas, so that a test plays the user, the
 * network and the clock from one thread. Typing or advancing the clock makes the search call a
 * source; the call lands in that source's `pending` list, where the test completes it by index and
 * then settles before it reads state(). Automatic answers must be set before the step that calls
 * the source. The search refers to the other members, so they have to outlive it.
 */
#pragma once
// A quick search on scripted sources under a virtual clock: every source call
// is recorded and waits for the test to answer it (or answers at once when an
// automatic answer is set), and a fake player records what it was asked.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/async/tests/async_fixture.h"
#include "toolkit/ui/widgets/focus.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/shell/search/quick_search.h"

namespace zevo::ui::test {

// Calls of one source, oldest first; each waits for answer() or fail().
template <class T>
class Scripted {
 public:
  struct Call {
    std::string argument;
    kit::Completer<T> reply;
  };
  // Set: every call answers this at once.
  std::function<T(const std::string&)> automatic;

  kit::Task<T> call(std::string argument) {
    ++count;
    // Runs inside the coroutine, so an automatic answer that throws becomes a failed call, just
    // like fail(). Such calls are counted but leave nothing in `pending`.
    if (automatic) co_return automatic(argument);
    kit::Completer<T> reply;
    // The future is taken before the completer is copied into `pending`; the test answers through
    // that copy while this coroutine waits.
    kit::Future<T> answer = reply.future();
    pending.push_back({std::move(argument), reply});
    co_return co_await std::move(answer);
  }
  // Answered calls stay in the list, so indexes don't shift. An index with no call yet throws from
  // at().
  void answer(std::size_t i, T value) { pending.at(i).reply.complete(std::move(value)); }
  void fail(std::size_t i) { pending.at(i).reply.fail(std::runtime_error("offline")); }

  std::deque<Call> pending;
  int count = 0;
};

inline core::Track track(std::string source, std::string id, std::string title,
                         std::string artist = "", double duration = 0) {
  return core::Track{std::move(source), std::move(id), std::move(title), std::move(artist),
                     std::nullopt,      duration,      "file:///" + id};
}

class FakePlayer : public QuickSearchPlayer {
 public:
  std::optional<core::Track> current;
  bool isPlaying = false;
  std::vector<std::string> calls;
  std::vector<core::Track> queued;

  std::optional<core::Track> currentTrack() const override { return current; }
  bool playing() const override { return isPlaying; }
  kit::Task<void> play() override {
    calls.push_back("play");
    isPlaying = true;
    co_return;
  }
  kit::Task<void> pause() override {
    calls.push_back("pause");
    isPlaying = false;
    co_return;
  }
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int startIndex) override {
    calls.push_back("playQueue " + std::to_string(startIndex));
    queued = std::move(tracks);
    if (!queued.empty()) current = queued[0];
    isPlaying = true;
    // Comes after the track and the playing flag are set, so a listener that asks the player sees
    // the new values.
    notifier.notify_listeners();
    co_return;
  }
  kit::Subscription onChanged(std::function<void()> fn) override {
    return notifier.listen(std::move(fn));
  }
  kit::ChangeNotifier notifier;
};

class QuickSearchTest : public kit::test::VirtualTimeTest {
 protected:
  QuickSearchTest() {
    QuickSearchSources s;
    s.suggestions = [this](std::string q) { return suggest.call(std::move(q)); };
    s.searchProvider = [this](std::string provider, std::string q) {
      // Any provider other than "soundcloud" is counted as YouTube.
      return (provider == "soundcloud" ? soundcloud : youtube).call(std::move(q));
    };
    s.favoriteTracks = [this] { return favourites.call(""); };
    s.listenHistory = [this] { return history.call(""); };
    // Records the track's key, such as "sc:1", as the call's argument.
    s.toggleFavourite = [this](core::Track t) { return toggle.call(t.key()); };
    s.favouritesChanged = [this] { ++favouritesChangedCount; };
    search = std::make_unique<QuickSearch>(nav, std::move(s), [this] { return &player; });
    // Attaches the field's focus node without a view tree, so focus can be moved with no window.
    focus.attach(*search->searchFocus, nullptr);
  }
  ~QuickSearchTest() override { search.reset(); }

  void focusField() { focus.focus(search->searchFocus.get()); }
  // Replaces the whole text in one change; type("night") is one edit, not five.
  void type(const std::string& text) { search->searchText->setText(text); }
  void settle() { clock_.settle(); }
  void advance(int ms) { clock_.advance(std::chrono::milliseconds(ms)); }
  const QuickSearchState& state() const { return search->quickResults.value(); }
  std::vector<std::string> shownIds() const {
    std::vector<std::string> out;
    for (const auto& t : state().tracks) out.push_back(t.id);
    return out;
  }
  // Local caches answered at once with these lists.
  void localTracks(std::vector<core::Track> fav, std::vector<core::Track> hist = {}) {
    // The lambdas keep their own copies, so every later load gets the same lists until they are
    // replaced.
    favourites.automatic = [fav](const std::string&) { return fav; };
    history.automatic = [hist](const std::string&) { return hist; };
  }

  MemorySettings settings;
  DesktopNavState nav{settings};
  kit::FocusManager focus;
  Scripted<std::vector<std::string>> suggest;
  Scripted<std::vector<core::Track>> soundcloud, youtube, favourites, history;
  Scripted<bool> toggle;
  int favouritesChangedCount = 0;
  FakePlayer player;
  std::unique_ptr<QuickSearch> search;
};

}  // namespace zevo::ui::test
