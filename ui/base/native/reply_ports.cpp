#include "ui/base/native/reply_ports.h"

#include <glib.h>
#include <malloc.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include "toolkit/async/main_context.h"

namespace zevo::ui::native {

namespace {

// Decoding a large reply, and the lists it replaces, frees tens of
// megabytes scattered over the UI's and the core's malloc arenas, which
// glibc keeps resident (with a long playlist about a third of the
// program's memory). A second after the last such reply they go back to
// the system, on a thread of their own so no frame waits for the walk.

gboolean trimFreedMemory(GSource* source, GSourceFunc, gpointer) {
  g_source_set_ready_time(source, -1);
  std::thread([] { malloc_trim(0); }).detach();
  return G_SOURCE_CONTINUE;
}
GSourceFuncs trimFuncs = {nullptr, nullptr, &trimFreedMemory, nullptr, nullptr, nullptr};

// Main thread only: each call moves the trim a second later.
void releaseFreedMemorySoon() {
  static GSource* source = nullptr;
  GMainContext* context = kit::main_context();
  if (source && g_source_get_context(source) != context) {
    g_source_destroy(source);
    g_source_unref(source);
    source = nullptr;
  }
  if (!source) {
    source = g_source_new(&trimFuncs, sizeof(GSource));
    g_source_attach(source, context);
  }
  g_source_set_ready_time(source, g_get_monotonic_time() + G_USEC_PER_SEC);
}

}  // namespace

void ReplyMessage::dropRead(size_t read) {
  if (!data_) return;
  read = std::min(read, size());
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto at = reinterpret_cast<uintptr_t>(data_);
  // Whole pages inside the buffer only: the allocator's own words lie
  // before its start.
  const uintptr_t begin = (at + page - 1) & ~(page - 1);
  const uintptr_t end = (at + read) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// The main loop's side: ready while replies wait, dispatched by a drain.
struct ReplySourceFuncs {
  struct Source {
    GSource base;
    ReplyPorts* ports;
    gpointer fd_tag;
  };
  static gboolean prepare(GSource* s, gint* timeout) {
    *timeout = -1;
    return reinterpret_cast<Source*>(s)->ports->has_ready();
  }
  static gboolean check(GSource* s) {
    auto* src = reinterpret_cast<Source*>(s);
    // A wake-up whose replies an earlier drain took still has to be read.
    return src->ports->has_ready() || (g_source_query_unix_fd(s, src->fd_tag) & G_IO_IN);
  }
  static gboolean dispatch(GSource* s, GSourceFunc, gpointer) {
    auto* src = reinterpret_cast<Source*>(s);
    if (g_source_query_unix_fd(s, src->fd_tag) & G_IO_IN) {
      uint64_t count = 0;
      (void)!::read(src->ports->wake_fd_, &count, sizeof count);
    }
    src->ports->drain();
    return G_SOURCE_CONTINUE;
  }
  static GSourceFuncs funcs;
};
GSourceFuncs ReplySourceFuncs::funcs = {&ReplySourceFuncs::prepare,
                                        &ReplySourceFuncs::check,
                                        &ReplySourceFuncs::dispatch,
                                        nullptr,
                                        nullptr,
                                        nullptr};

ReplyPorts& ReplyPorts::instance() {
  // Leaked: core threads may post while static destructors run.
  static ReplyPorts* ports = new ReplyPorts();
  return *ports;
}

ReplyPorts::ReplyPorts() : wake_fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (wake_fd_ < 0) throw std::runtime_error("reply ports: no eventfd for the main loop");
}

void ReplyPorts::attach_source() {
  // Follows the context UI work runs on (tests and benches may change it).
  GMainContext* context = kit::main_context();
  if (source_ && source_context_ == context) return;
  if (source_) {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  source_ = g_source_new(&ReplySourceFuncs::funcs, sizeof(ReplySourceFuncs::Source));
  auto* src = reinterpret_cast<ReplySourceFuncs::Source*>(source_);
  src->ports = this;
  src->fd_tag = g_source_add_unix_fd(source_, wake_fd_, G_IO_IN);
  g_source_set_priority(source_, G_PRIORITY_DEFAULT);
  g_source_set_name(source_, "zevo reply ports");
  // A reply may be awaited by a loop run from inside a resumed task.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, context);
  source_context_ = context;
}

std::pair<int64_t, std::shared_ptr<PendingReply>> ReplyPorts::open() {
  attach_source();
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
  } else {
    if (used_ == kMaxChunks * kChunkSlots)
      throw std::runtime_error("reply ports: over a million calls are waiting for the core");
    index = used_;
    auto& chunk = chunks_[index / kChunkSlots];
    if (!chunk.load(std::memory_order_relaxed))
      chunk.store(new Slot[kChunkSlots], std::memory_order_release);
  }
  auto pending = std::make_shared<PendingReply>();
  // Throwing steps are behind us: the slot is taken.
  if (!free_.empty())
    free_.pop_back();
  else
    ++used_;
  const int64_t port = (++serial_ << kIndexBits) | index;
  Slot& slot = *slot_of(port);
  slot.index = index;
  slot.pending = pending;
  slot.port.store(port, std::memory_order_release);
  ++outstanding_;
  return {port, std::move(pending)};
}

ReplyPorts::Slot* ReplyPorts::slot_of(int64_t port) const {
  if (port <= 0) return nullptr;
  const auto index = static_cast<size_t>(port & ((int64_t{1} << kIndexBits) - 1));
  Slot* chunk = chunks_[index / kChunkSlots].load(std::memory_order_acquire);
  return chunk ? &chunk[index % kChunkSlots] : nullptr;
}

void ReplyPorts::close(int64_t port) {
  Slot* slot = slot_of(port);
  int64_t expected = port;
  if (!slot || !slot->port.compare_exchange_strong(expected, 0)) return;
  slot->pending.reset();
  free_.push_back(slot->index);
  --outstanding_;
}

bool ReplyPorts::post(int64_t port, ZevoMessage* message) {
  ReplyPorts& self = instance();
  Slot* slot = self.slot_of(port);
  int64_t expected = port;
  // Unknown or answered: the core frees the buffer.
  if (!slot || !slot->port.compare_exchange_strong(expected, kAnswered)) return false;
  slot->message = ReplyMessage(message->data, message->len, message->release);
  Slot* head = self.ready_.load(std::memory_order_relaxed);
  do {
    slot->next_ready = head;
  } while (!self.ready_.compare_exchange_weak(head, slot));
  if (head == nullptr && !self.draining_.load()) {
    const uint64_t one = 1;
    // EAGAIN only when the counter is full, and then the loop is awake.
    (void)!::write(self.wake_fd_, &one, sizeof one);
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
    Slot* taken = ready_.exchange(nullptr);
    Slot* batch = nullptr;  // oldest first
    while (taken) {
      Slot* next = taken->next_ready;
      taken->next_ready = batch;
      batch = taken;
      taken = next;
    }
    while (batch) {
      Slot* slot = batch;
      batch = slot->next_ready;
      slot->next_ready = nullptr;
      std::shared_ptr<PendingReply> pending = std::move(slot->pending);
      ReplyMessage message = std::move(slot->message);
      const bool large = message.size() >= kLargeReplyBytes;
      slot->port.store(0, std::memory_order_release);
      --outstanding_;
      free_.push_back(slot->index);
      pending->reply.emplace(std::move(message));
      if (auto waiter = std::exchange(pending->waiter, std::nullopt)) waiter->resume();
      if (large) releaseFreedMemorySoon();
    }
    if (outstanding_ == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= drain_end) return;
    const auto wait_end = std::min(drain_end, now + kWaitForNextReply);
    // Only while it looks here itself does a post skip the wake-up: a task
    // resumed above may run a loop of its own that sleeps in poll().
    draining_.store(true);
    for (int i = 1; !has_ready(); ++i) {
#if defined(__x86_64__)
      __builtin_ia32_pause();
#endif
      if (i % 16 == 0 && std::chrono::steady_clock::now() >= wait_end) break;
    }
    draining_.store(false);
    // A reply posted while the flag was up is seen here.
    if (!has_ready()) return;
  }
}

}  // namespace zevo::ui::native
