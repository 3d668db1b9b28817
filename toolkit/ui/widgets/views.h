#pragma once
// Free factory functions that build views, so a screen reads like its layout:
//   column({padding(8, text("Title")), row({expanded(text("a")), text("b")})})
// Every function returns a new immutable view; keep views as values and
// rebuild rather than mutate.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/painting/decoration.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_flex.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/rendering/render_layers.h"
#include "toolkit/ui/rendering/render_stack.h"
#include "toolkit/ui/rendering/render_wrap.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/element.h"

namespace zevo::kit {

using Children = std::vector<ViewPtr>;

// Text.
ViewPtr text(std::string s, TextStyle style = {}, ParagraphOptions options = {});
ViewPtr richText(std::vector<TextSpan> spans, TextStyle style = {}, ParagraphOptions options = {});
// An icon of the icon font by its name ("favorite", "play_arrow"), centred
// in a `size` square; `filled` picks the filled form of the glyph.
struct IconStyle {
  double size = 24;
  Color color = kBlack;
  bool filled = false;
  int weight = 400;  // 100..700
};
ViewPtr icon(std::string name, IconStyle style = {});

// Lines and flex.
ViewPtr row(Children children, FlexOptions options = {});
ViewPtr column(Children children, FlexOptions options = {});
ViewPtr expanded(ViewPtr child, int flex = 1);
ViewPtr flexible(ViewPtr child, int flex = 1);
ViewPtr spacer(int flex = 1);
ViewPtr wrap(Children children, WrapOptions options = {});

// One-child wrappers.
ViewPtr padding(EdgeInsets insets, ViewPtr child);
ViewPtr padding(double all, ViewPtr child);
ViewPtr align(Alignment a, ViewPtr child);
ViewPtr center(ViewPtr child);
ViewPtr sizedBox(std::optional<double> width, std::optional<double> height, ViewPtr child = nullptr);
ViewPtr constrained(BoxConstraints c, ViewPtr child);
ViewPtr maxSize(double maxWidth, double maxHeight, ViewPtr child);
ViewPtr aspectRatio(double ratio, ViewPtr child);
ViewPtr fitted(BoxFit fit, ViewPtr child, Alignment a = Alignment::center());

// Stacks.
struct Position {
  std::optional<double> left, top, right, bottom, width, height;
};
ViewPtr stack(Children children, Alignment a = Alignment::topLeft(), StackFit fit = StackFit::loose);
ViewPtr positioned(Position p, ViewPtr child);
ViewPtr fill(ViewPtr child);  // positioned on all four edges

// Paint.
ViewPtr decorated(BoxDecoration d, ViewPtr child = nullptr);
ViewPtr colored(Color c, ViewPtr child = nullptr);
ViewPtr opacity(double o, ViewPtr child);
// Holds the child back while `ahead` is not Ahead::no: laid out and, at
// Ahead::paint, its repaint boundary painted into its layer, but not shown
// nor hit (see RenderPaintAhead).
ViewPtr paintAhead(Ahead ahead, ViewPtr child);
ViewPtr transform(Transform2D t, ViewPtr child, Alignment origin = Alignment::center());
ViewPtr fractionalTranslation(Offset fraction, ViewPtr child);
ViewPtr clipRect(ViewPtr child);
ViewPtr clipRRect(BorderRadius r, ViewPtr child);
ViewPtr clipPath(RenderClip::PathFn path, ViewPtr child);
ViewPtr blur(double sigma, ViewPtr child, BlurEdge edge = BlurEdge::clamp);
ViewPtr customPaint(std::shared_ptr<const Painter> painter, Size size, ViewPtr child = nullptr);
ViewPtr repaintBoundary(ViewPtr child);
// A boundary only while `on`: the child keeps its element and state when it
// changes.
ViewPtr repaintBoundary(ViewPtr child, bool on);
ViewPtr image(ImageRef img, ImageOptions options = {});
// A tint of everything `child` paints.
ViewPtr colorFiltered(ColorFilter filter, ViewPtr child);
// `child` in a layer of its box, then `mask` drawn into that layer (see
// RenderMaskLayer).
ViewPtr maskLayer(RenderMaskLayer::MaskFn mask, ViewPtr child);
// An image with its corners at `corners` in a box of `size`.
ViewPtr warpedImage(ImageRef img, std::array<Offset, 4> corners, Size size);

// Structure.
ViewPtr keyed(Key key, ViewPtr child);
ViewPtr builder(std::function<ViewPtr(BuildContext&)> build);
// Rebuilds its subtree whenever `source` notifies.
ViewPtr listenableBuilder(const Listenable& source, std::function<ViewPtr(BuildContext&)> build);
// Builds its child during layout from the constraints it is laid out with:
// the room its parent really gives, not the window's. Built again when the
// constraints, the view or a dependency change; sized as its child.
ViewPtr layoutBuilder(std::function<ViewPtr(BuildContext&, const BoxConstraints&)> build);

// ---- selector: rebuild only when the selected value changes ----

template <typename T>
class SelectorView : public StatefulView {
 public:
  SelectorView(const Listenable& s, std::function<T()> sel, std::function<ViewPtr(BuildContext&, const T&)> b)
      : source(&s), select(std::move(sel)), build(std::move(b)) {}
  const Listenable* source;
  std::function<T()> select;
  std::function<ViewPtr(BuildContext&, const T&)> build;

  class SelectorState : public State<SelectorView> {
   public:
    void initState() override {
      value_ = this->view().select();
      listen(this->view().source);
    }
    void didUpdateView(const SelectorView& old) override {
      if (old.source != this->view().source) listen(this->view().source);
      value_ = this->view().select();
    }
    void dispose() override { subscription_.cancel(); }
    ViewPtr build(BuildContext& ctx) override { return this->view().build(ctx, *value_); }

   private:
    void listen(const Listenable* s) {
      subscription_ = s->listen([this] {
        if (!this->mounted()) return;
        T v = this->view().select();
        if (v == *value_) return;
        this->setState([&] { value_ = std::move(v); });
      });
    }
    std::optional<T> value_;
    Subscription subscription_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<SelectorState>(); }
};

template <typename T>
ViewPtr selector(const Listenable& source, std::function<T()> select, std::function<ViewPtr(BuildContext&, const T&)> build) {
  return std::make_shared<SelectorView<T>>(source, std::move(select), std::move(build));
}

// The selector over a listenable it is given: `selector` reads the value
// from `listenable` (both must outlive the view). A new listenable object on
// a rebuild moves the subscription; the value is read again in every case.
template <typename T>
using ListenableSelector = SelectorView<T>;

template <typename T, typename L>
ViewPtr listenableSelector(const L& listenable, std::function<T(const L&)> select,
                           std::function<ViewPtr(BuildContext&, const T&)> build) {
  return std::make_shared<ListenableSelector<T>>(
      listenable, [&listenable, select = std::move(select)] { return select(listenable); }, std::move(build));
}

// ---- scopes: an inherited value of type T ----

template <typename T>
class ValueScope : public InheritedView {
 public:
  ValueScope(T v, ViewPtr child) : InheritedView(std::move(child)), value(std::move(v)) {}
  bool updateShouldNotify(const InheritedView& old) const override {
    return !(static_cast<const ValueScope&>(old).value == value);
  }
  T value;
};

template <typename T>
ViewPtr provide(T value, ViewPtr child) {
  return std::make_shared<ValueScope<T>>(std::move(value), std::move(child));
}

// The nearest provided T, rebuilding `ctx` when it changes; null when none.
template <typename T>
const T* watch(BuildContext& ctx) {
  const auto* s = ctx.dependOn<ValueScope<T>>();
  return s ? &s->value : nullptr;
}

// Helper for small render views: a view that makes a node of type N and
// applies its inputs with one function, both at creation and on update.
template <typename N, typename Base>
class NodeView : public Base {
 public:
  using Apply = std::function<void(N&)>;
  template <typename... A>
  NodeView(std::function<std::shared_ptr<N>()> make, Apply apply, A&&... base)
      : Base(std::forward<A>(base)...), make_(std::move(make)), apply_(std::move(apply)) {}
  RenderNodePtr createRenderNode(BuildContext&) const override {
    auto n = make_();
    apply_(*n);
    return n;
  }
  void updateRenderNode(BuildContext&, RenderNode& n) const override { apply_(static_cast<N&>(n)); }

 private:
  std::function<std::shared_ptr<N>()> make_;
  Apply apply_;
};

}  // namespace zevo::kit
