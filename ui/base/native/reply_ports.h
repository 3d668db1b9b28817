#pragma once
// One-shot reply ports. The core posts each reply from one of its threads;
// the port hands it to the GLib main context (one drain per batch of
// replies, through a source of its own that an eventfd wakes), where the
// awaiting coroutine resumes, decodes it and releases the buffer exactly
// once.

#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/bridge/bridge_abi.h"

typedef struct _GSource GSource;
typedef struct _GMainContext GMainContext;

namespace zevo::ui::native {

// A reply from this size on is decoded and released off the main loop, and
// the memory freed with it goes back to the system soon after.
inline constexpr size_t kLargeReplyBytes = size_t{1} << 20;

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
  // Gives the whole pages of the first `read` bytes back to the system, as
  // the release does for the whole buffer: a long reply read front to back
  // need not stay resident behind its reader. Those bytes read as zeros
  // afterwards.
  void dropRead(size_t read);

 private:
  void reset() {
    if (data_ && release_) release_(std::exchange(data_, nullptr), len_);
  }
  uint8_t* data_ = nullptr;
  int32_t len_ = 0;
  void (*release_)(uint8_t*, int32_t) = nullptr;
};

// The waiting side of one call. Main thread only.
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

  // The post function given to the core. Core threads; never throws and
  // takes no lock: a core thread preempted here holds up neither the main
  // thread nor another core thread.
  static bool post(int64_t port, ZevoMessage* message);

  // Ports opened and not yet answered (for tests). Main thread.
  size_t open_count() const { return outstanding_; }

 private:
  // One open port. `port` is 0 while the slot is free, the port while it
  // waits, kAnswered from the post until the main thread takes the reply.
  struct Slot {
    std::atomic<int64_t> port{0};
    std::shared_ptr<PendingReply> pending;  // main thread
    ReplyMessage message;                   // written by the post, read after the hand-over
    Slot* next_ready = nullptr;             // link of the ready stack
    uint32_t index = 0;                     // main thread
  };
  static constexpr int kIndexBits = 20;  // up to 2^20 calls out at once
  static constexpr size_t kChunkSlots = 1024;
  static constexpr size_t kMaxChunks = (size_t{1} << kIndexBits) / kChunkSlots;
  static constexpr int64_t kAnswered = -1;

  ReplyPorts();
  Slot* slot_of(int64_t port) const;
  void attach_source();
  friend struct ReplySourceFuncs;
  bool has_ready() const { return ready_.load(std::memory_order_acquire) != nullptr; }
  void drain();

  // Slots live in chunks that are never freed; a chunk pointer is set once.
  std::atomic<Slot*> chunks_[kMaxChunks] = {};
  // Main thread.
  std::vector<uint32_t> free_;
  uint32_t used_ = 0;  // slots handed out at least once
  int64_t serial_ = 0;
  size_t outstanding_ = 0;  // ports open and their replies not yet taken
  GSource* source_ = nullptr;
  GMainContext* source_context_ = nullptr;

  // Replies posted and not yet taken by the main thread, newest first.
  std::atomic<Slot*> ready_{nullptr};
  // While the main thread drains it takes every reply it finds without
  // being woken; otherwise the first reply of a batch wakes its loop.
  std::atomic<bool> draining_{false};
  int wake_fd_ = -1;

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
