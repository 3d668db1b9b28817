#pragma once
// Named byte channels between the host and the UI.
//
// Threads: every call and every callback happens on the GLib main thread.
// Delivery is asynchronous: send() never runs the peer's handler inline, so a
// handler may send, reply or tear its channel down without re-entering the
// sender.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zevo::kit {

// Called once with the peer's reply. An empty reply means nobody handled the
// message (no handler on the channel, or the handler dropped its reply).
using BinaryReply = std::function<void(std::vector<uint8_t> reply)>;

// Receives one message; must call `reply` at most once (later calls are
// ignored). Dropping `reply` without calling it answers with an empty reply.
using BinaryMessageHandler =
    std::function<void(std::vector<uint8_t> message, BinaryReply reply)>;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // `on_reply` may be empty when the sender does not care about the answer.
  virtual void send(const std::string& channel, std::vector<uint8_t> message,
                    BinaryReply on_reply) = 0;

  // Replaces the channel's handler; an empty handler removes it.
  virtual void set_message_handler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace zevo::kit
