#pragma once
// Back actions a page takes for itself before its route closes (a page
// leaving a selection mode): a page finds the route it sits in, adds a
// handler to it, and back controls and keys ask through maybePop, which
// gives the route in front the first say. Main thread only.

#include <functional>
#include <memory>

#include "toolkit/ui/overlays/navigator.h"

namespace zevo::kit {

// The page route a context sits in and its navigator; empty outside one.
struct RouteRef {
  std::weak_ptr<Route> route;
  NavigatorState* navigator = nullptr;
  bool operator==(const RouteRef& o) const {
    return navigator == o.navigator && !route.owner_before(o.route) && !o.route.owner_before(route);
  }
};

// Page routes give their entries this scope.
ViewPtr routeScope(RouteRef ref, ViewPtr child);
RouteRef routeOf(BuildContext& ctx);

// The route is in front: the top route of its navigator that is not leaving.
bool isCurrentRoute(const RouteRef& ref);

// `handler` returns true when it took the back action. Handlers added last
// are asked first; only those of the route in front are asked.
int addBackHandler(const RouteRef& ref, std::function<bool()> handler);
void removeBackHandler(int id);

// A back action: the front route's handlers first, else pop. True when a
// handler took it or a route left.
bool maybePop(NavigatorState& navigator);

}  // namespace zevo::kit
