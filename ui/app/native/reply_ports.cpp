#include "ui/app/native/reply_ports.h"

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
  return {port, std::move(pending)};
}

void ReplyPorts::close(int64_t port) {
  std::lock_guard lock(mutex_);
  open_.erase(port);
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
  std::vector<std::pair<std::shared_ptr<PendingReply>, ReplyMessage>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(ready_);
    drain_posted_ = false;
  }
  for (auto& [pending, message] : batch) {
    pending->reply.emplace(std::move(message));
    if (auto waiter = std::exchange(pending->waiter, std::nullopt)) waiter->resume();
  }
}

}  // namespace zevo::ui::native
