#pragma once
// Routes whose handlers call into an object that may go before the server
// does: a fake built on a FakeService, or the FakeService itself (its server
// outlives its other members). A server thread copies a handler out of the
// route table and calls it afterwards, so without this that call can run
// into the object while it is being destroyed. Register such routes through
// a RouteOwner declared as the object's LAST member: its destructor, run
// first, waits until none of its handlers runs and makes later calls answer
// as if the route were gone (404, a refused WebSocket, a silent step).
//
//   RouteOwner routes_{server};  // the last member
//   routes_.route("GET", "/api/x", [this](const RecordedRequest& r) { return handle(r); });
//
// Thread safety: any method may be called from any thread.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "tests/support/test_server.h"

namespace zevo::test {

class RouteOwner {
  struct Gate {
    std::mutex mutex;
    std::condition_variable idle;
    bool open = true;  // guarded by mutex
    int running = 0;   // guarded by mutex
  };
  // Held while one callback runs; false once the owner has closed.
  class Pass {
   public:
    explicit Pass(Gate& gate) : gate_(gate) {
      std::lock_guard lock(gate_.mutex);
      entered_ = gate_.open;
      if (entered_) ++gate_.running;
    }
    ~Pass() {
      if (!entered_) return;
      std::lock_guard lock(gate_.mutex);
      if (--gate_.running == 0) gate_.idle.notify_all();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    explicit operator bool() const { return entered_; }

   private:
    Gate& gate_;
    bool entered_ = false;
  };

 public:
  explicit RouteOwner(TestServer& server) : server_(server) {}
  ~RouteOwner() { close(); }
  RouteOwner(const RouteOwner&) = delete;
  RouteOwner& operator=(const RouteOwner&) = delete;

  // Any other callback the server's threads reach the owner through (e.g.
  // hooks handed to another fake): calls fn while the owner lives, else
  // answers `gone` (or does nothing, for a callback that answers nothing).
  template <class Fn, class Gone>
  auto guard(Fn fn, Gone gone) const {
    return [gate = gate_, fn = std::move(fn), gone = std::move(gone)](auto&&... args) {
      using R = std::invoke_result_t<const Fn&, decltype(args)...>;
      Pass pass(*gate);
      if (!pass) return R(gone);
      return R(fn(std::forward<decltype(args)>(args)...));
    };
  }
  template <class Fn>
  auto guard(Fn fn) const {
    return [gate = gate_, fn = std::move(fn)](auto&&... args) {
      Pass pass(*gate);
      if (pass) fn(std::forward<decltype(args)>(args)...);
    };
  }

  void route(std::string method, std::string path, Handler handler) {
    server_.route(std::move(method), std::move(path), guard(std::move(handler), gone()));
  }
  void route_prefix(std::string method, std::string prefix, Handler handler) {
    server_.route_prefix(std::move(method), std::move(prefix), guard(std::move(handler), gone()));
  }
  void websocket(std::string path, WsScript script) {
    auto admit = std::move(script.admit);
    script.admit = guard(
        [admit](const RecordedRequest& r) -> std::optional<Reply> {
          if (!admit) return std::nullopt;
          return admit(r);
        },
        std::optional<Reply>(gone()));
    if (script.label) script.label = guard(std::move(script.label), std::string());
    if (script.on_message) script.on_message = guard(std::move(script.on_message), WsStep{});
    server_.websocket(std::move(path), std::move(script));
  }

  // Waits until none of the owner's callbacks runs; later calls answer as
  // gone. The destructor does this.
  void close() {
    std::unique_lock lock(gate_->mutex);
    gate_->open = false;
    gate_->idle.wait(lock, [&] { return gate_->running == 0; });
  }

 private:
  static Reply gone() { return Reply::text(404, "route gone"); }

  TestServer& server_;
  std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

}  // namespace zevo::test
