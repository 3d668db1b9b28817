#pragma once
// One-shot reply ports. The core posts each reply from one of its threads;
// the port hands it to the GLib main context (one drain per batch of
// replies), where the awaiting coroutine resumes, decodes it and releases
// the buffer exactly once.

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/bridge/bridge_abi.h"

namespace zevo::ui::native {

// A reply buffer the core handed over; released once, on destruction.
class ReplyMessage {
 public:
  ReplyMessage() = default;
  ReplyMessage(uint8_t* data, int32_t len, void (*release)(uint8_t*, int32_t))
      : data_(data), len_(len), release_(release) {}
  ReplyMessage(ReplyMessage&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), len_(o.len_), release_(o.release_) {}
  ReplyMessage& operator=(ReplyMessage&& o) noexcept {
    if (this != &o) {
      reset();
      data_ = std::exchange(o.data_, nullptr);
      len_ = o.len_;
      release_ = o.release_;
    }
    return *this;
  }
  ~ReplyMessage() { reset(); }

  const uint8_t* data() const { return data_; }
  size_t size() const { return data_ ? static_cast<size_t>(len_ < 0 ? 0 : len_) : 0; }

 private:
  void reset() {
    if (data_ && release_) release_(std::exchange(data_, nullptr), len_);
  }
  uint8_t* data_ = nullptr;
  int32_t len_ = 0;
  void (*release_)(uint8_t*, int32_t) = nullptr;
};

// The waiting side of one call. Main thread only, apart from the registry's
// hand-over, which happens under the registry lock.
struct PendingReply {
  std::optional<ReplyMessage> reply;
  std::optional<kit::detail::Waiter> waiter;
};

class ReplyPorts {
 public:
  static ReplyPorts& instance();

  // Opens a port for one reply. Main thread.
  std::pair<int64_t, std::shared_ptr<PendingReply>> open();
  // Forgets a port whose call was never dispatched. Main thread.
  void close(int64_t port);

  // The post function given to the core. Core threads; never throws.
  static bool post(int64_t port, ZevoMessage* message);

  // Ports opened and not yet answered (for tests).
  size_t open_count();

 private:
  void drain();

  std::mutex mutex_;
  // Guarded by mutex_.
  int64_t next_port_ = 1;
  std::unordered_map<int64_t, std::shared_ptr<PendingReply>> open_;
  std::vector<std::pair<std::shared_ptr<PendingReply>, ReplyMessage>> ready_;
  bool drain_posted_ = false;
  // Written under mutex_, read without it by the draining main thread.
  std::atomic<size_t> outstanding_{0};  // ports open and not yet answered
  std::atomic<size_t> ready_count_{0};  // replies waiting in ready_

  static constexpr auto kWaitForNextReply = std::chrono::microseconds(20);
  static constexpr auto kMaxDrain = std::chrono::microseconds(1000);
};

// co_await on a pending reply: resumes on the main context with the message.
class ReplyAwaiter {
 public:
  explicit ReplyAwaiter(std::shared_ptr<PendingReply> p) : pending_(std::move(p)) {}
  ReplyAwaiter(const ReplyAwaiter&) = delete;
  ReplyAwaiter& operator=(const ReplyAwaiter&) = delete;
  ~ReplyAwaiter() {
    // The frame dies while suspended (its chain was cancelled): forget it.
    if (pending_) pending_->waiter.reset();
  }

  bool await_ready() const { return pending_->reply.has_value(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    pending_->waiter = kit::detail::Waiter::of(h);
  }
  ReplyMessage await_resume() {
    pending_->waiter.reset();
    return std::move(*pending_->reply);
  }

 private:
  std::shared_ptr<PendingReply> pending_;
};

}  // namespace zevo::ui::native
