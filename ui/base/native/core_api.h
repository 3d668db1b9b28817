#pragma once
// The UI's binding of the native API: one function object per row of the
// API table, named in lowerCamelCase (getSetting, winAudioLoad, ...):
//
//   std::optional<std::string> v = co_await native::getSetting("ui_lang");
//
// A call throws BridgeStateError at once (before anything is sent) when the
// binding is not initialised. Otherwise it encodes the arguments into a
// core-allocated buffer, dispatches them with a fresh reply port, and returns
// a Task that resumes on the main context with the decoded value, or throws
// BridgeError (the core's error text), BridgePanic or BridgeDecodeError.
// Main thread only.

#include <malloc.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "contract/api_table.h"
#include "contract/wire.h"
#include "toolkit/async/blocking.h"
#include "toolkit/async/task.h"
#include "ui/base/native/core_wire.h"
#include "ui/base/native/reply_decoding.h"
#include "ui/base/native/reply_ports.h"
#include "ui/base/native/sse_serializer.h"

namespace zevo::ui::native {

// The records that cross the binding, under the UI's names.
using core::ArtistCount;
using core::ArtistInfo;
using core::FileTotals;
using core::FollowedArtist;
using core::ImportEntry;
using core::ImportPreview;
using core::ImportStatus;
using core::ListenTotals;
using core::LrcLine;
using core::Lyrics;
using core::PlayerStatus;
using core::Playlist;
using core::Track;
using core::TrackHeatmap;
using core::TrackInput;

template <class R>
kit::Task<R> failed_call(std::exception_ptr e) {
  if (e) std::rethrow_exception(e);
  if constexpr (std::is_void_v<R>) {
    co_return;
  } else {
    co_return R{};
  }
}

template <class R>
kit::Task<R> await_reply(std::shared_ptr<PendingReply> pending, bool fallible) {
  ReplyMessage message = co_await ReplyAwaiter(std::move(pending));
  if (message.size() < kLargeReplyBytes) co_return decode_reply<R>(message, fallible);
  // Copying megabytes out of a reply (a long playlist's sync document),
  // checking them as UTF-8 and giving the buffer's pages back held the
  // main loop for several milliseconds: a large reply is decoded and
  // released on a thread of its own, which then hands what the core and
  // the UI freed for it back to the system (kept, it stays resident beside
  // the next large reply, on another arena).
  auto decode = [message = std::move(message), fallible]() mutable {
    struct GiveBack {
      ~GiveBack() { malloc_trim(0); }
    } last;
    ReplyMessage taken = std::move(message);  // released before the answer goes
    return decode_large_reply<R>(taken, fallible);
  };
  co_return co_await kit::run_blocking(std::move(decode));
}

// Encodes one call's arguments in wire order (exposed for codec tests).
template <class... A>
SseSerializer::Finished encode_arguments(SseSerializer& s, const A&... args) {
  (core::wire::encode(s, args), ...);
  return s.finish();
}

class CoreApi {
 public:
  explicit CoreApi(CoreWire wire) : wire_(wire) {}

  template <int Id, class... A>
  kit::Task<typename core::ApiRow<Id>::Value> call(const A&... args) const {
    using R = typename core::ApiRow<Id>::Value;
    static_assert(core::ApiRow<Id>::mode != core::ApiMode::sync, "sync rows use dispatch_sync");
    auto& ports = ReplyPorts::instance();
    auto [port, pending] = ports.open();
    try {
      SseSerializer s(wire_);
      SseSerializer::Finished f = encode_arguments(s, args...);
      wire_.dispatch(Id, port, f.data, f.capacity, f.length);  // the buffer is the core's now
    } catch (...) {
      ports.close(port);
      return failed_call<R>(std::current_exception());
    }
    return await_reply<R>(std::move(pending), core::ApiRow<Id>::fallible);
  }

  const CoreWire& wire() const { return wire_; }

 private:
  CoreWire wire_;
};

// The binding state's CoreApi; throws BridgeStateError when absent.
const CoreApi& core_api();

template <int Id, class Fn = typename core::ApiRow<Id>::Fn>
struct Binding;
template <int Id, class R, class... A>
struct Binding<Id, R(A...)> {
  static constexpr int id = Id;
  kit::Task<R> operator()(A... args) const { return core_api().template call<Id>(args...); }
};

#define ZEVO_API_BINDING_pool(id, camel) inline constexpr Binding<id> camel{};
#define ZEVO_API_BINDING_async ZEVO_API_BINDING_pool
#define ZEVO_API_BINDING_sync(id, camel)
#define ZEVO_API_BINDING(id, name, camel, mode, fallible, R, params) \
  ZEVO_API_BINDING_##mode(id, camel)
ZEVO_API_TABLE(ZEVO_API_BINDING)
#undef ZEVO_API_BINDING

}  // namespace zevo::ui::native
