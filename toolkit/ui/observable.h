#pragma once
// The small notification interface the render and view layers listen to
// (repaint sources, builders). Anything with add/remove can be adapted.
// Main thread only.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace zevo::kit {

class Observable {
 public:
  using ListenerId = std::uint64_t;  // 0 is never a valid id
  virtual ~Observable() = default;
  virtual ListenerId addListener(std::function<void()> fn) = 0;
  // Unknown ids are ignored.
  virtual void removeListener(ListenerId id) = 0;
};

// A plain notifier. Listeners added during a notification are first called on
// the next one; listeners removed during it are skipped.
class ChangeSignal : public Observable {
 public:
  ListenerId addListener(std::function<void()> fn) override {
    const ListenerId id = next_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void removeListener(ListenerId id) override {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void notify() {
    const ListenerId limit = next_;
    std::vector<ListenerId> ids;
    for (auto& l : listeners_) ids.push_back(l.first);
    for (ListenerId id : ids) {
      if (id >= limit) continue;
      auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](auto& l) { return l.first == id; });
      if (it != listeners_.end()) {
        auto fn = it->second;  // the callback may remove itself
        fn();
      }
    }
  }
  std::size_t listenerCount() const { return listeners_.size(); }

 private:
  std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
  ListenerId next_ = 1;
};

// A value that notifies when it changes (compared with ==).
template <typename T>
class ObservableValue : public ChangeSignal {
 public:
  explicit ObservableValue(T v = {}) : value_(std::move(v)) {}
  const T& value() const { return value_; }
  void set(T v) {
    if (v == value_) return;
    value_ = std::move(v);
    notify();
  }

 private:
  T value_;
};

}  // namespace zevo::kit
