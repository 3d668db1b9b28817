#pragma once
// Change notification on the main thread: ChangeNotifier, ValueNotifier<T>
// (equality suppression) and merged listenables.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "toolkit/async/subscription.h"

namespace zevo::kit {

class Listenable {
 public:
  virtual ~Listenable() = default;
  // `fn` runs on each change until the subscription ends.
  [[nodiscard]] virtual Subscription listen(std::function<void()> fn) const = 0;
};

// Listeners run in registration order. One added during a notification is
// first called on the next one; one removed during it is not called again.
// A listener may destroy the notifier.
class ChangeNotifier : public Listenable {
 public:
  ChangeNotifier() : registry_(std::make_shared<Registry>()) {}
  ChangeNotifier(const ChangeNotifier&) = delete;
  ChangeNotifier& operator=(const ChangeNotifier&) = delete;

  [[nodiscard]] Subscription listen(std::function<void()> fn) const override {
    auto id = registry_->next++;
    registry_->listeners.emplace(id, std::move(fn));
    std::weak_ptr<Registry> weak = registry_;
    return Subscription([weak, id] {
      if (auto r = weak.lock()) r->listeners.erase(id);
    });
  }

  bool has_listeners() const { return !registry_->listeners.empty(); }

  void notify_listeners() const {
    auto registry = registry_;  // survives a listener that destroys us
    const auto last = registry->next;
    for (auto it = registry->listeners.begin(); it != registry->listeners.end();) {
      auto id = it->first;
      if (id >= last) break;
      auto fn = it->second;  // the listener may cancel itself
      fn();
      it = registry->listeners.upper_bound(id);
    }
  }

 private:
  struct Registry {
    std::map<std::uint64_t, std::function<void()>> listeners;
    std::uint64_t next = 0;
  };
  std::shared_ptr<Registry> registry_;
};

// Holds one value; notifies only when set to a value that differs (==).
template <class T>
class ValueNotifier : public ChangeNotifier {
 public:
  explicit ValueNotifier(T initial = T{}) : value_(std::move(initial)) {}

  const T& value() const { return value_; }
  // Returns whether the value changed (and listeners ran).
  bool set(T v) {
    if (v == value_) return false;
    value_ = std::move(v);
    notify_listeners();
    return true;
  }
  // Changes the value in place and notifies unconditionally.
  template <class F>
  void update(F&& mutate) {
    std::forward<F>(mutate)(value_);
    notify_listeners();
  }

 private:
  T value_;
};

// Fires whenever any of its sources fires. The sources must outlive it.
class MergedListenable : public Listenable {
 public:
  explicit MergedListenable(std::vector<const Listenable*> sources) : sources_(std::move(sources)) {}

  [[nodiscard]] Subscription listen(std::function<void()> fn) const override {
    auto shared = std::make_shared<std::function<void()>>(std::move(fn));
    auto subs = std::make_shared<std::vector<Subscription>>();
    for (const Listenable* s : sources_) subs->push_back(s->listen([shared] { (*shared)(); }));
    return Subscription([subs] { subs->clear(); });
  }

 private:
  std::vector<const Listenable*> sources_;
};

inline MergedListenable merge(std::vector<const Listenable*> sources) {
  return MergedListenable(std::move(sources));
}

}  // namespace zevo::kit
