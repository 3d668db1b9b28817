#pragma once
// Objects the client keeps as Json (keys sorted) put back into the order a
// request body names for them.

#include <initializer_list>
#include <string_view>

#include "ui/service/api_exception.h"

namespace zevo::ui {

// A copy of `object` with the members named in `order` first, in that
// order, and any others after them as they come; anything but an object is
// copied as it is.
inline OrderedJson orderedObject(const Json& object,
                                 std::initializer_list<std::string_view> order) {
  if (!object.is_object()) return OrderedJson(object);
  OrderedJson out = OrderedJson::object();
  for (std::string_view key : order) {
    auto it = object.find(key);
    if (it != object.end()) out[std::string(key)] = OrderedJson(*it);
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!out.contains(it.key())) out[it.key()] = OrderedJson(it.value());
  }
  return out;
}

}  // namespace zevo::ui
