#pragma once
// Test doubles of the ports start-up and the window controller use.
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/timer.h"
#include "ui/base/app_ports.h"
#include "ui/base/window_channel.h"

namespace zevo::ui::test {

class FakePlayer final : public PlayerPort {
 public:
  TrayState state;
  kit::ChangeNotifier changed;
  int snapshots = 0;
  // Stays behind snapshots while a write is waiting or after one failed, which lets a test tell
  // started from completed writes.
  int snapshotsFinished = 0;
  kit::Duration snapshotTakes{0};
  bool snapshotFails = false;
  std::vector<std::string> actions;
  std::vector<native::Track> played;
  // The value -1 means that no crossfade was ever set, as distinct from a set 0.
  int crossfade = -1;
  int restores = 0;

  TrayState trayState() const override { return state; }
  kit::Subscription onTrayStateChanged(std::function<void()> fn) override {
    return changed.listen(std::move(fn));
  }
  kit::Task<void> persistSnapshot() override {
    ++snapshots;
    // With the default of zero the timer is skipped, so the snapshot finishes without any clock
    // being advanced.
    if (snapshotTakes > kit::Duration{0}) co_await kit::delay(snapshotTakes);
    if (snapshotFails) throw std::runtime_error("disk full");
    ++snapshotsFinished;
  }
  kit::Task<void> handleMediaAction(std::string action) override {
    actions.push_back(std::move(action));
    co_return;
  }
  kit::Task<void> playSingle(native::Track track) override {
    played.push_back(std::move(track));
    co_return;
  }
  void setCrossfadeSeconds(int s) override { crossfade = s; }
  kit::Task<void> restorePlayback() override {
    ++restores;
    co_return;
  }
};

class FakeSession final : public SessionPort {
 public:
  bool token = false;
  // Independent of token: a test that wants a signed-in user sets both.
  long long userId = 0;
  int resumed = 0;
  std::vector<std::string> shareLookups;
  std::optional<Share> share;

  kit::Task<bool> restore() override { co_return token; }
  bool hasBearerToken() const override { return token; }
  long long currentUserId() const override { return userId; }
  std::optional<std::string> currentUsername() const override { return std::nullopt; }
  void onAppResumed() override { ++resumed; }
  kit::ChangeNotifier userChanged;
  kit::Subscription onCurrentUserChanged(std::function<void()> fn) override {
    return userChanged.listen(std::move(fn));
  }
  kit::Task<Share> getShare(std::string code) override {
    shareLookups.push_back(code);
    // The code is recorded before this check, so failed lookups show up in shareLookups too. An
    // empty share means that any code is unknown.
    if (!share) throw std::runtime_error("unknown share");
    co_return *share;
  }
};

class FakeNavigator final : public NavigatorPort {
 public:
  bool isReady = false;
  std::vector<std::string> playlists, profiles;
  // The open calls below do not look at isReady; they record whatever arrives, so a call made too
  // early is visible to the test.
  bool ready() const override { return isReady; }
  void openSharedPlaylist(const std::string& code) override { playlists.push_back(code); }
  void openProfileByHandle(const std::string& handle) override { profiles.push_back(handle); }
};

// Records calls; answers from a table (method → answer), none otherwise.
class FakeWindowChannel final : public WindowChannel {
 public:
  struct Call {
    std::string method;
    kit::EncodableValue arguments;
  };
  std::vector<Call> calls;
  std::map<std::string, kit::EncodableValue> answers;
  HostCallHandler handler;

  kit::Task<std::optional<kit::EncodableValue>> invoke(std::string method,
                                                       kit::EncodableValue args) override {
    // Recorded before the answer is looked up, so calls without an answer are listed as well, in
    // call order.
    calls.push_back({method, args});
    auto it = answers.find(method);
    if (it == answers.end()) co_return std::nullopt;
    co_return it->second;
  }
  // Kept in a public field so that a test can play the host and call it directly. A later handler
  // replaces the earlier one.
  void setHostCallHandler(HostCallHandler h) override { handler = std::move(h); }

  std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.method);
    return out;
  }
  int count(const std::string& method) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& c : calls) n += c.method == method;
    return n;
  }
};

// The root view's notices, recorded; installed as appPorts().notices for
// its lifetime.
class RecordingNotices final : public NoticePort {
 public:
  // Remembers the port in place before it. Nested recorders must therefore end in reverse order,
  // or a destroyed one would be put back.
  RecordingNotices() : previous_(appPorts().notices) { appPorts().notices = this; }
  ~RecordingNotices() override { appPorts().notices = previous_; }
  // The global port holds this object's address, and a copy's destructor would restore the
  // previous port too early.
  RecordingNotices(const RecordingNotices&) = delete;
  RecordingNotices& operator=(const RecordingNotices&) = delete;

  std::vector<std::string> shown;
  void showNotice(const std::string& text, int) override { shown.push_back(text); }

 private:
  NoticePort* previous_;
};

}  // namespace zevo::ui::test
