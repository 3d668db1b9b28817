#include "toolkit/ui/widgets/element.h"

#include <algorithm>

namespace zevo::kit {

bool canUpdate(const View& prev, const View& next) { return typeid(prev) == typeid(next) && prev.key == next.key; }

// Elements are made without their view; inflate() hands them the owning
// pointer before mounting.
std::unique_ptr<Element> StatelessView::createElement() const {
  return std::make_unique<StatelessElement>(nullptr);
}

std::unique_ptr<Element> StatefulView::createElement() const {
  return std::make_unique<StatefulElement>(nullptr);
}
std::unique_ptr<Element> InheritedView::createElement() const {
  return std::make_unique<InheritedElement>(nullptr);
}
std::unique_ptr<Element> LeafRenderView::createElement() const {
  return std::make_unique<LeafRenderElement>(nullptr);
}
std::unique_ptr<Element> SingleChildRenderView::createElement() const {
  return std::make_unique<SingleChildRenderElement>(nullptr);
}
std::unique_ptr<Element> MultiChildRenderView::createElement() const {
  return std::make_unique<MultiChildRenderElement>(nullptr);
}
std::unique_ptr<Element> ParentDataView::createElement() const {
  return std::make_unique<ParentDataElement>(nullptr);
}

void StateBase::setState(const std::function<void()>& fn) {
  if (!element_) return;
  if (fn) fn();
  element_->markNeedsBuild();
}

BuildContext& StateBase::context() const { return *element_; }
const View& StateBase::viewBase() const { return element_->view(); }

// ---- Element ----

Element::Element(ViewPtr view) : view_(std::move(view)) {}

Element::~Element() {
  if (owner_) owner_->forget(this);
  if (GlobalKeySlot* g = view_ ? view_->key.global() : nullptr; g && g->element == this) g->element = nullptr;
  // Dependencies are dropped in unmount(); an element destroyed without
  // one (owner teardown) must not touch ancestors that may be gone.
}

void Element::mount(Element* parent, BuildOwner* owner) {
  parent_ = parent;
  owner_ = owner;
  depth_ = parent ? parent->depth_ + 1 : 0;
  lifecycle_ = Lifecycle::active;
  if (GlobalKeySlot* g = view_->key.global()) g->element = this;
}

void Element::update(ViewPtr next) { view_ = std::move(next); }

std::unique_ptr<Element> Element::mountRoot(const ViewPtr& view, BuildOwner& owner) {
  auto e = view->createElement();
  e->view_ = view;
  e->mount(nullptr, &owner);
  return e;
}

void Element::markNeedsBuild() {
  if (lifecycle_ != Lifecycle::active || dirty_ || !owner_) return;
  dirty_ = true;
  owner_->scheduleBuildFor(this);
}

void Element::rebuild() {
  if (lifecycle_ != Lifecycle::active || !dirty_) return;
  ++buildCount_;
  performRebuild();
  dirty_ = false;
}

void Element::renderChildrenChanged() {
  if (parent_) parent_->renderChildrenChanged();
}

std::unique_ptr<Element> Element::updateChild(std::unique_ptr<Element> child, const ViewPtr& next) {
  if (!next) {
    if (child) deactivateChild(std::move(child));
    return nullptr;
  }
  if (child) {
    if (child->view_ == next) return child;
    if (canUpdate(*child->view_, *next)) {
      child->update(next);
      return child;
    }
    deactivateChild(std::move(child));
  }
  return inflate(next);
}

std::unique_ptr<Element> Element::inflate(const ViewPtr& next) {
  if (GlobalKeySlot* g = next->key.global(); g && g->element && typeid(g->element->view()) == typeid(*next)) {
    Element* e = g->element;
    std::unique_ptr<Element> taken;
    if (e->lifecycle_ == Lifecycle::inactive) {
      auto& list = owner_->inactive_;
      auto it = std::find_if(list.begin(), list.end(), [e](auto& p) { return p.get() == e; });
      if (it != list.end()) {
        taken = std::move(*it);
        list.erase(it);
      } else if (e->parent_) {
        // Inside a subtree that was just taken out (a wrapper that went):
        // only the subtree's top is on the list; take it from its parent.
        if (RenderNode* n = e->renderNode(); n && n->parent()) n->parent()->removeChild(n);
        taken = e->parent_->forgetChild(*e);
      }
    } else if (e->parent_ && e->parent_ != this) {
      Element* oldParent = e->parent_;
      if (RenderNode* n = e->renderNode(); n && n->parent()) n->parent()->removeChild(n);
      taken = oldParent->forgetChild(*e);
      if (taken) oldParent->renderChildrenChanged();
    }
    if (taken) {
      taken->reparent(this);
      if (taken->view_ != next) taken->update(next);
      return taken;
    }
  }
  auto e = next->createElement();
  e->view_ = next;
  e->mount(this, owner_);
  return e;
}

void Element::deactivateChild(std::unique_ptr<Element> child) {
  // Only the subtree's top node leaves its render parent; the nodes inside
  // stay linked so a global-key move can bring the whole subtree back.
  if (RenderNode* n = child->renderNode(); n && n->parent()) n->parent()->removeChild(n);
  child->deactivate();
  child->parent_ = nullptr;
  owner_->inactive_.push_back(std::move(child));
}

void Element::deactivate() {
  lifecycle_ = Lifecycle::inactive;
  for (auto* d : dependencies_) d->removeDependent(this);
  dependencies_.clear();
  visitChildren([](Element& c) { c.deactivate(); });
}

void Element::activate() {
  lifecycle_ = Lifecycle::active;
  visitChildren([](Element& c) { c.activate(); });
  // Dependencies were dropped on deactivation: read them again.
  dirty_ = false;
  markNeedsBuild();
}

void Element::reparent(Element* parent) {
  parent_ = parent;
  owner_ = parent->owner_;
  updateDepth(parent->depth_ + 1);
  if (lifecycle_ == Lifecycle::inactive) activate();
}

void Element::updateDepth(int depth) {
  depth_ = depth;
  visitChildren([depth](Element& c) { c.updateDepth(depth + 1); });
}

void Element::unmount() {
  lifecycle_ = Lifecycle::defunct;
  if (GlobalKeySlot* g = view_->key.global(); g && g->element == this) g->element = nullptr;
  for (auto* d : dependencies_) d->removeDependent(this);
  dependencies_.clear();
  if (owner_) owner_->forget(this);
}

const View* Element::dependOnType(const std::type_info& t) {
  for (Element* e = parent_; e; e = e->parent_) {
    if (typeid(*e->view_) == t) {
      auto* ie = static_cast<InheritedElement*>(e);
      ie->addDependent(this);
      dependencies_.insert(ie);
      return e->view_.get();
    }
  }
  return nullptr;
}

const View* Element::findInheritedType(const std::type_info& t) const {
  for (Element* e = parent_; e; e = e->parent_)
    if (typeid(*e->view_) == t) return e->view_.get();
  return nullptr;
}

Rect Element::boundsIn(const RenderNode* ancestor) const {
  RenderNode* n = renderNode();
  if (!n || !n->hasLaidOut()) return {};
  return n->rectIn(ancestor);
}

// ---- Components ----

void ComponentElement::mount(Element* parent, BuildOwner* owner) {
  Element::mount(parent, owner);
  dirty_ = true;
  rebuild();
}

void ComponentElement::performRebuild() {
  ViewPtr built = build();
  RenderNode* before = child_ ? child_->renderNode() : nullptr;
  child_ = updateChild(std::move(child_), built);
  RenderNode* after = child_ ? child_->renderNode() : nullptr;
  if (before != after && parent_) parent_->renderChildrenChanged();
}

std::unique_ptr<Element> ComponentElement::forgetChild(Element& c) {
  if (child_.get() != &c) return nullptr;
  return std::move(child_);
}

void ComponentElement::unmount() {
  if (child_) {
    child_->unmount();
    child_.reset();
  }
  Element::unmount();
}

void StatelessElement::update(ViewPtr next) {
  Element::update(std::move(next));
  dirty_ = true;
  rebuild();
}

ViewPtr StatelessElement::build() { return static_cast<const StatelessView&>(*view_).build(*this); }

StatefulElement::StatefulElement(ViewPtr view) : ComponentElement(std::move(view)) {}

StatefulElement::~StatefulElement() {
  if (state_) state_->element_ = nullptr;
}

void StatefulElement::mount(Element* parent, BuildOwner* owner) {
  Element::mount(parent, owner);
  state_ = static_cast<const StatefulView&>(*view_).createState();
  state_->element_ = this;
  state_->initState();
  state_->didChangeDependencies();
  dirty_ = true;
  rebuild();
}

void StatefulElement::update(ViewPtr next) {
  ViewPtr old = view_;
  Element::update(std::move(next));
  state_->updateFrom(*old);
  dirty_ = true;
  rebuild();
}

ViewPtr StatefulElement::build() { return state_->build(*this); }

void StatefulElement::performRebuild() {
  if (dependenciesChanged_) {
    dependenciesChanged_ = false;
    state_->didChangeDependencies();
  }
  ComponentElement::performRebuild();
}

void StatefulElement::didChangeDependencies() {
  dependenciesChanged_ = true;
  markNeedsBuild();
}

void StatefulElement::deactivate() {
  state_->deactivate();
  ComponentElement::deactivate();
}

void StatefulElement::activate() {
  ComponentElement::activate();
  state_->activate();
  dependenciesChanged_ = true;  // they were dropped on deactivation
}

void StatefulElement::unmount() {
  ComponentElement::unmount();
  state_->dispose();
  state_->element_ = nullptr;
}

void InheritedElement::update(ViewPtr next) {
  ViewPtr old = view_;
  Element::update(std::move(next));
  if (static_cast<const InheritedView&>(*view_).updateShouldNotify(static_cast<const InheritedView&>(*old))) {
    auto deps = dependents_;
    for (Element* d : deps) d->didChangeDependencies();
  }
  dirty_ = true;
  rebuild();
}

ViewPtr InheritedElement::build() { return static_cast<const InheritedView&>(*view_).child; }

void InheritedElement::unmount() {
  for (Element* d : dependents_) d->dependencies_.erase(this);
  dependents_.clear();
  ComponentElement::unmount();
}

namespace {
// What a parent-data view sets; the offset is the parent's own.
bool samePlacement(const ParentData& a, const ParentData& b) {
  return a.flex == b.flex && a.fit == b.fit && a.index == b.index && a.left == b.left &&
         a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.width == b.width &&
         a.height == b.height;
}
}  // namespace

void ParentDataElement::update(ViewPtr next) {
  Element::update(std::move(next));
  dirty_ = true;
  rebuild();
  if (RenderNode* n = renderNode()) {
    const ParentData before = n->parentData();
    applyTo(*n);
    // Only a change moves the child: every `expanded` of a rebuilt row would
    // otherwise lay its parent out again and repaint the layer around it.
    if (n->parent() && !samePlacement(before, n->parentData())) n->parent()->markNeedsLayout();
  }
}

void ParentDataElement::applyTo(RenderNode& node) const {
  static_cast<const ParentDataView&>(*view_).applyParentData(node.parentData());
}

ViewPtr ParentDataElement::build() { return static_cast<const ParentDataView&>(*view_).child; }

// ---- Render elements ----

void RenderElement::mount(Element* parent, BuildOwner* owner) {
  Element::mount(parent, owner);
  node_ = static_cast<const RenderView&>(*view_).createRenderNode(*this);
  mountChildren();
  dirty_ = false;
}

void RenderElement::update(ViewPtr next) {
  Element::update(std::move(next));
  static_cast<const RenderView&>(*view_).updateRenderNode(*this, *node_);
  updateChildren();
  dirty_ = false;
}

void RenderElement::renderChildrenChanged() { syncRenderChildren(); }

RenderNodePtr RenderElement::childNode(Element& child) const {
  RenderNode* n = child.renderNode();
  if (!n) return nullptr;
  for (Element* e = &child; e && !dynamic_cast<RenderElement*>(e);) {
    if (auto* pd = dynamic_cast<ParentDataElement*>(e)) pd->applyTo(*n);
    auto* ce = static_cast<ComponentElement*>(e);
    e = ce->child();
  }
  return n->shared_from_this();
}

void RenderElement::unmount() {
  Element::unmount();
  // The node stays alive while a render parent holds it; it is detached by
  // the parent's resync or by the parent's own destruction.
}

void SingleChildRenderElement::mountChildren() {
  child_ = updateChild(nullptr, static_cast<const SingleChildRenderView&>(*view_).child);
  syncRenderChildren();
}

void SingleChildRenderElement::updateChildren() {
  child_ = updateChild(std::move(child_), static_cast<const SingleChildRenderView&>(*view_).child);
  syncRenderChildren();
}

void SingleChildRenderElement::syncRenderChildren() {
  if (!node_) return;
  node_->setChild(child_ ? childNode(*child_) : nullptr);
}

std::unique_ptr<Element> SingleChildRenderElement::forgetChild(Element& c) {
  if (child_.get() != &c) return nullptr;
  return std::move(child_);
}

void SingleChildRenderElement::unmount() {
  if (child_) {
    child_->unmount();
    child_.reset();
  }
  RenderElement::unmount();
}

void MultiChildRenderElement::mountChildren() {
  syncSuppressed_ = true;
  for (const auto& v : static_cast<const MultiChildRenderView&>(*view_).children)
    if (v) children_.push_back(inflate(v));
  syncSuppressed_ = false;
  syncRenderChildren();
}

void MultiChildRenderElement::updateChildren() {
  syncSuppressed_ = true;
  reconcile(static_cast<const MultiChildRenderView&>(*view_).children);
  syncSuppressed_ = false;
  syncRenderChildren();
}

void MultiChildRenderElement::reconcile(const std::vector<ViewPtr>& nextIn) {
  std::vector<ViewPtr> next;
  for (const auto& v : nextIn)
    if (v) next.push_back(v);
  std::vector<std::unique_ptr<Element>> old = std::move(children_);
  children_.clear();
  std::vector<std::unique_ptr<Element>> out(next.size());

  size_t top = 0;
  while (top < old.size() && top < next.size() && canUpdate(old[top]->view(), *next[top])) {
    out[top] = updateChild(std::move(old[top]), next[top]);
    ++top;
  }
  size_t oldEnd = old.size(), newEnd = next.size();
  while (oldEnd > top && newEnd > top && canUpdate(old[oldEnd - 1]->view(), *next[newEnd - 1])) {
    --oldEnd;
    --newEnd;
  }
  std::vector<std::unique_ptr<Element>> keyed;
  for (size_t i = top; i < oldEnd; ++i) {
    if (old[i]->view().key.empty())
      deactivateChild(std::move(old[i]));
    else
      keyed.push_back(std::move(old[i]));
  }
  for (size_t j = top; j < newEnd; ++j) {
    std::unique_ptr<Element> match;
    if (!next[j]->key.empty()) {
      auto it = std::find_if(keyed.begin(), keyed.end(),
                             [&](auto& e) { return e && canUpdate(e->view(), *next[j]); });
      if (it != keyed.end()) match = std::move(*it);
    }
    out[j] = updateChild(std::move(match), next[j]);
  }
  for (size_t k = 0; oldEnd + k < old.size(); ++k) out[newEnd + k] = updateChild(std::move(old[oldEnd + k]), next[newEnd + k]);
  for (auto& e : keyed)
    if (e) deactivateChild(std::move(e));
  for (auto& e : out)
    if (e) children_.push_back(std::move(e));
}

void MultiChildRenderElement::syncRenderChildren() {
  if (syncSuppressed_ || !node_) return;
  std::vector<RenderNodePtr> nodes;
  nodes.reserve(children_.size());
  for (auto& c : children_)
    if (auto n = childNode(*c)) nodes.push_back(std::move(n));
  node_->setChildren(std::move(nodes));
}

std::unique_ptr<Element> MultiChildRenderElement::forgetChild(Element& c) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& e) { return e.get() == &c; });
  if (it == children_.end()) return nullptr;
  auto out = std::move(*it);
  children_.erase(it);
  return out;
}

void MultiChildRenderElement::unmount() {
  for (auto& c : children_) c->unmount();
  children_.clear();
  RenderElement::unmount();
}

// ---- BuildOwner ----

FrameScheduler& schedulerOf(const BuildContext& ctx) { return *ctx.owner()->scheduler(); }

BuildOwner::~BuildOwner() { finalizeTree(); }

void BuildOwner::scheduleBuildFor(Element* e) {
  dirty_.push_back(e);
  if (!building_ && onNeedsBuild_) onNeedsBuild_();
}

void BuildOwner::forget(Element* e) { std::erase(dirty_, e); }

void BuildOwner::buildScope() {
  building_ = true;
  while (!dirty_.empty()) {
    std::vector<Element*> list = std::move(dirty_);
    dirty_.clear();
    std::stable_sort(list.begin(), list.end(), [](Element* a, Element* b) { return a->depth() < b->depth(); });
    for (Element* e : list) e->rebuild();
  }
  building_ = false;
  finalizeTree();
}

void BuildOwner::finalizeTree() {
  while (!inactive_.empty()) {
    auto list = std::move(inactive_);
    inactive_.clear();
    for (auto& e : list) e->unmount();
  }
}

}  // namespace zevo::kit
