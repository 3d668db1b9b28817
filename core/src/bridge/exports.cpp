// The core's entry points: the two dispatchers, the API contract hash and its
// text stamp, and the callback-output export.
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <cstdlib>

#include "core/src/bridge/wire_function.h"
#include "toolkit/bridge/bridge_abi.h"

namespace zevo::core::bridge {
namespace {

using WireFn = void (*)(int64_t, uint8_t*, int32_t, int32_t);

// The branch is chosen at compile time, so wire_function is not instantiated for a sync row; its
// null entry is what the async dispatcher tests for.
template <int Id>
constexpr WireFn wire_entry() {
  if constexpr (ApiRow<Id>::mode == ApiMode::sync) {
    return nullptr;  // served by the sync dispatcher only
  } else {
    return &wire_function<Id>;
  }
}

#define ZEVO_API_WIRE_ENTRY(id, ...) wire_entry<id>(),
// Entries follow the order of the table's rows while the dispatcher looks up id - 1, so the rows
// must run from id 1 upwards without gaps.
constexpr WireFn kWireFunctions[kApiFunctionCount] = {ZEVO_API_TABLE(ZEVO_API_WIRE_ENTRY)};
#undef ZEVO_API_WIRE_ENTRY

// Ends the process without a reply and without freeing the argument buffer.
[[noreturn]] void unreachable() {
  // Only a UI built against another API contract sends such an id.
  std::fputs("internal error: entered unreachable code\n", stderr);
  std::abort();
}

// The length travels as an int32_t, so the size is checked and read before release() gives the
// bytes away. The caller then owns them and returns them through zevo_bridge_free_sync_result.
ZevoSyncResult finish_sync(wire::HeapWriter& out) {
  if (out.size() > static_cast<size_t>(INT32_MAX)) throw std::length_error("the reply is larger than 2 GiB");
  const auto len = static_cast<int32_t>(out.size());
  return ZevoSyncResult{out.release(), len};
}

}  // namespace
}  // namespace zevo::core::bridge

using namespace zevo::core;
using namespace zevo::core::bridge;

extern "C" {

ZEVO_EXPORT void core_ffi_dispatch(int32_t function_id, int64_t reply_port, uint8_t* buffer,
                                   int32_t buffer_capacity, int32_t data_length) {
  // Unsigned arithmetic folds both bounds into one comparison: id 1 gives 0, while id 0 wraps to
  // 4294967295 and fails the range check.
  const uint32_t index = static_cast<uint32_t>(function_id) - 1u;
  if (index >= static_cast<uint32_t>(kApiFunctionCount) || !kWireFunctions[index]) unreachable();
  kWireFunctions[index](reply_port, buffer, buffer_capacity, data_length);
}

ZEVO_EXPORT ZevoSyncResult core_ffi_dispatch_sync(int32_t function_id, uint8_t* buffer,
                                                  int32_t buffer_capacity, int32_t data_length) {
  constexpr int kGreet = 22;
  static_assert(ApiRow<kGreet>::mode == ApiMode::sync);
  if (function_id != kGreet) unreachable();
  zevo::kit::bridge::BridgeHandler::get();
  // Takes charge of the argument buffer before anything can throw.
  ArgumentBuffer owned(buffer, buffer_capacity);
  try {
    check_buffer(buffer, buffer_capacity, data_length);
    auto args = decode_arguments<kGreet>(buffer, static_cast<size_t>(data_length));
    // The buffer is given up before the body runs, so decoded arguments must not point into it.
    owned.release();
    wire::HeapWriter out;
    run_body<kGreet>(std::move(args), out);
    return finish_sync(out);
  } catch (...) {
    // If the body threw, the release above has already run, so a second one must have no effect.
    owned.release();
    try {
      // A fresh writer, so nothing of a half-written reply gets into the report.
      wire::HeapWriter out;
      zevo::kit::bridge::write_fault_report(out, zevo::kit::bridge::current_fault_text());
      return finish_sync(out);
    } catch (...) {
      // Even the report failed, for example for lack of memory. Null and length 0 are returned
      // because no exception may cross the C boundary.
      return ZevoSyncResult{nullptr, 0};
    }
  }
}

ZEVO_EXPORT int32_t core_content_hash() { return kApiContentHash; }

ZEVO_EXPORT void core_deliver_callback_output(int32_t call_id, uint8_t* buffer,
                                              int32_t buffer_capacity, int32_t data_length) {
  zevo::kit::bridge::BridgeHandler::get().deliver_callback(call_id, buffer, buffer_capacity,
                                                           data_length);
}

// 19 bytes, no terminating zero: tag, colon, the content hash, semicolon.
ZEVO_EXPORT extern const char ZEVO_CORE_STAMP[19];
// The digits repeat the value of kApiContentHash and must change with it. The extern declaration
// above is needed because a const at namespace scope is otherwise local to its file.
const char ZEVO_CORE_STAMP[19] = {'Z', 'E', 'V', 'O', 'J', 'X', 'K', ':', '-', '6',
                                  '5', '8', '6', '5', '6', '9', '4', '1', ';'};
}
