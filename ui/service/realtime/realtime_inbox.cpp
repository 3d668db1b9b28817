/*
 * Turns raw frames into a batch of merged messages on the pushing thread and posts one delivery
 * per batch to the main loop. The pushers, the inbox and a queued delivery share one Shared block,
 * whose mutex guards the batch, its index and the posted flag.
 */
#include "ui/service/realtime/realtime_inbox.h"

#include <map>
#include <mutex>

#include "toolkit/async/main_context.h"
#include "toolkit/json/bounded_json.h"

namespace zevo::ui {
namespace {

using Json = nlohmann::json;

// An absent field and a null both give an empty text; the number 42 and the string "42" give the
// same one.
std::string fieldText(const Json& m, const char* key) {
  auto it = m.find(key);
  if (it == m.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Realtime messages are small and flat; deeper ones are not the service's.
constexpr int kMessageMaxDepth = 32;

}  // namespace

// A "notify" of kind "comment" without an origin gives "notify\x1f\x1fcomment". The "\x1e" in
// front of whole-text keys keeps them apart from these, which start with a known type.
std::string realtimeMergeKey(const Json& m, const std::string& text) {
  const std::string type = fieldText(m, "type");
  std::string about;
  if (type == "hello" || type == "pong" || type == "resync" || type == "sync_doc" ||
      type == "wave_state" || type == "friends_changed" || type == "friend_presence" ||
      type == "remote_playback" || type == "playback_handoff") {
    // State or a plain "look again": the newest copy says it all.
  } else if (type == "notify") {
    about = fieldText(m, "kind");
  } else if (type == "comments_changed") {
    about = fieldText(m, "profile_id");
  } else if (type == "playlist_likes_changed") {
    about = fieldText(m, "code");
  } else if (type == "profile_changed") {
    about = fieldText(m, "what");
    if (auto user = m.find("user"); user != m.end() && user->is_object())
      about += "\x1f" + fieldText(*user, "id");
  } else {
    return "\x1e" + text;
  }
  return type + "\x1f" + fieldText(m, "origin") + "\x1f" + about;
}

struct RealtimeInbox::Shared {
  std::mutex mutex;
  // Decoded and merged, waiting for the main loop; guarded by mutex.
  std::vector<Message> batch;
  // Maps generation and merge key to a position in batch, valid because batch only grows until
  // both are cleared together.
  std::map<std::pair<int, std::string>, std::size_t> batchIndex;  // guarded by mutex
  bool posted = false;  // a delivery is queued on the main loop; guarded by mutex
  Deliver deliver;      // main thread only
  bool alive = true;    // main thread only

  // Caller holds mutex.
  void postLocked(const std::shared_ptr<Shared>& self) {
    if (posted) return;
    posted = true;
    kit::post([self] {
      std::vector<Message> taken;
      {
        // The batch is taken under the lock but delivered outside it, so deliver may call
        // pushEvent() without locking the mutex twice.
        std::lock_guard guard(self->mutex);
        taken = std::move(self->batch);
        self->batch.clear();
        self->batchIndex.clear();
        self->posted = false;
      }
      if (self->alive && self->deliver) self->deliver(std::move(taken));
    });
  }
};

RealtimeInbox::RealtimeInbox(Deliver deliver) : shared_(std::make_shared<Shared>()) {
  shared_->deliver = std::move(deliver);
}

RealtimeInbox::~RealtimeInbox() {
  shared_->alive = false;
  shared_->deliver = nullptr;
}

std::function<void(std::string)> RealtimeInbox::pusher(int generation) const {
  return [shared = shared_, generation](std::string text) {
    auto parsed = kit::parse_bounded_json(text, kRealtimeMessageMaxBytes, kMessageMaxDepth);
    if (!parsed || !parsed->is_object()) return;
    std::string key = realtimeMergeKey(*parsed, text);
    std::lock_guard lock(shared->mutex);
    // The size before the append is the new message's position. With "hello" and "wave_state"
    // waiting, a second "wave_state" finds position 1 and replaces that body; the batch stays at
    // two.
    auto [it, fresh] =
        shared->batchIndex.try_emplace({generation, std::move(key)}, shared->batch.size());
    if (fresh)
      shared->batch.push_back({generation, std::move(*parsed), {}});
    else
      shared->batch[it->second].body = std::move(*parsed);
    shared->postLocked(shared);
  };
}

// Clearing the index makes a later repeat append after the event, not overwrite a copy ahead of
// it.
void RealtimeInbox::pushEvent(int generation, std::function<void()> event) {
  std::lock_guard lock(shared_->mutex);
  shared_->batch.push_back({generation, {}, std::move(event)});
  shared_->batchIndex.clear();
  shared_->postLocked(shared_);
}

}  // namespace zevo::ui
