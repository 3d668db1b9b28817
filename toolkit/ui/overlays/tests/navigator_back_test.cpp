// A back action asks the route in front first: a page takes it for itself
// (leaving a mode) or the route leaves; routes below are never asked.
#include <gtest/gtest.h>

#include "toolkit/async/clock.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/overlays/route_back.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

TEST(NavigatorBack, BackAsksTheFrontRoutesHandlersBeforeItPops) {
  VirtualClock clock;
  ClockOverride useClock{clock};
  UiRoot root;
  BuildContext* home = nullptr;
  // The home page's own context, inside its route.
  root.setView(navigator([&](BuildContext&) {
    return builder([&](BuildContext& ctx) {
      home = &ctx;
      return text("home");
    });
  }));
  double now = 0;
  auto settle = [&] {
    for (int i = 0; i < 200; ++i) {
      root.beginFrame(FrameTime(std::int64_t(now * 1000)));
      testing::pump(root, {400, 300});
      now += 16;
      if (!root.needsFrame()) break;
    }
  };
  settle();
  NavigatorState& nav = *navigatorOf(*home);
  RouteRef found;
  auto page = std::make_shared<PageRoute>([&](BuildContext&) {
    return builder([&](BuildContext& ctx) {
      found = routeOf(ctx);
      return text("details");
    });
  });
  nav.push(page);
  settle();
  ASSERT_EQ(found.route.lock(), page);
  const RouteRef homeRoute = routeOf(*home);
  EXPECT_EQ(homeRoute.route.lock(), nav.routes().front());
  EXPECT_TRUE(isCurrentRoute(found));
  EXPECT_FALSE(isCurrentRoute(homeRoute));
  EXPECT_FALSE(isCurrentRoute(RouteRef{})) << "outside a route";

  int homeAsked = 0, taken = 0;
  bool take = true;
  const int homeId = addBackHandler(homeRoute, [&] { return ++homeAsked > 0; });
  addBackHandler(found, [&] { return take && ++taken > 0; });
  EXPECT_TRUE(maybePop(nav));
  settle();
  EXPECT_EQ(taken, 1);
  EXPECT_EQ(nav.routes().size(), 2u) << "the page took it";
  take = false;  // nothing left to leave: back closes the page
  EXPECT_TRUE(maybePop(nav));
  settle();
  EXPECT_EQ(nav.routes().size(), 1u);
  EXPECT_FALSE(isCurrentRoute(found));
  EXPECT_TRUE(isCurrentRoute(homeRoute));
  EXPECT_EQ(homeAsked, 0) << "a route behind is never asked";
  page.reset();  // the closed page's handler goes with it
  EXPECT_TRUE(maybePop(nav)) << "the home route's own handler takes it";
  EXPECT_EQ(homeAsked, 1);
  removeBackHandler(homeId);
  EXPECT_FALSE(maybePop(nav)) << "nothing to take it, nothing to pop";
  root.setView(nullptr);
}

}  // namespace
}  // namespace zevo::kit
