#pragma once
// InFlight<K, T>: one running request per key; callers that ask for a key
// already in flight share its answer (a copy each) instead of starting it
// again. The entry is forgotten when the answer arrives, so a later call
// starts afresh. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/async/task.h"

namespace zevo::kit {

template <class K, class T>
class InFlight {
 public:
  InFlight() : waiting_(std::make_shared<Map>()) {}

  // `make` is called only when the key is not in flight.
  template <class F>
  Future<T> get(const K& key, F&& make) {
    Completer<T> mine;
    Future<T> f = mine.future();
    auto it = waiting_->find(key);
    if (it != waiting_->end()) {
      it->second.push_back(std::move(mine));
      return f;
    }
    (*waiting_)[key].push_back(std::move(mine));
    spawn(run(waiting_, key, make()));
    return f;
  }

  bool in_flight(const K& key) const { return waiting_->count(key) != 0; }

 private:
  using Map = std::map<K, std::vector<Completer<T>>>;

  static Task<void> run(std::shared_ptr<Map> waiting, K key, Task<T> task) {
    std::exception_ptr error;
    std::optional<T> value;
    try {
      value.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    auto node = waiting->extract(key);
    if (node.empty()) co_return;
    for (auto& c : node.mapped()) {
      if (error)
        c.fail(error);
      else
        c.complete(*value);
    }
  }

  std::shared_ptr<Map> waiting_;
};

}  // namespace zevo::kit
