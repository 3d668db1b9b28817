#pragma once
// Overlays: a stack of entries above the app (routes, menus, snack bars,
// tooltips). Entries below the topmost opaque one are not built, unless they
// keep their state, in which case they stay laid out but hidden, muted and
// untouchable. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

class OverlayHost;

class OverlayEntry : public ChangeNotifier {
 public:
  using Builder = std::function<ViewPtr(BuildContext&)>;
  explicit OverlayEntry(Builder b, bool opaque = false, bool maintainState = false);
  // Takes the entry out of its overlay (no-op when not in one).
  void remove();
  // Rebuilds the entry's subtree.
  void markNeedsBuild() { notify_listeners(); }
  void setOpaque(bool o);
  bool opaque() const { return opaque_; }
  bool maintainState() const { return maintainState_; }
  bool mounted() const { return host_ != nullptr; }
  const Builder& builder() const { return builder_; }
  std::int64_t serial() const { return serial_; }

 private:
  friend class OverlayHost;
  Builder builder_;
  bool opaque_, maintainState_;
  OverlayHost* host_ = nullptr;
  std::int64_t serial_;
};
using OverlayEntryPtr = std::shared_ptr<OverlayEntry>;

// Implemented by overlay-like states (the overlay and the navigator).
class OverlayHost {
 public:
  virtual ~OverlayHost();
  // Adds `e` on top, or just above `above` when given.
  void insert(OverlayEntryPtr e, const OverlayEntry* above = nullptr);
  void remove(OverlayEntry* e);
  const std::vector<OverlayEntryPtr>& entries() const { return entries_; }

 protected:
  // Called when the entry list or an entry's opacity changed.
  virtual void entriesChanged() = 0;
  // The stack of entries as views.
  ViewPtr buildEntries() const;

 private:
  friend class OverlayEntry;
  std::vector<OverlayEntryPtr> entries_;
};

// The nearest overlay host above `ctx` (nullptr when none).
OverlayHost* overlayOf(BuildContext& ctx);

ViewPtr overlay(std::vector<OverlayEntryPtr> initial = {});

// Keeps its child laid out (and its state) but neither paints nor hit-tests
// it while `offstage`.
ViewPtr offstage(bool offstage, ViewPtr child);

class RenderOffstage : public RenderProxy {
 public:
  explicit RenderOffstage(bool off) : off_(off) {}
  void setOffstage(bool off);
  bool offstage() const { return off_; }
  bool hitTest(HitTestResult& r, Offset p) override { return off_ ? false : RenderProxy::hitTest(r, p); }

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  bool off_;
};

}  // namespace zevo::kit
