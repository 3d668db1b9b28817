#pragma once
// The wire function of one API row: decode the arguments, check that exactly
// the written bytes were read, release the buffer, and queue the call on the
// pool, the waiting threads or the executor. The body runs later on a bridge thread; its outcome
// is encoded and posted to the reply port by the job.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "core/components/shared/late_failure.h"
#include "core/src/api/bodies.h"
#include "core/src/api/call_order.h"
#include "core/src/bridge/result_encoding.h"
#include "toolkit/bridge/bridge_handler.h"
#include "toolkit/bridge/post.h"

namespace zevo::core::bridge {

template <int Id>
struct Body;
#define ZEVO_API_BODY_PTR(id, name, camel, mode, fallible, R, params) \
  template <>                                                         \
  struct Body<id> {                                                   \
    static constexpr auto fn = &api::name;                            \
  };
ZEVO_API_TABLE(ZEVO_API_BODY_PTR)
#undef ZEVO_API_BODY_PTR

template <class Fn>
struct ArgsOf;
template <class R, class... A>
struct ArgsOf<R(A...)> {
  using Tuple = std::tuple<A...>;
  // Braced initialisation reads the arguments left to right, in wire order.
  static Tuple decode(wire::Reader& r) { return Tuple{wire::decode<A>(r)...}; }
};

template <int Id>
using ArgTuple = typename ArgsOf<typename ApiRow<Id>::Fn>::Tuple;

// Decodes row Id's arguments from exactly `length` bytes; throws WireFault.
template <int Id>
ArgTuple<Id> decode_arguments(const uint8_t* data, size_t length) {
  wire::Reader r(data, length);
  ArgTuple<Id> args = ArgsOf<typename ApiRow<Id>::Fn>::decode(r);
  check_consumed(length, r.position());
  return args;
}

// Runs the body and encodes its outcome into a reply buffer.
template <int Id>
void run_body_only(ArgTuple<Id>&& args, wire::HeapWriter& out) {
  if constexpr (ApiRow<Id>::name == "favorite_tracks") {
    // Thousands of tracks: written from the rows into the reply directly.
    (void)args;
    out.put_u8(kReplyValue);
    if (auto listed = api::favorite_tracks_into(out); !listed) {
      out.clear();
      encode_outcome(out, Result<void>(std::move(listed)));
    }
  } else if constexpr (ApiRow<Id>::name == "my_playlists") {
    // A long playlist: written from the stored text into the reply, one
    // track at a time.
    (void)args;
    out.put_u8(kReplyValue);
    if (auto listed = api::my_playlists_into(out); !listed) {
      out.clear();
      encode_outcome(out, Result<void>(std::move(listed)));
    }
  } else {
    encode_outcome(out, std::apply(Body<Id>::fn, std::move(args)));
  }
}

template <int Id>
void run_body(ArgTuple<Id>&& args, wire::HeapWriter& out) {
  (void)take_late_failure();  // not this call's
  run_body_only<Id>(std::move(args), out);
  // A write the body made that did not reach the disk is this call's failure.
  if (auto late = take_late_failure(); late && out.size() > 0 && out.data()[0] == kReplyValue) {
    out.clear();
    encode_outcome(out, Result<void>(std::unexpected(std::move(*late))));
  }
}

// The argument buffer of one call, freed exactly once.
class ArgumentBuffer {
 public:
  ArgumentBuffer(uint8_t* data, int32_t capacity) : data_(data), capacity_(capacity) {}
  ArgumentBuffer(const ArgumentBuffer&) = delete;
  ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;
  ~ArgumentBuffer() { release(); }
  void release() {
    if (data_ && capacity_ != 0) std::free(data_);
    data_ = nullptr;
  }

 private:
  uint8_t* data_;
  int32_t capacity_;
};

inline constexpr size_t kReplyStartCapacity = 256;

template <int Id>
class ApiJob final : public kit::bridge::Job {
 public:
  // Made by the dispatcher, so the call's order number is the UI's order.
  ApiJob(int64_t port, ArgTuple<Id>&& args)
      : port_(port), order_(api::take_call_order()), args_(std::move(args)) {}
  void run() noexcept override {
    api::CallOrderScope order(order_);
    try {
      // Room for most answers at once; growing from nothing reallocates for
      // every field.
      wire::HeapWriter out(kReplyStartCapacity);
      run_body<Id>(std::move(args_), out);
      kit::bridge::post_to_ui_port(port_, out);
    } catch (...) {
      kit::bridge::post_fault_report(port_, kit::bridge::current_fault_text());
    }
  }

 private:
  int64_t port_;
  std::uint64_t order_;
  ArgTuple<Id> args_;
};

// Pool rows whose bodies may wait long on I/O: the track load waits for a
// server, a disk or a scan until it ends or a stop or newer load supersedes
// it. They run on the handler's waiting threads.
template <int Id>
inline constexpr bool kWaitsOnIo = ApiRow<Id>::name == "win_audio_load";

template <int Id>
kit::bridge::ThreadPool& threads_for(kit::bridge::BridgeHandler& handler) {
  if constexpr (ApiRow<Id>::mode != ApiMode::pool)
    return handler.executor();
  else if constexpr (kWaitsOnIo<Id>)
    return handler.waiting();
  else
    return handler.pool();
}

template <int Id>
void wire_function(int64_t port, uint8_t* buffer, int32_t capacity, int32_t length) {
  auto& handler = kit::bridge::BridgeHandler::get();
  ArgumentBuffer owned(buffer, capacity);
  try {
    check_buffer(buffer, capacity, length);
    auto job = std::make_unique<ApiJob<Id>>(
        port, decode_arguments<Id>(buffer, static_cast<size_t>(length)));
    owned.release();
    if (!threads_for<Id>(handler).execute(std::move(job)))
      throw std::runtime_error(
          "ThreadPool::execute unable to send job into queue. sending on a closed channel");
  } catch (...) {
    owned.release();
    kit::bridge::post_fault_report(port, kit::bridge::current_fault_text());
  }
}

}  // namespace zevo::core::bridge
