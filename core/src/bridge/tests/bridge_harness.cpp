/*
 * Counts frees of chosen buffers and gathers the core's replies for the bridge tests. The linker's
 * wrap option routes malloc, realloc and free through the wrappers here, which look addresses up
 * in one table under a mutex. Replies arrive through the static post function, are copied per port
 * and wake the waiting test. A test must install the collector before it dispatches, and a buffer
 * must be watched before the free it wants counted.
 */
#include "core/src/bridge/tests/bridge_harness.h"

#include <cstring>
#include <unordered_map>

extern "C" void __real_free(void* p);
extern "C" void* __real_malloc(size_t n);
extern "C" void* __real_realloc(void* p, size_t n);

namespace {
struct Watch {
  int frees = 0;
  bool reused = false;  // the address was handed out again: count no more
};
std::mutex g_watch_mutex;
std::unordered_map<void*, Watch>* g_watched = nullptr;  // guarded by g_watch_mutex

// A watched address that comes back from the allocator belongs to someone else, so its later frees
// must not count.
void note_allocation(void* p) {
  if (!p) return;
  std::lock_guard lock(g_watch_mutex);
  if (!g_watched) return;
  auto it = g_watched->find(p);
  if (it != g_watched->end()) it->second.reused = true;
}
}  // namespace

extern "C" void __wrap_free(void* p) {
  if (p) {
    std::lock_guard lock(g_watch_mutex);
    if (g_watched) {
      auto it = g_watched->find(p);
      if (it != g_watched->end() && !it->second.reused) ++it->second.frees;
    }
  }
  // Freed only after counting; otherwise another thread could receive the address first and mark
  // it reused.
  __real_free(p);
}

extern "C" void* __wrap_malloc(size_t n) {
  void* p = __real_malloc(n);
  note_allocation(p);
  return p;
}

extern "C" void* __wrap_realloc(void* old, size_t n) {
  void* p = __real_realloc(old, n);
  // A block resized in place keeps its address and counts as neither freed nor allocated.
  if (p != old) {
    note_allocation(p);
    // The old block was freed by realloc.
    std::lock_guard lock(g_watch_mutex);
    if (g_watched && old) {
      auto it = g_watched->find(old);
      if (it != g_watched->end() && !it->second.reused) ++it->second.frees;
    }
  }
  return p;
}

namespace zevo::test {

// Watching an address again resets its count and its reuse mark.
void watch_free(void* p) {
  std::lock_guard lock(g_watch_mutex);
  if (!g_watched) g_watched = new std::unordered_map<void*, Watch>();
  (*g_watched)[p] = Watch{};
}

int free_count(void* p) {
  std::lock_guard lock(g_watch_mutex);
  if (!g_watched) return 0;
  auto it = g_watched->find(p);
  return it == g_watched->end() ? 0 : it->second.frees;
}

uint8_t* argument_buffer(const Bytes& bytes, int32_t capacity) {
  // A negative capacity means exactly as large as the content.
  if (capacity < 0) capacity = static_cast<int32_t>(bytes.size());
  uint8_t* p = zevo_bridge_alloc(capacity);
  if (p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  if (p) watch_free(p);
  return p;
}

ReplyCollector& ReplyCollector::instance() {
  static ReplyCollector* c = new ReplyCollector();
  return *c;
}

void ReplyCollector::install() { zevo_bridge_set_post(&ReplyCollector::post); }

void ReplyCollector::refuse(bool on) {
  std::lock_guard lock(mutex_);
  refuse_ = on;
}

bool ReplyCollector::post(int64_t port, ZevoMessage* m) {
  ReplyCollector& self = instance();
  std::unique_lock lock(self.mutex_);
  self.last_data_ = m->data;
  ++self.total_;
  if (self.refuse_) {
    // After a refusal the core still owns the buffer, so it is watched before returning false.
    if (m->data) watch_free(m->data);
    self.changed_.notify_all();
    return false;
  }
  self.replies_[port].emplace_back(m->data, m->data + m->len);
  lock.unlock();
  // The bytes were copied above, so the core's buffer can go back at once, outside the lock.
  m->release(m->data, m->len);
  self.changed_.notify_all();
  return true;
}

std::vector<Bytes> ReplyCollector::wait(int64_t port, size_t count,
                                        std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // On timeout the replies so far are returned, possibly none.
  changed_.wait_for(lock, timeout, [&] { return replies_[port].size() >= count; });
  return replies_[port];
}

size_t ReplyCollector::posts(int64_t port) {
  std::lock_guard lock(mutex_);
  return replies_[port].size();
}

size_t ReplyCollector::total_posts() {
  std::lock_guard lock(mutex_);
  return total_;
}

uint8_t* ReplyCollector::last_data() {
  std::lock_guard lock(mutex_);
  return last_data_;
}

}  // namespace zevo::test
