/*
 * Carries values, errors and one end marker from a controller to callbacks. A Stream is just a
 * copyable subscribe function and a broadcast flag, so distinct, where and map build new streams
 * by wrapping on_data and handing the other callbacks to the source; nothing runs until listen.
 * The controller owns the shared State, while its streams and subscriptions refer to it weakly and
 * can outlive it. Each event goes through emit, which buffers, drops or delivers it.
 */
#pragma once
// Stream<T> / StreamController<T>: events pushed by a controller to
// listeners on the main thread.
//
// Broadcast controllers deliver each event to the listeners present at that
// moment. Single-listener controllers allow one listen() per stream (a second
// throws std::logic_error) and keep events added before it, replaying them
// on listen. Events are delivered synchronously from add()/add_error()/close().

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "toolkit/async/subscription.h"

namespace zevo::kit {

// A callback may be left empty; events of its kind are then skipped for this listener.
template <class T>
struct StreamListener {
  std::function<void(const T&)> on_data;
  std::function<void(std::exception_ptr)> on_error;
  std::function<void()> on_done;
};

template <class T>
class Stream {
 public:
  using Subscribe = std::function<Subscription(StreamListener<T>)>;

  Stream() = default;
  Stream(Subscribe subscribe, bool broadcast) : subscribe_(std::move(subscribe)), broadcast_(broadcast) {}

  bool valid() const { return static_cast<bool>(subscribe_); }
  bool is_broadcast() const { return broadcast_; }

  [[nodiscard]] Subscription listen(std::function<void(const T&)> on_data,
                                    std::function<void(std::exception_ptr)> on_error = {},
                                    std::function<void()> on_done = {}) const {
    return listen(StreamListener<T>{std::move(on_data), std::move(on_error), std::move(on_done)});
  }
  [[nodiscard]] Subscription listen(StreamListener<T> l) const {
    if (!subscribe_) throw std::logic_error("listening to an empty stream");
    return subscribe_(std::move(l));
  }

  // Drops each event equal (==) to the one delivered before it, per listener.
  Stream<T> distinct() const {
    auto src = *this;
    return Stream<T>(
        [src](StreamListener<T> l) {
          // Made anew on each listen, so listeners do not affect each other. It is shared because
          // deliver copies the callbacks before each call, and every copy must see the same last
          // value. The values 1, 1, 2, 1 arrive as 1, 2, 1.
          auto last = std::make_shared<std::optional<T>>();
          auto data = std::move(l.on_data);
          l.on_data = [last, data](const T& v) {
            if (*last && **last == v) return;
            *last = v;
            if (data) data(v);
          };
          return src.listen(std::move(l));
        },
        broadcast_);
  }

  template <class Pred>
  Stream<T> where(Pred pred) const {
    auto src = *this;
    return Stream<T>(
        [src, pred](StreamListener<T> l) {
          auto data = std::move(l.on_data);
          l.on_data = [pred, data](const T& v) {
            if (pred(v) && data) data(v);
          };
          return src.listen(std::move(l));
        },
        broadcast_);
  }

  template <class F, class R = std::decay_t<std::invoke_result_t<F, const T&>>>
  Stream<R> map(F f) const {
    auto src = *this;
    return Stream<R>(
        [src, f](StreamListener<R> l) {
          auto data = std::move(l.on_data);
          // The conversion runs separately for each listener, and not at all for one without
          // on_data.
          return src.listen(StreamListener<T>{[f, data](const T& v) {
                                                if (data) data(f(v));
                                              },
                                              std::move(l.on_error), std::move(l.on_done)});
        },
        broadcast_);
  }

 private:
  Subscribe subscribe_;
  bool broadcast_ = false;
};

enum class StreamMode { single, broadcast };

template <class T>
class StreamController {
 public:
  explicit StreamController(StreamMode mode = StreamMode::single) : state_(std::make_shared<State>()) {
    state_->broadcast = mode == StreamMode::broadcast;
  }
  static StreamController broadcast() { return StreamController(StreamMode::broadcast); }

  // Moving leaves state_ null, so a moved-from controller may only be assigned to or destroyed.
  StreamController(StreamController&&) noexcept = default;
  StreamController& operator=(StreamController&&) noexcept = default;
  StreamController(const StreamController&) = delete;
  StreamController& operator=(const StreamController&) = delete;

  Stream<T> stream() const {
    std::weak_ptr<State> weak = state_;
    return Stream<T>(
        [weak](StreamListener<T> l) -> Subscription {
          auto s = weak.lock();
          if (!s) {
            // The controller is gone: the stream is over.
            if (l.on_done) l.on_done();
            return {};
          }
          return s->subscribe(std::move(l));
        },
        state_->broadcast);
  }

  void add(T value) { state_->emit(Event{std::in_place_index<0>, std::move(value)}); }
  void add_error(std::exception_ptr e) { state_->emit(Event{std::in_place_index<1>, std::move(e)}); }
  // Delivers the end once; later events are ignored.
  void close() {
    if (state_->closed) return;
    state_->emit(Event{std::in_place_index<2>});
  }

  bool is_closed() const { return state_->closed; }
  bool has_listener() const { return !state_->listeners.empty(); }

 private:
  // Events are built and told apart by variant index (0 value, 1 error, 2 end), so T may itself be
  // std::exception_ptr.
  struct Done {};
  using Event = std::variant<T, std::exception_ptr, Done>;

  struct State : std::enable_shared_from_this<State> {
    bool broadcast = false;
    bool closed = false;
    // Stays true after the listener cancels, so a single-mode stream cannot be listened to again.
    bool listened = false;
    std::map<std::uint64_t, StreamListener<T>> listeners;
    std::uint64_t next = 0;
    std::deque<Event> buffer;  // single mode, before the listener arrives

    Subscription subscribe(StreamListener<T> l) {
      if (!broadcast && listened) throw std::logic_error("stream has already been listened to");
      listened = true;
      // A late broadcast listener gets only the end. Single mode goes on instead, as its end may
      // still be waiting in the buffer.
      if (broadcast && closed) {
        if (l.on_done) l.on_done();
        return {};
      }
      auto id = next++;
      listeners.emplace(id, std::move(l));
      std::weak_ptr<State> weak = this->shared_from_this();
      Subscription sub([weak, id] {
        if (auto s = weak.lock()) s->listeners.erase(id);
      });
      if (!broadcast) {
        // Keeps the State alive if a callback destroys the controller during the replay.
        auto self = this->shared_from_this();
        while (!buffer.empty() && listeners.count(id)) {
          Event e = std::move(buffer.front());
          buffer.pop_front();
          deliver(id, e);
        }
      }
      return sub;
    }

    void emit(Event e) {
      if (closed) return;
      // Set before delivery, so anything added from within on_done is ignored.
      if (e.index() == 2) closed = true;
      // In single mode, add(1), add(2) and close() before listen are replayed as 1, 2, end; once
      // the listener has cancelled, events are discarded.
      if (!broadcast && listeners.empty()) {
        if (!listened) buffer.push_back(std::move(e));
        return;
      }
      auto self = this->shared_from_this();
      // With next at 3, a listener added by a callback gets id 3 and misses this event.
      const auto last = next;
      for (auto it = listeners.begin(); it != listeners.end();) {
        auto id = it->first;
        if (id >= last) break;
        deliver(id, e);
        // Searches again by id, since the callback may have erased the entry the iterator pointed
        // to.
        it = listeners.upper_bound(id);
      }
      // Nothing can follow the end, so the callbacks and whatever they captured are released here.
      if (closed) listeners.clear();
    }

    void deliver(std::uint64_t id, const Event& e) {
      auto it = listeners.find(id);
      if (it == listeners.end()) return;
      StreamListener<T> l = it->second;  // a copy: the callback may cancel
      switch (e.index()) {
        case 0:
          if (l.on_data) l.on_data(std::get<0>(e));
          break;
        case 1:
          if (l.on_error) l.on_error(std::get<1>(e));
          break;
        default:
          if (l.on_done) l.on_done();
          break;
      }
    }
  };

  std::shared_ptr<State> state_;
};

}  // namespace zevo::kit
