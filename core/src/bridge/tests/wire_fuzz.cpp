// Malformed argument buffers for every wire function: the first byte picks
// the function, the rest is the buffer. Each call must get exactly one
// answer, a fault report whenever the arguments do not decode, and its
// buffer must be freed exactly once.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/src/bridge/tests/bridge_harness.h"
#include "core/src/bridge/wire_function.h"

namespace {

using namespace zevo::core;
using Decodes = bool (*)(const uint8_t*, size_t);

// Tells beforehand whether the arguments are valid, using the same decode_arguments as the wire
// function, including its check that the whole length was consumed.
template <int Id>
bool decodes(const uint8_t* data, size_t n) {
  try {
    (void)bridge::decode_arguments<Id>(data, n);
    return true;
  } catch (const wire::WireFault&) {
    return false;
  }
}

// The id is a template argument but is chosen at run time, so each instance goes into a table. Ids
// start at 1: entry 0 holds id 1, and lookups use id - 1.
template <int... I>
constexpr auto make_table(std::integer_sequence<int, I...>) {
  return std::array<Decodes, sizeof...(I)>{&decodes<I + 1>...};
}
constexpr auto kDecodes = make_table(std::make_integer_sequence<int, kApiFunctionCount>{});

// Each asynchronous call takes a new port, so its answers cannot be mixed with those of an earlier
// input.
std::atomic<int64_t> g_port{1};

// Aborting makes the fuzzer treat the input as a crash and keep it.
[[noreturn]] void fail(const char* what, int id) {
  std::fprintf(stderr, "wire fuzz: id %d: %s\n", id, what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The static initialiser installs the collector once, on the first input.
  static bool installed = (zevo::test::ReplyCollector::instance().install(), true);
  (void)installed;
  if (size == 0) return 0;
  const int id = 1 + data[0] % kApiFunctionCount;
  const uint8_t* args = data + 1;
  const auto len = static_cast<int32_t>(size - 1);
  // Decided from the fuzzer's own bytes before dispatch, since the call frees its copy.
  const bool valid = kDecodes[id - 1](args, static_cast<size_t>(len));

  uint8_t* buf = len > 0 ? zevo::test::argument_buffer({args, args + len}) : nullptr;
  // This id is answered by return value instead of through a port, and the caller frees the result
  // after reading it.
  if (id == 22) {
    ZevoSyncResult r = core_ffi_dispatch_sync(id, buf, len, len);
    if (r.len < 1) fail("empty sync answer", id);
    if (!valid && r.data[0] != 3) fail("malformed arguments were not a fault report", id);
    zevo_bridge_free_sync_result(r.data, r.len);
  } else {
    const int64_t port = g_port++;
    core_ffi_dispatch(id, port, buf, len, len);
    auto replies = zevo::test::ReplyCollector::instance().wait(port);
    if (replies.size() != 1) fail("not exactly one answer", id);
    const auto& reply = replies[0];
    if (reply.empty()) fail("empty answer", id);
    if (!valid && reply[0] != 3) fail("malformed arguments were not a fault report", id);
    if (reply[0] != 0 && reply[0] != 1 && reply[0] != 3) fail("unknown action code", id);
  }
  // The buffer is already freed here, so the pointer must not be read through.
  if (buf && zevo::test::free_count(buf) != 1) fail("argument buffer not freed exactly once", id);
  return 0;
}
