#pragma once
// An insertion-ordered map with a size bound: put() moves a key to the
// end, and the first (least recently used) keys fall out past the bound.

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zevo::ui {

template <class V>
class LruMap {
 public:
  explicit LruMap(std::size_t capacity) : capacity_(capacity) {}

  // Returns the keys evicted to keep the bound.
  std::vector<std::string> put(const std::string& key, V value) {
    erase(key);
    order_.push_back(key);
    items_.emplace(key, Item{std::move(value), std::prev(order_.end())});
    std::vector<std::string> evicted;
    while (items_.size() > capacity_) {
      evicted.push_back(order_.front());
      items_.erase(order_.front());
      order_.pop_front();
    }
    return evicted;
  }
  // A hit becomes the most recently used.
  const V* get(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return nullptr;
    order_.splice(order_.end(), order_, it->second.pos);
    return &it->second.value;
  }
  // A look that leaves the order as it is.
  V* peek(const std::string& key) {
    auto it = items_.find(key);
    return it == items_.end() ? nullptr : &it->second.value;
  }
  bool contains(const std::string& key) const { return items_.count(key) != 0; }
  void erase(const std::string& key) {
    auto it = items_.find(key);
    if (it == items_.end()) return;
    order_.erase(it->second.pos);
    items_.erase(it);
  }
  void clear() {
    items_.clear();
    order_.clear();
  }
  std::size_t size() const { return items_.size(); }
  // Oldest first.
  template <class F>
  void forEach(F&& fn) const {
    for (const auto& key : order_) fn(key, items_.at(key).value);
  }

 private:
  struct Item {
    V value;
    std::list<std::string>::iterator pos;
  };
  std::size_t capacity_;
  std::list<std::string> order_;
  std::unordered_map<std::string, Item> items_;
};

}  // namespace zevo::ui
