#pragma once
// RealtimeInbox: the socket's frames are decoded on the socket's own thread
// and handed to the main loop in batches, each message that repeats one
// already waiting merged into it (its newest copy kept in the first one's
// place). A burst of thousands of frames then costs the main loop a handful
// of messages, never one decode and one dispatch per frame.
//
// The pusher runs on any one thread at a time; `deliver` and pushEvent run
// on the main thread. Deliveries still queued when the inbox dies are
// dropped.

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zevo::ui {

// A frame larger than this is not a message of the service's.
inline constexpr std::size_t kRealtimeMessageMaxBytes = 1u << 20;

// Two messages with the same key have the same effect but for their newest
// content: the type, the origin (an own echo is dropped, another's is not)
// and what the message is about (a notification's kind, a profile's id, a
// shared playlist's code, what of a profile changed). Messages that carry
// a change to apply (follows) and types not known here are keyed by their
// whole text, so only exact repeats merge.
std::string realtimeMergeKey(const nlohmann::json& message, const std::string& text);

class RealtimeInbox {
 public:
  struct Message {
    int generation;
    nlohmann::json body;
    // Set instead of a body: an event that stays in its place among the
    // messages (a socket's end comes after what it said before it).
    std::function<void()> event;
  };
  using Deliver = std::function<void(std::vector<Message>)>;

  explicit RealtimeInbox(Deliver deliver);
  ~RealtimeInbox();
  RealtimeInbox(const RealtimeInbox&) = delete;
  RealtimeInbox& operator=(const RealtimeInbox&) = delete;

  // What takes a socket's frames: decodes one and merges it into the batch.
  // It keeps what it needs alive, so it may outlive the inbox (it then
  // drops what it is given). `generation` is the socket's; a batch keeps
  // messages of different generations apart.
  std::function<void(std::string)> pusher(int generation) const;
  // `event` runs once every frame pushed before it was delivered; no
  // message after it merges into one before it. Main thread.
  void pushEvent(int generation, std::function<void()> event);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zevo::ui
