#pragma once
// Commands to the audio worker and the one-slot reply each carries.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/components/shared/error.h"

namespace zevo::core::audio {

struct AudioCommand {
  enum class Kind {
    BeginLoad,
    Load,
    Play,
    Pause,
    Stop,
    Seek,
    SetVolume,
    SetSpeed,
    SetEq,
    ListDevices,
    SetDevice,
  };
  Kind kind = Kind::Play;
  int deck = 0;                       // 0 or 1
  uint64_t generation = 0;            // BeginLoad, Load, Stop
  std::string path;                   // Load
  double position = 0;                // Load: start; Seek: target (seconds)
  double duration = 0;                // Load: estimate, 0 for none
  bool owned_file = false;            // Load: a deck file the engine downloaded
  uint64_t audio_end = 0;             // Load: where the audio stops in the file, 0 for its end
  std::optional<std::string> device;  // SetDevice
};

// Success (or an acknowledgement), a duration, a device list, or an error.
using AudioReply = std::variant<std::monostate, double, std::vector<std::string>, BoxedError>;

// Room for exactly one reply. The worker fills it at most once; dropping the
// worker's end without a reply closes it.
class ReplySlot {
 public:
  void put(AudioReply r) {
    {
      std::lock_guard lock(mu_);
      if (value_ || closed_) return;
      value_.emplace(std::move(r));
    }
    cv_.notify_all();
  }
  void close() {
    {
      std::lock_guard lock(mu_);
      closed_ = true;
    }
    cv_.notify_all();
  }
  enum class Wait { Ready, Closed, TimedOut };
  // Waits at most `limit`; on Ready the reply is moved into `out`.
  Wait wait(std::chrono::milliseconds limit, AudioReply& out) {
    std::unique_lock lock(mu_);
    if (!cv_.wait_for(lock, limit, [&] { return value_.has_value() || closed_; }))
      return Wait::TimedOut;
    if (!value_) return Wait::Closed;
    out = std::move(*value_);
    value_.reset();
    return Wait::Ready;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<AudioReply> value_;  // guarded by mu_
  bool closed_ = false;              // guarded by mu_
};

}  // namespace zevo::core::audio
