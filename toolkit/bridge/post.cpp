#include "toolkit/bridge/post.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "toolkit/bridge/bridge_abi.h"

namespace zevo::kit::bridge {
namespace {

bool discard_post(int64_t, ZevoMessage* message) {
  // Taken and dropped: the buffer is freed here, so nothing leaks.
  message->release(message->data, message->len);
  return true;
}

std::atomic<ZevoPostFn> g_post{nullptr};
std::atomic<int> g_shutdown_callbacks{0};

void run_shutdown_callback() {
  if (g_shutdown_callbacks.fetch_sub(1, std::memory_order_acq_rel) == 1) drop_replies();
}

// A large reply was built on a pool thread, in that thread's malloc arena,
// whose freed top glibc keeps resident and malloc_trim never returns (it
// trims the main arena's only): the whole pages inside it go back to the
// system before it is freed, as a trim would give them back.
constexpr int32_t kLargeReply = 1 << 20;

void release_reply(uint8_t* data, int32_t len) {
  if (data && len >= kLargeReply) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end =
        (reinterpret_cast<uintptr_t>(data) + static_cast<uintptr_t>(len)) & ~(page - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  }
  std::free(data);
}

}  // namespace

void drop_replies() noexcept {
  g_post.store(&discard_post, std::memory_order_release);
}

void post_to_ui_port(int64_t port, uint8_t* data, int32_t len) noexcept {
  ZevoMessage message{data, len, &release_reply};
  ZevoPostFn post = g_post.load(std::memory_order_acquire);
  if (post && post(port, &message)) return;
  release_reply(data, len);
  std::fprintf(stderr, "bridge: warning: posting the reply for port %lld failed; result lost\n",
               static_cast<long long>(port));
}

void post_to_ui_port(int64_t port, core::wire::HeapWriter& reply) noexcept {
  if (reply.size() > static_cast<size_t>(INT32_MAX)) {
    std::free(reply.release());
    post_fault_report(port, "the reply is larger than 2 GiB");
    return;
  }
  const auto len = static_cast<int32_t>(reply.size());
  post_to_ui_port(port, reply.release(), len);
}

void write_fault_report(core::wire::HeapWriter& out, std::string_view text) {
  out.put_u8(3);
  core::wire::encode(out, std::string(text));
}

void post_fault_report(int64_t port, std::string_view text) noexcept {
  try {
    core::wire::HeapWriter out;
    write_fault_report(out, text);
    post_to_ui_port(port, out);
  } catch (...) {
    // Not even the report could be built: this call gets no answer.
  }
}

std::string current_fault_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    const char* what = e.what();
    return what && *what ? std::string(what) : std::string(kFaultWithoutMessage);
  } catch (...) {
    return std::string(kFaultWithoutMessage);
  }
}

}  // namespace zevo::kit::bridge

using zevo::kit::bridge::g_post;

extern "C" {

ZEVO_EXPORT void zevo_bridge_set_post(ZevoPostFn post) {
  g_post.store(post, std::memory_order_release);
}

ZEVO_EXPORT uint8_t* zevo_bridge_alloc(int32_t capacity) {
  if (capacity <= 0) return nullptr;
  return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
}

ZEVO_EXPORT uint8_t* zevo_bridge_resize(uint8_t* buffer, int32_t, int32_t new_capacity) {
  if (new_capacity <= 0) {
    std::free(buffer);
    return nullptr;
  }
  // On failure the old buffer stays valid and owned by the caller.
  return static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(new_capacity)));
}

ZEVO_EXPORT void zevo_bridge_free(uint8_t* buffer, int32_t) {
  std::free(buffer);
}

ZEVO_EXPORT void zevo_bridge_free_sync_result(uint8_t* data, int32_t) {
  std::free(data);
}

ZEVO_EXPORT void (*zevo_bridge_shutdown_callback(void))(void) {
  zevo::kit::bridge::g_shutdown_callbacks.fetch_add(1, std::memory_order_acq_rel);
  return &zevo::kit::bridge::run_shutdown_callback;
}
}
