#include "toolkit/ui/widgets/focus.h"

#include <algorithm>

#include "toolkit/ui/widgets/element.h"

namespace zevo::kit {

FocusNode::~FocusNode() {
  if (manager_) manager_->detach(*this);
}

void FocusNode::requestFocus() {
  wanted_ = true;
  if (manager_) manager_->focus(this);
}

void FocusNode::unfocus() {
  wanted_ = false;
  if (manager_ && manager_->primaryFocus() == this) manager_->focus(nullptr);
}

FocusManager::FocusManager() = default;

FocusManager::~FocusManager() {
  for (FocusNode* n : order_) {
    n->manager_ = nullptr;
    n->focused_ = false;
  }
}

void FocusManager::attach(FocusNode& n, FocusNode* parent) {
  if (n.manager_ == this) return;
  if (n.manager_) n.manager_->detach(n);
  n.manager_ = this;
  n.parent_ = parent;
  order_.push_back(&n);
  if (n.wanted_) focus(&n);
}

void FocusManager::detach(FocusNode& n) {
  if (n.manager_ != this) return;
  if (focused_ == &n) focus(nullptr);
  std::erase(order_, &n);
  for (FocusNode* o : order_)
    if (o->parent_ == &n) o->parent_ = n.parent_;
  n.manager_ = nullptr;
  n.parent_ = nullptr;
}

void FocusManager::focus(FocusNode* n) {
  if (n && (n->manager_ != this || !n->canFocus)) return;
  if (n == focused_) return;
  FocusNode* old = std::exchange(focused_, n);
  if (old) {
    old->focused_ = false;
    old->wanted_ = false;
    old->notify_listeners();
  }
  if (n) {
    n->focused_ = true;
    n->notify_listeners();
  }
}

bool FocusManager::restoreFocus() {
  FocusNode* n = focused_;
  if (!n) return false;
  n->requestFocus();
  if (onFocusRestored_) onFocusRestored_();
  return true;
}

int FocusManager::addGlobalKeyHandler(std::function<bool(const KeyEvent&)> handler) {
  const int id = nextHandlerId_++;
  globalHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void FocusManager::removeGlobalKeyHandler(int id) {
  std::erase_if(globalHandlers_, [id](const auto& h) { return h.first == id; });
}

bool FocusManager::dispatchKey(const KeyEvent& e) {
  // A copy: a handler may add or remove handlers.
  const auto globals = globalHandlers_;
  for (auto it = globals.rbegin(); it != globals.rend(); ++it) {
    if (it->second && it->second(e)) return true;
  }
  for (FocusNode* n = focused_; n; n = n->parent_) {
    if (n->onKey) {
      auto handler = n->onKey;  // may unfocus or destroy the node
      if (handler(e)) return true;
    }
  }
  if (e.phase != KeyPhase::up && (e.key == keys::kTab || e.key == keys::kIsoLeftTab))
    return (e.modifiers & kModShift) || e.key == keys::kIsoLeftTab ? focusPrevious() : focusNext();
  return false;
}

bool FocusManager::moveFocus(int step) {
  std::vector<FocusNode*> can;
  for (FocusNode* n : order_)
    if (n->canFocus) can.push_back(n);
  if (can.empty()) return false;
  auto it = std::find(can.begin(), can.end(), focused_);
  long i = it == can.end() ? (step > 0 ? -1 : 0) : long(it - can.begin());
  i = (i + step + long(can.size())) % long(can.size());
  focus(can[size_t(i)]);
  return true;
}

bool FocusManager::focusNext() { return moveFocus(1); }
bool FocusManager::focusPrevious() { return moveFocus(-1); }

void FocusManager::setTextInput(TextInputClient* c) {
  if (c == textInput_) return;
  textInput_ = c;
  textInputMoved();
}

void FocusManager::clearTextInput(TextInputClient* c) {
  if (textInput_ != c) return;
  textInput_ = nullptr;
  textInputMoved();
}

namespace {

class FocusView : public StatefulView {
 public:
  FocusView(std::shared_ptr<FocusNode> n, ViewPtr c) : node(std::move(n)), child(std::move(c)) {}
  std::shared_ptr<FocusNode> node;
  ViewPtr child;

  class S : public State<FocusView> {
   public:
    void initState() override { attach(); }
    void didUpdateView(const FocusView& old) override {
      if (old.node == view().node) return;
      if (node_) focusManagerOf(context()).detach(*node_);
      attach();
    }
    void dispose() override {
      if (node_) focusManagerOf(context()).detach(*node_);
    }
    ViewPtr build(BuildContext&) override { return view().child; }
    FocusNode* node() const { return node_.get(); }

   private:
    void attach() {
      node_ = view().node;
      auto* outer = context().findAncestorState<S>();
      focusManagerOf(context()).attach(*node_, outer ? outer->node() : nullptr);
    }
    std::shared_ptr<FocusNode> node_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

FocusManager& focusManagerOf(const BuildContext& ctx) { return *ctx.owner()->focusManager(); }

ViewPtr focus(std::shared_ptr<FocusNode> node, ViewPtr child) {
  return std::make_shared<FocusView>(std::move(node), std::move(child));
}

}  // namespace zevo::kit
