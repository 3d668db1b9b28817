/*
 * Shows text that can be selected by pointer or keyboard and copied. Pointer and key events change
 * selection_ in the state; the rebuild that follows hands text and selection to the render node,
 * which paints the highlight beneath the glyphs. In the other direction the state asks the node,
 * through the weak node_, for the index under the pointer, word bounds and the selected text.
 * Selections are offsets into the laid-out text, so they are clamped or reset wherever that text
 * may have changed.
 */
#include "toolkit/ui/overlays/selectable_text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {

RenderSelectableText::RenderSelectableText(std::string text, TextStyle style,
                                           ParagraphOptions options)
    : RenderParagraph({TextSpan{std::move(text)}}, std::move(style), options) {}

void RenderSelectableText::setSelection(TextSelection selection, Color color) {
  if (selection == selection_ && color == color_) return;
  selection_ = selection;
  color_ = color;
  markNeedsPaint();
}

std::size_t RenderSelectableText::indexAt(Offset local) const {
  const TextLayout& l = textLayout();
  // A drag above or below the text keeps hitting its first or last line: at height 40, y stays
  // within 0 to 39. The inner max keeps the upper bound from going below 0 when the height is 0,
  // as clamp requires.
  const double y = std::clamp(local.y, 0.0, std::max(0.0, size().height - 1));
  return std::min<std::size_t>(std::size_t(std::max(0, l.indexAt({local.x, y}))), l.text().size());
}

std::string RenderSelectableText::selectedText() const {
  const std::string& t = textLayout().text();
  // The selection may reach past the text, and substr throws when its start does. A selection of 5
  // to 9 in a text of size 7 yields 5 to 7.
  const std::size_t a = std::min(selection_.start(), t.size()),
                    b = std::min(selection_.end(), t.size());
  return t.substr(a, b - a);
}

void RenderSelectableText::performPaint(PaintContext& ctx, Offset offset) {
  if (!selection_.collapsed()) {
    cairo_t* cr = ctx.cr();
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    // The rectangles form one path with a single fill, so a translucent color is not blended twice
    // where they overlap.
    for (const Rect& r : textLayout().rangeRects(int(selection_.start()), int(selection_.end())))
      cairo_rectangle(cr, offset.x + r.left, offset.y + r.top, r.width(), r.height());
    cairo_fill(cr);
  }
  RenderParagraph::performPaint(ctx, offset);
}

namespace {

constexpr double kMultiPressMs = 400, kMultiPressSlop = 4;

class SelectableTextView : public StatefulView {
 public:
  SelectableTextView(std::string t, TextStyle s, SelectableTextOptions o)
      : text(std::move(t)), style(std::move(s)), options(std::move(o)) {}
  std::string text;
  TextStyle style;
  SelectableTextOptions options;

  class S : public State<SelectableTextView> {
   public:
    void initState() override {
      focus_->onKey = [this](const KeyEvent& e) { return onKey(e); };
      focusSub_ = focus_->listen([this] {
        // Losing focus drops the selection; the collapsed check avoids a rebuild when there is
        // nothing to drop.
        if (!focus_->hasFocus() && !selection_.collapsed()) setState([&] { selection_ = {}; });
      });
    }
    void didUpdateView(const SelectableTextView& old) override {
      // Old offsets mean nothing in a different text.
      if (old.text != view().text) selection_ = {};
    }
    void dispose() override {
      focusSub_.cancel();
      // The callback captures a raw `this`, and the shared focus node may outlive the state.
      focus_->onKey = nullptr;
    }

    ViewPtr build(BuildContext&) override {
      const SelectableTextView& v = view();
      std::weak_ptr<RenderSelectableText>* slot = &node_;
      const TextSelection sel = selection_;
      const Color color = v.options.selectionColor;
      const bool focused = focus_->hasFocus();
      ViewPtr paragraph = std::make_shared<NodeView<RenderSelectableText, LeafRenderView>>(
          [slot, t = v.text, st = v.style, o = v.options.paragraph] {
            // The state gets hold of its render node here, when the node is created, not during
            // build.
            auto n = makeNode<RenderSelectableText>(t, st, o);
            *slot = n;
            return n;
          },
          [t = v.text, st = v.style, o = v.options.paragraph, sel, color,
           focused](RenderSelectableText& n) {
            n.setText({TextSpan{t}}, st, o);
            // The highlight shows only while focused, whatever selection_ holds.
            n.setSelection(focused ? sel : TextSelection{}, color);
          });
      // The handlers hold the state weakly, so they neither keep it alive nor act on it after it
      // is unmounted.
      auto weak = weakThis<S>();
      PointerHandlers h;
      h.onDown = [weak](const PointerEvent& e) {
        if (auto s = weak.lock(); s && s->mounted()) s->onDown(e);
      };
      h.onMove = [weak](const PointerEvent& e) {
        if (auto s = weak.lock(); s && s->mounted()) s->onMove(e);
      };
      return focus(focus_, mouseRegion({.cursor = "text"},
                                       listener(std::move(h), paragraph, HitBehavior::opaque)));
    }

   private:
    std::size_t indexAt(const PointerEvent& e) const {
      auto n = node_.lock();
      return n && n->hasLaidOut() ? n->indexAt(e.localPosition) : 0;
    }
    const std::string& shown() const {
      // Static, so that the returned reference stays valid when there is no node.
      static const std::string none;
      auto n = node_.lock();
      return n ? n->textLayout().text() : none;
    }

    void onDown(const PointerEvent& e) {
      // A secondary press leaves the selection as it is, so the menu's copy item can act on it.
      if (e.buttons & kButtonSecondary) {
        openMenu(e.position);
        return;
      }
      if (!(e.buttons & kButtonPrimary)) return;
      focus_->requestFocus();
      const bool again = e.timeMs - lastDownMs_ <= kMultiPressMs &&
                         std::abs(e.position.x - lastDownAt_.x) <= kMultiPressSlop &&
                         std::abs(e.position.y - lastDownAt_.y) <= kMultiPressSlop;
      // Quick presses in one place count 1, 2, 3, 1: caret, word, line, then caret again. Each is
      // compared with the press just before it, not with the first of the series.
      presses_ = again ? presses_ % 3 + 1 : 1;
      lastDownMs_ = e.timeMs;
      lastDownAt_ = e.position;
      const std::size_t i = indexAt(e);
      TextSelection next{i, i};
      if (presses_ == 2) {
        auto n = node_.lock();
        if (n) {
          const auto [a, b] = n->textLayout().wordAt(int(i));
          next = {std::size_t(a), std::size_t(b)};
        }
      } else if (presses_ == 3) {
        const std::string& t = shown();
        const std::size_t at = std::min(i, t.size());
        // The line runs between the line breaks around the press. In "ab\ncd" with index 4, the
        // break found at 2 gives a start of 3, and no later break gives an end of 5, so "cd" is
        // selected. Index 0 is handled apart because at - 1 would wrap around.
        const std::size_t from = at == 0 ? 0 : t.rfind('\n', at - 1);
        const std::size_t to = t.find('\n', at);
        next = {from == std::string::npos || at == 0 ? 0 : from + 1,
                to == std::string::npos ? t.size() : to};
      } else if (e.modifiers & kModShift) {
        // Shift keeps the base of the earlier selection and moves only its other end.
        next = {selection_.base, i};
      }
      // Only a single press starts a drag, so small movements after a double or triple press do
      // not undo the word or line selection.
      dragging_ = presses_ == 1;
      setState([&] { selection_ = next; });
    }

    void onMove(const PointerEvent& e) {
      if (!dragging_ || !(e.buttons & kButtonPrimary)) return;
      const std::size_t i = indexAt(e);
      // Moves within the same index cause no rebuild.
      if (i == selection_.extent) return;
      setState([&] { selection_.extent = i; });
    }

    void copy() {
      auto n = node_.lock();
      // With nothing selected the clipboard keeps its content.
      if (!n || selection_.collapsed()) return;
      focusManagerOf(context()).clipboard().setText(n->selectedText());
    }
    void selectAll() {
      focus_->requestFocus();
      setState([&] { selection_ = {0, shown().size()}; });
    }

    bool onKey(const KeyEvent& e) {
      if (e.phase == KeyPhase::up || !(e.modifiers & kModControl)) return false;
      if (e.key == keys::kC) {
        copy();
        // The key counts as handled even when there was nothing to copy.
        return true;
      }
      if (e.key == keys::kA) {
        selectAll();
        return true;
      }
      return false;
    }

    void openMenu(Offset at) {
      const SelectableTextOptions& o = view().options;
      auto weak = weakThis<S>();
      std::vector<MenuItem> items;
      MenuItem copyItem{.label = o.copyLabel};
      // Decided when the menu opens; copy() checks the selection again when the item is chosen.
      copyItem.enabled = !selection_.collapsed();
      copyItem.onSelected = [weak] {
        if (auto s = weak.lock(); s && s->mounted()) s->copy();
      };
      MenuItem allItem{.label = o.selectAllLabel};
      allItem.enabled = !shown().empty();
      allItem.onSelected = [weak] {
        if (auto s = weak.lock(); s && s->mounted()) s->selectAll();
      };
      items.push_back(std::move(copyItem));
      items.push_back(std::move(allItem));
      // An anchor of zero size makes the menu open from the pointer's position.
      showMenu(context(), Rect::fromLTWH(at.x, at.y, 0, 0), std::move(items), o.menu);
    }

    std::shared_ptr<FocusNode> focus_ = std::make_shared<FocusNode>();
    Subscription focusSub_;
    std::weak_ptr<RenderSelectableText> node_;
    TextSelection selection_;
    bool dragging_ = false;
    int presses_ = 0;
    // Far enough back that a first press, at time 0 or later, is not taken for a repeat.
    double lastDownMs_ = -1e9;
    Offset lastDownAt_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr selectableText(std::string text, TextStyle style, SelectableTextOptions options) {
  return std::make_shared<SelectableTextView>(std::move(text), std::move(style),
                                              std::move(options));
}

}  // namespace zevo::kit
