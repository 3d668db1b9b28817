/*
 * Builds views from plain functions. Most return a NodeView with two closures: one makes the
 * render node, the other writes the current inputs into it, so a rebuild can change a live node
 * instead of replacing it. The parent data views write flex and position values for the parent's
 * layout, and a few small views wrap a build function. The layout builder differs: its element
 * waits until its render node is laid out, then builds the child from the constraints it was
 * given.
 */
#include "toolkit/ui/widgets/views.h"

#include <algorithm>

#include "toolkit/ui/rendering/render_paragraph.h"

namespace zevo::kit {
namespace {

template <typename N>
using Single = NodeView<N, SingleChildRenderView>;
template <typename N>
using Multi = NodeView<N, MultiChildRenderView>;
template <typename N>
using Leaf = NodeView<N, LeafRenderView>;

// N must be named by the caller: it cannot be deduced from a lambda passed for a std::function.
// The child comes first here, although NodeView takes it last.
template <typename N, typename Apply>
ViewPtr single(ViewPtr child, std::function<std::shared_ptr<N>()> make, Apply apply) {
  return std::make_shared<Single<N>>(std::move(make), std::function<void(N&)>(std::move(apply)), std::move(child));
}

// For nodes that can be made without arguments; their inputs then arrive through the apply closure
// alone. Nodes whose constructor needs values get a lambda of their own.
template <typename N>
std::function<std::shared_ptr<N>()> maker() {
  return [] { return makeNode<N>(); };
}

class FlexDataView : public ParentDataView {
 public:
  FlexDataView(ViewPtr c, int f, FlexFit fit) : ParentDataView(std::move(c)), flex(f), fit(fit) {}
  void applyParentData(ParentData& d) const override {
    d.flex = flex;
    d.fit = fit;
  }
  int flex;
  FlexFit fit;
};

// Copies all six fields, set or not, so that an edge given by an earlier view does not linger in
// the child's data when the next view leaves it out.
class PositionedView : public ParentDataView {
 public:
  PositionedView(ViewPtr c, Position p) : ParentDataView(std::move(c)), pos(p) {}
  void applyParentData(ParentData& d) const override {
    d.left = pos.left;
    d.top = pos.top;
    d.right = pos.right;
    d.bottom = pos.bottom;
    d.width = pos.width;
    d.height = pos.height;
  }
  Position pos;
};

// Exists to carry a key. A ViewPtr points to a const View that may be shared, so the key cannot be
// written into the child and goes on this wrapper.
class KeyedView : public StatelessView {
 public:
  explicit KeyedView(ViewPtr c) : child(std::move(c)) {}
  ViewPtr build(BuildContext&) const override { return child; }
  ViewPtr child;
};

class BuilderView : public StatelessView {
 public:
  explicit BuilderView(std::function<ViewPtr(BuildContext&)> f) : fn(std::move(f)) {}
  ViewPtr build(BuildContext& ctx) const override { return fn(ctx); }
  std::function<ViewPtr(BuildContext&)> fn;
};

// Rebuilds when its source notifies. The state keeps the subscription across rebuilds, and the
// view holds only the source's address.
class ListenableBuilderView : public StatefulView {
 public:
  ListenableBuilderView(const Listenable& s, std::function<ViewPtr(BuildContext&)> f) : source(&s), fn(std::move(f)) {}
  const Listenable* source;
  std::function<ViewPtr(BuildContext&)> fn;

  class S : public State<ListenableBuilderView> {
   public:
    void initState() override { listen(); }
    void didUpdateView(const ListenableBuilderView& old) override {
      // Sources are compared by address. A new build function alone needs no new subscription,
      // because build reads it from the current view.
      if (old.source != view().source) listen();
    }
    // The listener captures this state's bare pointer, so it must be gone before the state is.
    void dispose() override { subscription_.cancel(); }
    ViewPtr build(BuildContext& ctx) override { return view().fn(ctx); }

   private:
    void listen() {
      subscription_ = view().source->listen([this] { setState(); });
    }
    Subscription subscription_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

// Asks its element for the child before laying it out.
class RenderLayoutBuilder : public RenderProxy {
 public:
  std::function<void(const BoxConstraints&)> onLayout;

 protected:
  // onLayout may create or replace the child, so it has to run before RenderProxy lays the child
  // out. It is null once the element is unmounted, and then this is a plain proxy.
  void performLayout() override {
    if (onLayout) onLayout(constraints());
    RenderProxy::performLayout();
  }
};

// Derives from RenderView directly, since there is no child view to hold until the constraints are
// known.
class LayoutBuilderView : public RenderView {
 public:
  explicit LayoutBuilderView(std::function<ViewPtr(BuildContext&, const BoxConstraints&)> b)
      : build(std::move(b)) {}
  std::function<ViewPtr(BuildContext&, const BoxConstraints&)> build;
  std::unique_ptr<Element> createElement() const override;
  RenderNodePtr createRenderNode(BuildContext& ctx) const override;
};

// Holds a child that is built during layout. The usual build paths, updateChildren and
// performRebuild, only mark it stale; layoutWith, called by the render node, does the building.
class LayoutBuilderElement : public RenderElement {
 public:
  using RenderElement::RenderElement;
  void visitChildren(const std::function<void(Element&)>& fn) override {
    if (child_) fn(*child_);
  }
  // Gives up ownership of the child so that it can move elsewhere in the tree; child_ is null
  // afterwards. An element that is not the child yields null.
  std::unique_ptr<Element> forgetChild(Element& c) override {
    if (child_.get() != &c) return nullptr;
    return std::move(child_);
  }
  void unmount() override {
    if (child_) {
      child_->unmount();
      child_.reset();
    }
    // The node may outlive this element in its render parent.
    if (node_) static_cast<RenderLayoutBuilder&>(*node_).onLayout = nullptr;
    RenderElement::unmount();
  }

  void layoutWith(const BoxConstraints& c) {
    // Builds only when something differs. The first layout finds built_ empty and builds; a second
    // with equal constraints keeps the child; a maxWidth that goes from 400 to 300 builds again,
    // and so does a stale mark at the same constraints.
    if (!mounted() || (!stale_ && built_ && *built_ == c)) return;
    // Cleared before the build, so that a stale mark set while it runs is kept for the next
    // layout.
    stale_ = false;
    built_ = c;
    // While updateChild runs, child_ has been moved from and is null. A syncRenderChildren call in
    // that time would take the child off the render node, so the flag turns it away.
    building_ = true;
    child_ = updateChild(std::move(child_),
                         static_cast<const LayoutBuilderView&>(view()).build(*this, c));
    building_ = false;
    // Attaches the finished child now, since RenderProxy::performLayout follows as soon as this
    // returns.
    syncRenderChildren();
    // A frame lays out after its buildScope, so elements this build has dropped are finalized here
    // rather than left for a later pass.
    owner()->finalizeTree();
  }

 protected:
  // A new view or a changed dependency: built again at the next layout.
  void updateChildren() override { restale(); }
  void performRebuild() override { restale(); }
  void syncRenderChildren() override {
    if (!node_ || building_) return;
    node_->setChild(child_ ? childNode(*child_) : nullptr);
  }

 private:
  // Both steps are needed: without the layout mark the node might not be laid out and layoutWith
  // would not run, and without stale_ it would return early at unchanged constraints.
  void restale() {
    stale_ = true;
    if (node_) node_->markNeedsLayout();
  }
  std::unique_ptr<Element> child_;
  std::optional<BoxConstraints> built_;
  bool stale_ = false;
  bool building_ = false;
};

std::unique_ptr<Element> LayoutBuilderView::createElement() const {
  return std::make_unique<LayoutBuilderElement>(nullptr);
}

// The cast holds because createElement above makes no other kind of element. The closure keeps a
// bare pointer to it, which unmount clears. No updateRenderNode is needed, as layoutWith reads the
// build function from the current view.
RenderNodePtr LayoutBuilderView::createRenderNode(BuildContext& ctx) const {
  auto n = makeNode<RenderLayoutBuilder>();
  n->onLayout = [e = &static_cast<LayoutBuilderElement&>(ctx)](const BoxConstraints& c) {
    e->layoutWith(c);
  };
  return n;
}

}  // namespace

ViewPtr text(std::string s, TextStyle style, ParagraphOptions options) {
  return richText({TextSpan{std::move(s)}}, std::move(style), options);
}

ViewPtr richText(std::vector<TextSpan> spans, TextStyle style, ParagraphOptions options) {
  // Each closure owns copies of the spans, style and options, because both can run after this call
  // has returned.
  auto make = [spans, style, options] { return makeNode<RenderParagraph>(spans, style, options); };
  auto apply = [spans, style, options](RenderParagraph& p) { p.setText(spans, style, options); };
  return std::make_shared<Leaf<RenderParagraph>>(std::move(make), std::move(apply));
}

ViewPtr row(Children children, FlexOptions o) {
  // Overrides the direction the caller may have set in the options; column does the same.
  o.direction = Axis::horizontal;
  return std::make_shared<Multi<RenderFlex>>(maker<RenderFlex>(), [o](RenderFlex& f) { f.setOptions(o); },
                                             std::move(children));
}

ViewPtr column(Children children, FlexOptions o) {
  o.direction = Axis::vertical;
  return std::make_shared<Multi<RenderFlex>>(maker<RenderFlex>(), [o](RenderFlex& f) { f.setOptions(o); },
                                             std::move(children));
}

ViewPtr wrap(Children children, WrapOptions o) {
  return std::make_shared<Multi<RenderWrap>>(maker<RenderWrap>(), [o](RenderWrap& w) { w.setOptions(o); },
                                             std::move(children));
}

ViewPtr expanded(ViewPtr child, int flex) { return std::make_shared<FlexDataView>(std::move(child), flex, FlexFit::tight); }
ViewPtr flexible(ViewPtr child, int flex) { return std::make_shared<FlexDataView>(std::move(child), flex, FlexFit::loose); }
// An empty box of zero size that takes its length from the flex factor.
ViewPtr spacer(int flex) { return expanded(sizedBox(0, 0), flex); }

ViewPtr padding(EdgeInsets insets, ViewPtr child) {
  return single<RenderPadding>(std::move(child), maker<RenderPadding>(),
                               [insets](RenderPadding& p) { p.setPadding(insets); });
}
ViewPtr padding(double all, ViewPtr child) { return padding(EdgeInsets::all(all), std::move(child)); }

ViewPtr align(Alignment a, ViewPtr child) {
  return single<RenderAlign>(std::move(child), maker<RenderAlign>(), [a](RenderAlign& n) { n.setAlignment(a); });
}
ViewPtr center(ViewPtr child) { return align(Alignment::center(), std::move(child)); }

// A given dimension becomes a tight constraint: w = 40 sets minWidth and maxWidth to 40. One left
// out keeps the default range of BoxConstraints, so sizedBox(40, nullopt) fixes the width only.
ViewPtr sizedBox(std::optional<double> w, std::optional<double> h, ViewPtr child) {
  BoxConstraints c;
  if (w) c.minWidth = c.maxWidth = *w;
  if (h) c.minHeight = c.maxHeight = *h;
  return constrained(c, std::move(child));
}

ViewPtr constrained(BoxConstraints c, ViewPtr child) {
  return single<RenderConstrained>(std::move(child), maker<RenderConstrained>(),
                                   [c](RenderConstrained& n) { n.setExtra(c); });
}

ViewPtr maxSize(double w, double h, ViewPtr child) {
  return single<RenderLimited>(std::move(child), [w, h] { return makeNode<RenderLimited>(w, h); },
                               [w, h](RenderLimited& n) { n.setLimits(w, h); });
}

ViewPtr aspectRatio(double r, ViewPtr child) {
  return single<RenderAspectRatio>(std::move(child), [r] { return makeNode<RenderAspectRatio>(r); },
                                   [r](RenderAspectRatio& n) { n.setRatio(r); });
}

ViewPtr fitted(BoxFit fit, ViewPtr child, Alignment a) {
  return single<RenderFitted>(std::move(child), maker<RenderFitted>(), [fit, a](RenderFitted& n) {
    n.setFit(fit);
    n.setAlignment(a);
  });
}

ViewPtr stack(Children children, Alignment a, StackFit fit) {
  return std::make_shared<Multi<RenderStack>>(maker<RenderStack>(),
                                              [a, fit](RenderStack& s) {
                                                s.setAlignment(a);
                                                s.setFit(fit);
                                              },
                                              std::move(children));
}

ViewPtr positioned(Position p, ViewPtr child) { return std::make_shared<PositionedView>(std::move(child), p); }
// Pins the four edges at 0 and names no width or height.
ViewPtr fill(ViewPtr child) { return positioned({.left = 0, .top = 0, .right = 0, .bottom = 0}, std::move(child)); }

ViewPtr decorated(BoxDecoration d, ViewPtr child) {
  return single<RenderDecorated>(std::move(child), maker<RenderDecorated>(),
                                 [d = std::move(d)](RenderDecorated& n) { n.setDecoration(d); });
}
ViewPtr colored(Color c, ViewPtr child) { return decorated(BoxDecoration{.color = c}, std::move(child)); }

ViewPtr opacity(double o, ViewPtr child) {
  return single<RenderOpacity>(std::move(child), maker<RenderOpacity>(), [o](RenderOpacity& n) { n.setOpacity(o); });
}

ViewPtr paintAhead(Ahead ahead, ViewPtr child) {
  return single<RenderPaintAhead>(std::move(child), maker<RenderPaintAhead>(),
                                  [ahead](RenderPaintAhead& n) { n.setAhead(ahead); });
}

ViewPtr transform(Transform2D t, ViewPtr child, Alignment origin) {
  return single<RenderTransform>(std::move(child), maker<RenderTransform>(),
                                 [t, origin](RenderTransform& n) { n.setTransform(t, origin); });
}

ViewPtr fractionalTranslation(Offset fraction, ViewPtr child) {
  return single<RenderFractionalTranslation>(std::move(child), maker<RenderFractionalTranslation>(),
                                             [fraction](RenderFractionalTranslation& n) { n.setFraction(fraction); });
}

// The shape is fixed when the node is made and there is no other input, so the update has nothing
// to do.
ViewPtr clipRect(ViewPtr child) {
  return single<RenderClip>(std::move(child), [] { return makeNode<RenderClip>(ClipShape::rect); },
                            [](RenderClip&) {});
}

ViewPtr clipRRect(BorderRadius r, ViewPtr child) {
  // The maker sets only the shape; the radius comes through the update closure.
  return single<RenderClip>(std::move(child), [] { return makeNode<RenderClip>(ClipShape::rrect); },
                            [r](RenderClip& n) { n.setRadius(r); });
}

ViewPtr clipPath(RenderClip::PathFn path, ViewPtr child) {
  return single<RenderClip>(std::move(child), [] { return makeNode<RenderClip>(ClipShape::path); },
                            [path = std::move(path)](RenderClip& n) { n.setPath(path); });
}

ViewPtr blur(double sigma, ViewPtr child, BlurEdge edge) {
  return single<RenderBlur>(std::move(child), [sigma, edge] { return makeNode<RenderBlur>(sigma, edge); },
                            [sigma, edge](RenderBlur& n) {
                              n.setSigma(sigma);
                              n.setEdge(edge);
                            });
}

ViewPtr customPaint(std::shared_ptr<const Painter> painter, Size size, ViewPtr child) {
  return single<RenderCustomPaint>(std::move(child), maker<RenderCustomPaint>(),
                                   [painter = std::move(painter), size](RenderCustomPaint& n) {
                                     n.setPainter(painter);
                                     n.setPreferredSize(size);
                                   });
}

ViewPtr repaintBoundary(ViewPtr child) {
  return single<RenderProxy>(std::move(child), maker<RenderProxy>(),
                             [](RenderProxy& n) { n.setRepaintBoundary(true); });
}

// Turning the boundary off keeps the same view type and render node. Adding or removing a wrapper
// instead would change the tree's shape, and the elements below could lose their state.
ViewPtr repaintBoundary(ViewPtr child, bool on) {
  return single<RenderProxy>(std::move(child), maker<RenderProxy>(),
                             [on](RenderProxy& n) { n.setRepaintBoundary(on); });
}

ViewPtr image(ImageRef img, ImageOptions options) {
  return std::make_shared<Leaf<RenderImage>>([img, options] { return makeNode<RenderImage>(img, options); },
                                             [img, options](RenderImage& n) {
                                               n.setImage(img);
                                               n.setOptions(options);
                                             });
}

ViewPtr colorFiltered(ColorFilter filter, ViewPtr child) {
  return single<RenderColorFiltered>(std::move(child), [filter] { return makeNode<RenderColorFiltered>(filter); },
                                     [filter](RenderColorFiltered& n) { n.setFilter(filter); });
}

ViewPtr maskLayer(RenderMaskLayer::MaskFn mask, ViewPtr child) {
  return single<RenderMaskLayer>(std::move(child), [mask] { return makeNode<RenderMaskLayer>(mask); },
                                 [mask](RenderMaskLayer& n) { n.setMask(mask); });
}

ViewPtr warpedImage(ImageRef img, std::array<Offset, 4> corners, Size size) {
  return std::make_shared<Leaf<RenderWarpedImage>>(
      [img, corners, size] { return makeNode<RenderWarpedImage>(img, corners, size); },
      [img, corners, size](RenderWarpedImage& n) { n.set(img, corners, size); });
}

ViewPtr icon(std::string name, IconStyle style) {
  // The text weight stays at 400; the icon's own weight goes only into the variations string.
  TextStyle t{.family = kIconFontFamily, .size = style.size, .weight = 400, .color = style.color};
  t.height = 1.0;
  // The weight is held between 100 and 700: a filled icon of weight 900 gives "FILL=1,wght=700".
  t.variations = std::string("FILL=") + (style.filled ? "1" : "0") + ",wght=" + std::to_string(std::clamp(style.weight, 100, 700));
  // One line, never cut: the name shapes into a single glyph.
  return sizedBox(style.size, style.size,
                  center(text(std::move(name), std::move(t), {.ellipsis = false, .softWrap = false})));
}

ViewPtr keyed(Key key, ViewPtr child) {
  auto v = std::make_shared<KeyedView>(std::move(child));
  // The key is set through v while it still points to a non-const view; the returned ViewPtr is
  // const.
  v->key = std::move(key);
  return v;
}

ViewPtr builder(std::function<ViewPtr(BuildContext&)> build) { return std::make_shared<BuilderView>(std::move(build)); }

// The view keeps the source's address, not a copy, so the source must outlive the views and states
// that listen to it.
ViewPtr listenableBuilder(const Listenable& source, std::function<ViewPtr(BuildContext&)> build) {
  return std::make_shared<ListenableBuilderView>(source, std::move(build));
}

// The function runs during layout, after the frame's ordinary builds, and again when the
// constraints change, even if no view above was rebuilt.
ViewPtr layoutBuilder(std::function<ViewPtr(BuildContext&, const BoxConstraints&)> build) {
  return std::make_shared<LayoutBuilderView>(std::move(build));
}

}  // namespace zevo::kit
