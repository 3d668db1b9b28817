/*
 * Keeps an ordered list of entries, bottom first, and turns it into a stack of views. insert,
 * remove and setOpaque change the list or an entry's flag and then call entriesChanged, which the
 * overlay state here answers with setState, so the next build runs buildEntries again. A rebuild
 * inside one entry takes a shorter path: its EntryView listens to the entry and rebuilds alone.
 * The host_ pointer of an entry names the host whose list holds it, and both must change together.
 */
#include "toolkit/ui/overlays/overlay.h"

#include <algorithm>

#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

std::int64_t nextSerial() {
  static std::int64_t n = 0;
  return ++n;
}

// Builds one entry and rebuilds it when the entry asks.
class EntryView : public StatefulView {
 public:
  explicit EntryView(OverlayEntryPtr e) : entry(std::move(e)) {}
  OverlayEntryPtr entry;
  class S : public State<EntryView> {
   public:
    void initState() override { listen(); }
    void didUpdateView(const EntryView& old) override {
      if (old.entry != view().entry) listen();
    }
    void dispose() override { sub_.cancel(); }
    ViewPtr build(BuildContext& ctx) override { return view().entry->builder()(ctx); }

   private:
    void listen() {
      sub_ = view().entry->listen([this] { setState(); });
    }
    Subscription sub_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

class OverlayView : public StatefulView {
 public:
  explicit OverlayView(std::vector<OverlayEntryPtr> i) : initial(std::move(i)) {}
  std::vector<OverlayEntryPtr> initial;
  class S : public State<OverlayView>, public OverlayHost {
   public:
    void initState() override {
      for (auto& e : view().initial) insert(e);
    }
    void dispose() override {
      // A copy, since remove erases from the very list that entries() refers to and would
      // invalidate the loop.
      auto all = entries();
      for (auto& e : all) remove(e.get());
    }
    ViewPtr build(BuildContext&) override { return buildEntries(); }

   protected:
    void entriesChanged() override { setState(); }
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

OverlayEntry::OverlayEntry(Builder b, bool opaque, bool maintainState)
    : builder_(std::move(b)), opaque_(opaque), maintainState_(maintainState), serial_(nextSerial()) {}

void OverlayEntry::remove() {
  if (host_) host_->remove(this);
}

void OverlayEntry::setOpaque(bool o) {
  if (o == opaque_) return;
  opaque_ = o;
  if (host_) host_->entriesChanged();
}

OverlayHost::~OverlayHost() {
  // Entries are shared and can outlive the host. With host_ cleared, a later remove() or
  // setOpaque() on one does not reach a destroyed host.
  for (auto& e : entries_) e->host_ = nullptr;
}

void OverlayHost::insert(OverlayEntryPtr e, const OverlayEntry* above) {
  // An entry belongs to one host at a time: inserting one that is already placed does nothing, it
  // is not moved.
  if (!e || e->host_) return;
  auto at = entries_.end();
  if (above) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [above](auto& p) { return p.get() == above; });
    // In [A, B, C], inserting above A gives [A, new, B, C]. When `above` is not in this list the
    // entry goes on top.
    if (it != entries_.end()) at = it + 1;
  }
  // Set before the move on the next line, which leaves `e` empty.
  e->host_ = this;
  entries_.insert(at, std::move(e));
  entriesChanged();
}

void OverlayHost::remove(OverlayEntry* e) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [e](auto& p) { return p.get() == e; });
  if (it == entries_.end()) return;
  OverlayEntryPtr keep = *it;  // the entry may be the last reference
  entries_.erase(it);
  keep->host_ = nullptr;
  entriesChanged();
}

ViewPtr OverlayHost::buildEntries() const {
  // With entries [page, dialog, opaque page, menu] this becomes 2: the last two are shown, the
  // first two are hidden or skipped. With no opaque entry it stays 0 and all are shown.
  size_t firstOnstage = 0;
  for (size_t i = entries_.size(); i-- > 0;) {
    if (entries_[i]->opaque()) {
      firstOnstage = i;
      break;
    }
  }
  Children layers;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const auto& e = entries_[i];
    const bool on = i >= firstOnstage;
    if (!on && !e->maintainState()) continue;
    ViewPtr v = std::make_shared<EntryView>(e);
    // Keyed by entry so states follow entries when others come and go.
    layers.push_back(keyed(Key(e->serial()), fill(offstage(!on, tickerMode(on, v)))));
  }
  return stack(std::move(layers), Alignment::topLeft(), StackFit::expand);
}

OverlayHost* overlayOf(BuildContext& ctx) { return ctx.findAncestorState<OverlayHost>(); }

ViewPtr overlay(std::vector<OverlayEntryPtr> initial) { return std::make_shared<OverlayView>(std::move(initial)); }

void RenderOffstage::setOffstage(bool off) {
  if (off == off_) return;
  off_ = off;
  // Layout is needed as well as paint, because the node's own size depends on the flag.
  markNeedsLayout();
  markNeedsPaint();
}

void RenderOffstage::performLayout() {
  // The child gets a normal layout even while hidden. Only this node's size then shrinks to the
  // least its constraints allow, which under tight constraints is the same size.
  RenderProxy::performLayout();
  if (off_) setSize(constraints().smallest());
}

void RenderOffstage::performPaint(PaintContext& ctx, Offset offset) {
  if (!off_) RenderProxy::performPaint(ctx, offset);
}

ViewPtr offstage(bool off, ViewPtr child) {
  return std::make_shared<NodeView<RenderOffstage, SingleChildRenderView>>(
      [off] { return makeNode<RenderOffstage>(off); }, [off](RenderOffstage& n) { n.setOffstage(off); },
      std::move(child));
}

}  // namespace zevo::kit
