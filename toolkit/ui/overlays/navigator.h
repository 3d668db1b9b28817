#pragma once
// A navigator: a stack of routes on an overlay, with push/pop, opaque and
// translucent routes and enter/exit transitions; and the usual transient
// routes on top of it: dialogs, bottom sheets and popup menus. Snack bars and
// tooltips are overlay entries. Main thread only.

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/overlays/overlay.h"
#include "toolkit/ui/painting/decoration.h"
#include "toolkit/ui/text/text_style.h"

namespace zevo::kit {

class NavigatorState;

class Route : public std::enable_shared_from_this<Route> {
 public:
  virtual ~Route();
  // Called with the result when the route is popped (empty when dismissed).
  std::function<void(const std::any&)> onComplete;
  Duration transitionDuration = std::chrono::milliseconds(250);
  Duration reverseTransitionDuration = std::chrono::milliseconds(200);

  bool isActive() const { return navigator_ != nullptr && !popping_; }
  // 0 → 1 while entering, 1 → 0 while leaving.
  AnimationController* animation() const { return controller_.get(); }

 protected:
  // The entries this route shows, bottom first.
  virtual std::vector<OverlayEntryPtr> createEntries() = 0;
  // Whether routes below may stop painting once this one has entered.
  virtual bool opaque() const = 0;
  NavigatorState* navigator() const { return navigator_; }

 private:
  friend class NavigatorState;
  NavigatorState* navigator_ = nullptr;
  std::vector<OverlayEntryPtr> entries_;
  std::unique_ptr<AnimationController> controller_;
  Subscription statusSub_;
  bool popping_ = false;
};
using RoutePtr = std::shared_ptr<Route>;

// A full-screen page that fades and rises in.
class PageRoute : public Route {
 public:
  explicit PageRoute(OverlayEntry::Builder builder, bool maintainState = true)
      : builder_(std::move(builder)), maintainState_(maintainState) {}

 protected:
  std::vector<OverlayEntryPtr> createEntries() override;
  bool opaque() const override { return true; }

 private:
  OverlayEntry::Builder builder_;
  bool maintainState_;
};

class NavigatorState;
NavigatorState* navigatorOf(BuildContext& ctx);

class NavigatorState : public State<class NavigatorView>, public OverlayHost {
 public:
  void push(RoutePtr route);
  // Pops the top route with `result`; false when only one route is left.
  bool pop(std::any result = {});
  bool canPop() const { return activeCount() > 1; }
  // Pops the given route wherever it is (a dialog closing itself).
  void removeRoute(const Route* route, std::any result = {});
  const std::vector<RoutePtr>& routes() const { return routes_; }

  void initState() override;
  void dispose() override;
  ViewPtr build(BuildContext& ctx) override;

 protected:
  void entriesChanged() override { setState(); }

 private:
  void install(const RoutePtr& r, bool animate);
  void finishPop(const RoutePtr& r);
  size_t activeCount() const;
  std::vector<RoutePtr> routes_;
};

class NavigatorView : public StatefulView {
 public:
  explicit NavigatorView(OverlayEntry::Builder home) : home(std::move(home)) {}
  OverlayEntry::Builder home;
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<NavigatorState>(); }
};

ViewPtr navigator(OverlayEntry::Builder home);

// ---- dialogs, sheets, menus ----

// Dialog limits inside a window of `screen`: width ≤ screen − 48 (at least
// 280) and ≤ maxWidth; height ≤ screen − 40 (at least 220).
BoxConstraints dialogConstraints(Size screen, double maxWidth = 460);

struct DialogOptions {
  Color barrierColor = Color::fromARGB(0x8A000000);
  bool barrierDismissible = true;
  double maxWidth = 460;  // 680 for wide dialogs
};
RoutePtr showDialog(BuildContext& ctx, OverlayEntry::Builder builder, DialogOptions options = {});

struct SheetOptions {
  double maxWidth = 560;           // 460..580 in the app's sheets
  double maxHeightFraction = 0.9;  // of the window
  Color barrierColor = Color::fromARGB(0x8A000000);
};
RoutePtr showBottomSheet(BuildContext& ctx, OverlayEntry::Builder builder, SheetOptions options = {});

struct MenuItem {
  std::string label;
  std::string secondLine;  // two-line rows when set
  bool enabled = true;
  bool divider = false;  // a divider row instead of an item
  std::function<void()> onSelected;
  // Before the label (10 px apart) and at the row's end; none when null.
  ViewPtr leading, trailing;
  // Drawn as it is instead of the label, leading and trailing, never
  // selectable (a heading row); none when null.
  ViewPtr content;
  // The row's height; none: the standard one or two-line height (a
  // divider's: kMenuDividerHeight).
  std::optional<double> height;
};
struct MenuOptions {
  double width = 240;
  TextStyle style;
  Color background = Color::fromARGB(0xFF2A2A30);
  double radius = 12;
  std::optional<Color> border;  // a 1 px border inside the edge
  BoxShadow shadow{.color = Color{0, 0, 0, 0.35}, .offset = {0, 4}, .blurRadius = 16};
  double verticalPadding = 8;  // above the first and below the last row
  double disabledLeadingOpacity = 0.38;  // of a disabled row's leading view
  // Where the menu's top-left corner goes from the anchor's; none: below
  // the anchor, or above it when it does not fit below.
  std::optional<Offset> offset;
};
inline constexpr double kMenuRowHeight = 48;
inline constexpr double kMenuTwoLineHeight = 64;
inline constexpr double kMenuDividerHeight = 9;
// Where a menu of `size` opens for an anchor (root coordinates) in `screen`:
// at `offset` from the anchor's top-left corner when given, else below the
// anchor when it fits, else above; kept 8 px inside the window.
Rect menuPosition(const Rect& anchor, Size size, Size screen,
                  std::optional<Offset> offset = std::nullopt);
RoutePtr showMenu(BuildContext& ctx, Rect anchor, std::vector<MenuItem> items, MenuOptions options = {});

struct SnackBarOptions {
  Duration duration = std::chrono::seconds(4);
  std::string actionLabel;
  std::function<void()> onAction;
  double radius = 16;
  TextStyle style;
  Color background = Color::fromARGB(0xFF323238);
  // Its distance from the overlay's bottom edge (above a bar kept clear).
  double bottomMargin = 16;
};
// Shows `message` at the bottom of the nearest overlay, replacing a snack bar
// already shown there; it leaves after `duration`.
OverlayEntryPtr showSnackBar(BuildContext& ctx, std::string message, SnackBarOptions options = {});
// Removes the snack bar shown at the nearest overlay, if any.
void hideSnackBar(BuildContext& ctx);

struct TooltipOptions {
  Duration wait = std::chrono::milliseconds(500);  // 650 for some controls
  TextStyle style;
  Color background = Color::fromARGB(0xE6202024);
};
// Shows `message` near the child after the pointer rests on it for `wait`.
// A route pushed on any navigator hides every tooltip shown or waiting, so
// none is left over a dialog or a page that covers its control.
ViewPtr tooltip(std::string message, ViewPtr child, TooltipOptions options = {});
void dismissTooltips();

}  // namespace zevo::kit
