#pragma once
// Views: light immutable descriptions of some UI (a type, a key and
// inputs). The element tree (element.h) keeps the live instances and their
// state; render views make and update render nodes.

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

class Element;
class StatefulElement;
using BuildContext = Element;

class View;
using ViewPtr = std::shared_ptr<const View>;

class View {
 public:
  virtual ~View() = default;
  virtual std::unique_ptr<Element> createElement() const = 0;
  Key key;
};

// Whether `next` may update the element that now shows `prev`.
bool canUpdate(const View& prev, const View& next);

class StatelessView : public View {
 public:
  virtual ViewPtr build(BuildContext& ctx) const = 0;
  std::unique_ptr<Element> createElement() const override;
};

// State lives as long as its element: created once, kept across rebuilds by
// type and key, disposed when the element leaves the tree.
class StateBase : public std::enable_shared_from_this<StateBase> {
 public:
  virtual ~StateBase() = default;
  virtual void initState() {}
  // After initState and whenever an inherited value it depends on changes.
  virtual void didChangeDependencies() {}
  // Taken out of the tree; may come back (activate) in the same frame when a
  // global key moves it, else it is disposed.
  virtual void deactivate() {}
  virtual void activate() {}
  virtual void dispose() {}
  virtual ViewPtr build(BuildContext& ctx) = 0;

  // Runs `fn` (if any) and schedules a rebuild. Ignored once disposed, so a
  // late answer cannot touch a dead screen; check mounted() to skip work.
  void setState(const std::function<void()>& fn = {});
  bool mounted() const { return element_ != nullptr; }
  BuildContext& context() const;
  // A handle for late answers (timers, replies): lock() fails once the state
  // is gone, and mounted() is false once it has been disposed.
  template <typename S>
  std::weak_ptr<S> weakThis() {
    return std::static_pointer_cast<S>(shared_from_this());
  }

 protected:
  const View& viewBase() const;

 private:
  friend class StatefulElement;
  virtual void updateFrom(const View& old) = 0;
  StatefulElement* element_ = nullptr;
};

template <typename V>
class State : public StateBase {
 public:
  const V& view() const { return static_cast<const V&>(viewBase()); }
  // The parent rebuilt with new inputs; `old` holds the previous ones.
  virtual void didUpdateView(const V& old) { (void)old; }

 private:
  void updateFrom(const View& old) final { didUpdateView(static_cast<const V&>(old)); }
};

class StatefulView : public View {
 public:
  virtual std::unique_ptr<StateBase> createState() const = 0;
  std::unique_ptr<Element> createElement() const override;
};

// Gives descendants a value; those that read it with dependOn<T>() rebuild
// when updateShouldNotify says the value changed.
class InheritedView : public View {
 public:
  explicit InheritedView(ViewPtr c) : child(std::move(c)) {}
  virtual bool updateShouldNotify(const InheritedView& old) const = 0;
  std::unique_ptr<Element> createElement() const override;
  ViewPtr child;
};

// Views that own a render node.
class RenderView : public View {
 public:
  virtual RenderNodePtr createRenderNode(BuildContext& ctx) const = 0;
  virtual void updateRenderNode(BuildContext& ctx, RenderNode& node) const {
    (void)ctx;
    (void)node;
  }
};

class LeafRenderView : public RenderView {
 public:
  std::unique_ptr<Element> createElement() const override;
};

class SingleChildRenderView : public RenderView {
 public:
  explicit SingleChildRenderView(ViewPtr c = nullptr) : child(std::move(c)) {}
  std::unique_ptr<Element> createElement() const override;
  ViewPtr child;
};

class MultiChildRenderView : public RenderView {
 public:
  explicit MultiChildRenderView(std::vector<ViewPtr> c = {}) : children(std::move(c)) {}
  std::unique_ptr<Element> createElement() const override;
  std::vector<ViewPtr> children;
};

// Writes layout data for its parent (flex factor, stack position) into the
// render node of its child.
class ParentDataView : public View {
 public:
  explicit ParentDataView(ViewPtr c) : child(std::move(c)) {}
  virtual void applyParentData(ParentData& data) const = 0;
  std::unique_ptr<Element> createElement() const override;
  ViewPtr child;
};

}  // namespace zevo::kit
