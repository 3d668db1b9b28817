// What each message from the service does. Most change messages carry the
// client id of their writer in "origin"; this client drops its own echoes.
#include <fmt/format.h>

#include <utility>

#include "ui/service/api_client.h"
#include "ui/service/realtime/realtime_client.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

std::string valueText(const Json& m, const char* key) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return "null";
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::optional<long long> integerOf(const Json& m, const char* key) {
  auto it = m.find(key);
  if (it == m.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_float()) return static_cast<long long>(it->get<double>());
  return std::nullopt;
}

void raise(kit::ValueNotifier<int>& n) {
  n.set(n.value() + 1);
}

}  // namespace

kit::Task<void> RealtimeClient::handleMessage(Json m) {
  try {
    std::string type, origin;
    if (auto it = m.find("type"); it != m.end()) {
      if (!it->is_string()) co_return;
      type = it->get<std::string>();
    }
    bool hasOrigin = false;
    if (auto it = m.find("origin"); it != m.end() && !it->is_null()) {
      if (!it->is_string()) co_return;
      origin = it->get<std::string>();
      hasOrigin = true;
    }
    const bool ownEcho = hasOrigin && origin == clientId_;
    auto bumpProfile = [this] { bumpProfileSoon(); };
    auto clearProfile = [this] {
      if (hooks.clearProfileCache) hooks.clearProfileCache();
    };

    // A comments event and its revision go together, one run per profile.
    auto commentsChanged = [this](const Json& event, bool bumpAfter) {
      comments_.trigger(valueText(event, "profile_id"),
                        [this, event, bumpAfter]() -> kit::Task<void> {
                          publish(commentsEvent, event);
                          raise(commentsRevision);
                          if (bumpAfter) bumpProfileSoon();
                          co_return;
                        });
    };

    if (type == "hello") {
      if (!forcedReconnect_) attempt_ = 0;
      if (catchUpPending_) {
        catchUpPending_ = false;
        catchUp(true);
        notificationsChangedSoon();
      }
    } else if (type == "pong") {
      attempt_ = 0;
      forcedReconnect_ = false;
    } else if (type == "sync_doc") {
      if (ownEcho) co_return;
      logLine(fmt::format("[ws] rx sync_doc {} rev={}", valueText(m, "key"), valueText(m, "rev")));
      syncSoon();
    } else if (type == "resync") {
      catchUp(true);
      notificationsChangedSoon();
    } else if (type == "wave_state") {
      if (ownEcho) co_return;
      applyWaveStateSoon(m);
    } else if (type == "notify") {
      pollNotificationsSoon();
      notificationsChangedSoon();
      std::string kind;
      if (auto it = m.find("kind"); it != m.end() && it->is_string()) kind = it->get<std::string>();
      if (kind == "comment" || kind == "comment_like") {
        clearProfile();
        commentsChanged(m, true);
      } else if (kind == "friend_request" || kind == "friend_accept") {
        clearProfile();
        bumpProfile();
      }
    } else if (type == "comments_changed") {
      if (ownEcho) co_return;
      clearProfile();
      const auto profileId = integerOf(m, "profile_id");
      commentsChanged(m, !profileId || (api_.token() && *profileId == api_.currentUserId()));
    } else if (type == "playlist_likes_changed") {
      if (ownEcho) co_return;
      playlistLikes_.trigger(valueText(m, "code"), [this, m]() -> kit::Task<void> {
        publish(playlistLikesEvent, m);
        co_return;
      });
    } else if (type == "profile_changed") {
      if (ownEcho) co_return;
      clearProfile();
      std::string what;
      if (auto it = m.find("what"); it != m.end() && it->is_string()) what = it->get<std::string>();
      auto user = m.find("user");
      if (what == "account" || what == "avatar" || what == "banner" ||
          (user != m.end() && user->is_object())) {
        // The pages look again once the account is read again.
        account_.trigger([this]() -> kit::Task<void> {
          try {
            (void)co_await api_.fetchMe();
          } catch (...) {
          }
          bumpProfileSoon();
        });
      } else {
        bumpProfile();
      }
    } else if (type == "follows_changed") {
      if (ownEcho) co_return;
      clearProfile();
      followsChangedSoon(std::move(m));
    } else if (type == "friends_changed" || type == "friend_presence") {
      if (ownEcho) co_return;
      clearProfile();
      bumpProfile();
    } else if (type == "remote_playback") {
      publish(remotePlayback, m);
    } else if (type == "playback_handoff") {
      publish(playbackHandoff, m);
    }
  } catch (...) {
    // A failure ends this message's handling; what was done stays done.
  }
}

// One reconciliation reads the whole list from the service, so a burst
// costs one or two; the messages themselves are kept for the case that the
// read fails and each one's change is applied instead. The newest word about
// an artist replaces an older one, and past the cap the oldest goes: the
// next sync pass puts the list in step anyway.
void RealtimeClient::followsChangedSoon(Json message) {
  std::string about = valueText(message, "source") + "\x1f" + valueText(message, "name");
  std::erase_if(followsChanges_, [&](const auto& earlier) { return earlier.first == about; });
  followsChanges_.emplace_back(std::move(about), std::move(message));
  if (followsChanges_.size() > kFollowsChangesKept) followsChanges_.erase(followsChanges_.begin());
  follows_.trigger([this]() -> kit::Task<void> {
    std::vector<Json> messages;
    messages.reserve(followsChanges_.size());
    for (auto& [about, message] : std::exchange(followsChanges_, {}))
      messages.push_back(std::move(message));
    if (hooks.applyFollowsChanged && !messages.empty()) {
      try {
        (void)co_await hooks.applyFollowsChanged(std::move(messages));
      } catch (...) {
      }
    }
    bumpProfileSoon();
  });
}

kit::Task<void> RealtimeClient::anyCommentsChanged() {
  publish(commentsEvent, Json{{"type", "comments_changed"}});
  raise(commentsRevision);
  bumpProfileSoon();
  co_return;
}

kit::Task<void> RealtimeClient::anyPlaylistLikesChanged() {
  publish(playlistLikesEvent, Json{{"type", "playlist_likes_changed"}});
  co_return;
}

}  // namespace zevo::ui
