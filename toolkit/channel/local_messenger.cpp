#include "toolkit/channel/local_messenger.h"

#include <glib.h>

#include <exception>
#include <map>

namespace zevo::kit {

struct LocalMessengerPair::Shared {
  // Handlers of each end by channel name; shared_ptr so a handler that
  // replaces or removes itself keeps running to its end.
  std::map<std::string, std::shared_ptr<BinaryMessageHandler>> handlers[2];
};

namespace {

using Shared = LocalMessengerPair::Shared;

// Runs `fn` in a later main-context iteration unless `alive` expired first.
void post(std::weak_ptr<Shared> alive, std::function<void()> fn) {
  struct Job {
    std::weak_ptr<Shared> alive;
    std::function<void()> fn;
  };
  auto* job = new Job{std::move(alive), std::move(fn)};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* j = static_cast<Job*>(data);
        if (!j->alive.expired()) {
          try {
            j->fn();
          } catch (const std::exception& e) {
            g_warning("channel callback failed: %s", e.what());
          } catch (...) {
            g_warning("channel callback failed");
          }
        }
        return G_SOURCE_REMOVE;
      },
      job, [](gpointer data) { delete static_cast<Job*>(data); });
}

// The reply handed to a handler: answers once, and answers empty when it is
// dropped unanswered so the sender is never left waiting.
struct PendingReply {
  std::weak_ptr<Shared> alive;
  BinaryReply on_reply;
  bool answered = false;

  void answer(std::vector<uint8_t> bytes) {
    if (answered) return;
    answered = true;
    if (!on_reply) return;
    post(alive, [cb = std::move(on_reply), bytes = std::move(bytes)]() mutable {
      cb(std::move(bytes));
    });
  }
  ~PendingReply() { answer({}); }
};

class Endpoint : public BinaryMessenger {
 public:
  Endpoint(std::shared_ptr<Shared> shared, int self) : shared_(shared), self_(self) {}

  void send(const std::string& channel, std::vector<uint8_t> message,
            BinaryReply on_reply) override {
    std::weak_ptr<Shared> weak = shared_;
    int peer = 1 - self_;
    auto pending = std::make_shared<PendingReply>();
    pending->alive = weak;
    pending->on_reply = std::move(on_reply);
    post(weak, [weak, peer, channel, message = std::move(message), pending]() mutable {
      auto shared = weak.lock();
      if (!shared) return;
      auto it = shared->handlers[peer].find(channel);
      if (it == shared->handlers[peer].end()) return;  // `pending` answers empty
      std::shared_ptr<BinaryMessageHandler> handler = it->second;
      (*handler)(std::move(message), [pending](std::vector<uint8_t> bytes) {
        pending->answer(std::move(bytes));
      });
    });
  }

  void set_message_handler(const std::string& channel, BinaryMessageHandler handler) override {
    auto shared = shared_.lock();
    if (!shared) return;
    if (handler) {
      shared->handlers[self_][channel] =
          std::make_shared<BinaryMessageHandler>(std::move(handler));
    } else {
      shared->handlers[self_].erase(channel);
    }
  }

 private:
  std::weak_ptr<Shared> shared_;
  int self_;
};

}  // namespace

LocalMessengerPair::LocalMessengerPair()
    : shared_(std::make_shared<Shared>()),
      host_(std::make_unique<Endpoint>(shared_, 0)),
      ui_(std::make_unique<Endpoint>(shared_, 1)) {}

LocalMessengerPair::~LocalMessengerPair() = default;

}  // namespace zevo::kit
