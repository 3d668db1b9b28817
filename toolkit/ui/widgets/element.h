#pragma once
// Elements: the live instances behind views. On a rebuild each element
// matches the new views to its children by type and key, updating, creating
// or deactivating them; deactivated elements are unmounted (their state
// disposed) at the end of the build unless a global key brings them back.
// Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

class BuildOwner;
class RenderElement;
class FrameScheduler;
class FocusManager;
class PointerRouter;

class Element {
 public:
  explicit Element(ViewPtr view);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const View& view() const { return *view_; }
  const ViewPtr& viewPtr() const { return view_; }
  Element* parent() const { return parent_; }
  int depth() const { return depth_; }
  BuildOwner* owner() const { return owner_; }
  bool mounted() const { return lifecycle_ == Lifecycle::active; }
  bool dirty() const { return dirty_; }

  virtual void mount(Element* parent, BuildOwner* owner);
  virtual void update(ViewPtr next);
  // Creates and mounts the element of a tree's root view.
  static std::unique_ptr<Element> mountRoot(const ViewPtr& view, BuildOwner& owner);
  void markNeedsBuild();
  void rebuild();
  virtual void visitChildren(const std::function<void(Element&)>& fn) { (void)fn; }

  // The nearest render node at or below this element (null before mount).
  virtual RenderNode* renderNode() const = 0;
  // A descendant's render node identity changed; render elements resync.
  virtual void renderChildrenChanged();

  // Build context: the nearest ancestor inherited view of type T, making this
  // element rebuild when it changes; nullptr when there is none.
  template <typename T>
  const T* dependOn() {
    return static_cast<const T*>(dependOnType(typeid(T)));
  }
  // The same without a dependency.
  template <typename T>
  const T* findInherited() const {
    return static_cast<const T*>(findInheritedType(typeid(T)));
  }
  template <typename S>
  S* findAncestorState() const;
  // Measures this element's box in the coordinates of `ancestor` (null: root)
  // after layout; an empty rect before.
  Rect boundsIn(const RenderNode* ancestor = nullptr) const;

  // Counters for tests.
  int debugBuildCount() const { return buildCount_; }

  // Lifecycle steps, driven by parents and the build owner.
  virtual void didChangeDependencies() { markNeedsBuild(); }
  virtual void deactivate();
  virtual void activate();
  virtual void unmount();
  void reparent(Element* parent);
  void updateDepth(int depth);
  // Takes a child away for a global-key move; returns null when not a child.
  virtual std::unique_ptr<Element> forgetChild(Element& child) = 0;

 protected:
  friend class BuildOwner;
  enum class Lifecycle { initial, active, inactive, defunct };

  // Returns the element now showing `next` (null when `next` is null).
  std::unique_ptr<Element> updateChild(std::unique_ptr<Element> child, const ViewPtr& next);
  std::unique_ptr<Element> inflate(const ViewPtr& next);
  void deactivateChild(std::unique_ptr<Element> child);

  virtual void performRebuild() {}

  ViewPtr view_;
  Element* parent_ = nullptr;
  BuildOwner* owner_ = nullptr;
  int depth_ = 0;
  bool dirty_ = true;
  Lifecycle lifecycle_ = Lifecycle::initial;
  int buildCount_ = 0;

 private:
  friend class InheritedElement;
  const View* dependOnType(const std::type_info& t);
  const View* findInheritedType(const std::type_info& t) const;
  std::set<class InheritedElement*> dependencies_;
};

// Elements that build one child (stateless, stateful, inherited, parent data).
class ComponentElement : public Element {
 public:
  using Element::Element;
  RenderNode* renderNode() const override { return child_ ? child_->renderNode() : nullptr; }
  void visitChildren(const std::function<void(Element&)>& fn) override {
    if (child_) fn(*child_);
  }
  Element* child() const { return child_.get(); }
  void mount(Element* parent, BuildOwner* owner) override;

 protected:
  virtual ViewPtr build() = 0;
  void performRebuild() override;
  std::unique_ptr<Element> child_;

 public:
  std::unique_ptr<Element> forgetChild(Element& child) override;
  void unmount() override;
};

class StatelessElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;
  void update(ViewPtr next) override;

 protected:
  ViewPtr build() override;
};

class StatefulElement : public ComponentElement {
 public:
  explicit StatefulElement(ViewPtr view);
  ~StatefulElement() override;
  StateBase& state() const { return *state_; }
  void mount(Element* parent, BuildOwner* owner) override;
  void update(ViewPtr next) override;

 protected:
  ViewPtr build() override;
  void performRebuild() override;

 public:
  void didChangeDependencies() override;
  void deactivate() override;
  void activate() override;
  void unmount() override;


 private:
  std::shared_ptr<StateBase> state_;
  bool dependenciesChanged_ = false;
};

class InheritedElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;
  void update(ViewPtr next) override;
  void addDependent(Element* e) { dependents_.insert(e); }
  void removeDependent(Element* e) { dependents_.erase(e); }

 protected:
  ViewPtr build() override;

 public:
  void unmount() override;

 private:
  std::set<Element*> dependents_;
};

class ParentDataElement : public ComponentElement {
 public:
  using ComponentElement::ComponentElement;
  void update(ViewPtr next) override;
  void applyTo(RenderNode& node) const;

 protected:
  ViewPtr build() override;
};

// Elements that own a render node; their children's nodes become its children.
class RenderElement : public Element {
 public:
  using Element::Element;
  RenderNode* renderNode() const override { return node_.get(); }
  const RenderNodePtr& node() const { return node_; }
  void mount(Element* parent, BuildOwner* owner) override;
  void update(ViewPtr next) override;
  void renderChildrenChanged() override;

 protected:
  virtual void mountChildren() {}
  virtual void updateChildren() {}
  virtual void syncRenderChildren() {}
  // The render node of `child` with parent data from the elements between.
  RenderNodePtr childNode(Element& child) const;
  RenderNodePtr node_;

 public:
  void unmount() override;
};

class LeafRenderElement : public RenderElement {
 public:
  using RenderElement::RenderElement;

 public:
  std::unique_ptr<Element> forgetChild(Element&) override { return nullptr; }
};

class SingleChildRenderElement : public RenderElement {
 public:
  using RenderElement::RenderElement;
  void visitChildren(const std::function<void(Element&)>& fn) override {
    if (child_) fn(*child_);
  }

 protected:
  void mountChildren() override;
  void updateChildren() override;
  void syncRenderChildren() override;
  std::unique_ptr<Element> child_;

 public:
  std::unique_ptr<Element> forgetChild(Element& child) override;
  void unmount() override;
};

class MultiChildRenderElement : public RenderElement {
 public:
  using RenderElement::RenderElement;
  void visitChildren(const std::function<void(Element&)>& fn) override {
    for (auto& c : children_) fn(*c);
  }
  const std::vector<std::unique_ptr<Element>>& childElements() const { return children_; }

 protected:
  void mountChildren() override;
  void updateChildren() override;
  void syncRenderChildren() override;

 public:
  std::unique_ptr<Element> forgetChild(Element& child) override;
  void unmount() override;

 private:
  void reconcile(const std::vector<ViewPtr>& next);
  std::vector<std::unique_ptr<Element>> children_;
  bool syncSuppressed_ = false;
};

// Schedules and runs rebuilds of dirty elements, shallowest first.
class BuildOwner {
 public:
  BuildOwner() = default;
  ~BuildOwner();
  void scheduleBuildFor(Element* e);
  void forget(Element* e);
  void buildScope();
  bool hasDirtyElements() const { return !dirty_.empty(); }
  bool building() const { return building_; }
  void setOnNeedsBuild(std::function<void()> fn) { onNeedsBuild_ = std::move(fn); }
  // Unmounts everything deactivated during the build.
  void finalizeTree();
  // The frame scheduler of the tree (tickers, animation controllers).
  void setScheduler(FrameScheduler* s) { scheduler_ = s; }
  FrameScheduler* scheduler() const { return scheduler_; }
  void setFocusManager(FocusManager* f) { focus_ = f; }
  FocusManager* focusManager() const { return focus_; }
  void setPointerRouter(PointerRouter* r) { router_ = r; }
  PointerRouter* pointerRouter() const { return router_; }

 private:
  friend class Element;
  std::vector<Element*> dirty_;
  std::vector<std::unique_ptr<Element>> inactive_;
  bool building_ = false;
  std::function<void()> onNeedsBuild_;
  FrameScheduler* scheduler_ = nullptr;
  FocusManager* focus_ = nullptr;
  PointerRouter* router_ = nullptr;
};

// The scheduler of the tree `ctx` belongs to; the tree must have one (every
// UiRoot does).
FrameScheduler& schedulerOf(const BuildContext& ctx);

// The state of the element now holding `key`, when it is a state of type S.
template <typename S>
S* stateOf(const GlobalKey& key) {
  auto* se = dynamic_cast<StatefulElement*>(key.currentElement());
  return se ? dynamic_cast<S*>(&se->state()) : nullptr;
}

template <typename S>
S* Element::findAncestorState() const {
  for (Element* e = parent_; e; e = e->parent_)
    if (auto* se = dynamic_cast<StatefulElement*>(e))
      if (auto* s = dynamic_cast<S*>(&se->state())) return s;
  return nullptr;
}

}  // namespace zevo::kit
