/*
 * Keeps one list of back handlers for all navigators, each tied weakly to a route, and lets those
 * of the front route act before the navigator pops. addBackHandler appends to the list and
 * maybePop walks it from the end.
 */
#include "toolkit/ui/overlays/route_back.h"

#include <algorithm>
#include <vector>

#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

struct Handler {
  std::weak_ptr<Route> route;
  int id;
  std::function<bool()> fn;
};

// Main thread only; handlers of routes that are gone are dropped.
std::vector<Handler>& handlers() {
  static std::vector<Handler> all;
  std::erase_if(all, [](const Handler& h) { return h.route.expired(); });
  return all;
}

Route* frontRoute(const NavigatorState& nav) {
  const auto& routes = nav.routes();
  // Routes on their way out can still be in the list, so the topmost active one counts as the
  // front.
  for (auto it = routes.rbegin(); it != routes.rend(); ++it)
    if ((*it)->isActive()) return it->get();
  return nullptr;
}

int nextId = 1;

}  // namespace

ViewPtr routeScope(RouteRef ref, ViewPtr child) {
  return provide(std::move(ref), std::move(child));
}

RouteRef routeOf(BuildContext& ctx) {
  const RouteRef* r = watch<RouteRef>(ctx);
  return r ? *r : RouteRef{};
}

bool isCurrentRoute(const RouteRef& ref) {
  auto route = ref.route.lock();
  return route && ref.navigator && route->isActive() && frontRoute(*ref.navigator) == route.get();
}

int addBackHandler(const RouteRef& ref, std::function<bool()> handler) {
  // Real ids start at 1, so 0 means nothing was added, and removing 0 has no effect.
  if (ref.route.expired()) return 0;
  const int id = nextId++;
  handlers().push_back({ref.route, id, std::move(handler)});
  return id;
}

void removeBackHandler(int id) {
  std::erase_if(handlers(), [id](const Handler& h) { return h.id == id; });
}

bool maybePop(NavigatorState& navigator) {
  if (Route* front = frontRoute(navigator)) {
    // A copy: a handler may add or remove handlers.
    const std::vector<Handler> all = handlers();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      // With handlers 1, 2 and 3 on the front route, 3 is asked first, and 2 only if 3 returns
      // false.
      if (it->route.lock().get() == front && it->fn && it->fn()) return true;
    }
  }
  return navigator.pop();
}

}  // namespace zevo::kit
