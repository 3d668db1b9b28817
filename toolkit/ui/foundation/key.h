#pragma once
// Keys tell the rebuild which old element a new view belongs to. A value key
// is unique among siblings; a global key is unique in the whole tree and
// keeps its element (and state) when the subtree moves to another parent.

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace zevo::kit {

class Element;

struct GlobalKeySlot {
  Element* element = nullptr;  // the mounted element holding the key, if any
};

class Key {
 public:
  Key() = default;
  Key(std::int64_t v) : v_(v) {}  // NOLINT: keys read naturally as literals
  Key(int v) : v_(std::int64_t(v)) {}
  Key(std::string v) : v_(std::move(v)) {}
  Key(const char* v) : v_(std::string(v)) {}
  explicit Key(std::shared_ptr<GlobalKeySlot> g) : v_(std::move(g)) {}

  bool empty() const { return std::holds_alternative<std::monostate>(v_); }
  GlobalKeySlot* global() const {
    auto* p = std::get_if<std::shared_ptr<GlobalKeySlot>>(&v_);
    return p ? p->get() : nullptr;
  }
  bool operator==(const Key& o) const = default;

 private:
  std::variant<std::monostate, std::int64_t, std::string, std::shared_ptr<GlobalKeySlot>> v_;
};

// A handle to a global key; copies name the same key.
class GlobalKey {
 public:
  GlobalKey() : slot_(std::make_shared<GlobalKeySlot>()) {}
  operator Key() const { return Key(slot_); }  // NOLINT: used where a Key is expected
  Element* currentElement() const { return slot_->element; }

 private:
  std::shared_ptr<GlobalKeySlot> slot_;
};

}  // namespace zevo::kit
