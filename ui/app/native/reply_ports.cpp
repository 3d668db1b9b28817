#include "ui/app/native/reply_ports.h"

#include <algorithm>
#include <chrono>

#include "toolkit/async/main_context.h"

namespace zevo::ui::native {

ReplyPorts& ReplyPorts::instance() {
  // Leaked: core threads may post while static destructors run.
  static ReplyPorts* ports = new ReplyPorts();
  return *ports;
}

std::pair<int64_t, std::shared_ptr<PendingReply>> ReplyPorts::open() {
  auto pending = std::make_shared<PendingReply>();
  std::lock_guard lock(mutex_);
  int64_t port = next_port_++;
  open_.emplace(port, pending);
  outstanding_.store(open_.size(), std::memory_order_relaxed);
  return {port, std::move(pending)};
}

void ReplyPorts::close(int64_t port) {
  std::lock_guard lock(mutex_);
  open_.erase(port);
  outstanding_.store(open_.size(), std::memory_order_relaxed);
}

size_t ReplyPorts::open_count() {
  std::lock_guard lock(mutex_);
  return open_.size();
}

bool ReplyPorts::post(int64_t port, ZevoMessage* message) {
  ReplyPorts& self = instance();
  bool schedule = false;
  try {
    std::lock_guard lock(self.mutex_);
    auto it = self.open_.find(port);
    if (it == self.open_.end()) return false;  // unknown or answered: the core frees it
    // Room first: once the message is wrapped the buffer is ours to free.
    self.ready_.reserve(self.ready_.size() + 1);
    self.ready_.emplace_back(std::move(it->second),
                             ReplyMessage(message->data, message->len, message->release));
    self.open_.erase(it);
    self.outstanding_.store(self.open_.size(), std::memory_order_relaxed);
    self.ready_count_.fetch_add(1, std::memory_order_release);
    schedule = !std::exchange(self.drain_posted_, true);
  } catch (...) {
    return false;  // out of memory before the buffer was taken
  }
  if (schedule) {
    try {
      kit::post([&self] { self.drain(); });
    } catch (...) {
      std::lock_guard lock(self.mutex_);
      self.drain_posted_ = false;  // the next reply schedules the drain again
    }
  }
  return true;
}

void ReplyPorts::drain() {
  // Replies of calls still out usually follow within microseconds of each
  // other: after a batch, wait briefly for the next one instead of going
  // back to poll() and paying a wake-up for it. Bounded per wait and per
  // drain, so other sources of the loop are never held up for long.
  const auto drain_end = std::chrono::steady_clock::now() + kMaxDrain;
  for (;;) {
    std::vector<std::pair<std::shared_ptr<PendingReply>, ReplyMessage>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(ready_);
      ready_count_.store(0, std::memory_order_relaxed);
      drain_posted_ = false;
    }
    for (auto& [pending, message] : batch) {
      pending->reply.emplace(std::move(message));
      if (auto waiter = std::exchange(pending->waiter, std::nullopt)) waiter->resume();
    }
    if (outstanding_.load(std::memory_order_relaxed) == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= drain_end) return;
    const auto wait_end = std::min(drain_end, now + kWaitForNextReply);
    while (ready_count_.load(std::memory_order_acquire) == 0) {
      if (std::chrono::steady_clock::now() >= wait_end) return;
#if defined(__x86_64__)
      __builtin_ia32_pause();
#endif
    }
    // Claim the batch before a posted drain does; a drain posted meanwhile
    // then finds nothing and returns.
  }
}

}  // namespace zevo::ui::native
