#pragma once
// The signed-in user: the service's user object as received.

#include <nlohmann/json.hpp>

namespace zevo::ui {

struct SessionUser {
  nlohmann::json object = nlohmann::json::object();

  // The member "id" as an integer; 0 when absent or not a number.
  long long id() const {
    auto it = object.find("id");
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) return static_cast<long long>(it->get<double>());
    return 0;
  }
  bool operator==(const SessionUser&) const = default;
};

}  // namespace zevo::ui
