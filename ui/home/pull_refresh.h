#pragma once
// The pull-down refresh of the home page and the mix page: a drag past the
// top of the list pulls a small ring down with it; let go 40 px down, it
// stays and turns (a 2.5 px stroke) while the page's refresh runs, then
// closes. Main thread only.

#include <functional>
#include <memory>

#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// Where the ring rests while the refresh runs, below the list's top edge.
inline constexpr double kPullRefreshDisplacement = 40;
inline constexpr double kPullRefreshStroke = 2.5;

// Owns the pull-down and runs `refresh` (a fresh task each time) once it is
// let go armed; it closes when the task ends, also after a failure. A
// second pull while one runs does nothing.
class PullRefresh {
 public:
  explicit PullRefresh(std::function<kit::Task<void>()> refresh);
  ~PullRefresh();
  PullRefresh(const PullRefresh&) = delete;
  PullRefresh& operator=(const PullRefresh&) = delete;

  // For ScrollOptions::overscroll of the page's list.
  std::shared_ptr<kit::PullToRefresh> handoff() const { return pull_; }
  bool refreshing() const { return pull_->refreshing(); }
  // The ring, to be stacked over the list; `top` is the list's top edge in
  // the stack (below a pinned header).
  kit::ViewPtr indicator(kit::Color ring, kit::Color disc, double top = 0) const;

 private:
  std::function<kit::Task<void>()> refresh_;
  std::shared_ptr<kit::PullToRefresh> pull_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  kit::TaskScope scope_;  // last: a running refresh dies first
};

}  // namespace zevo::ui
