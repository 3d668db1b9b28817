/*
 * A multi-line text field in two halves: a render node that wraps, measures, scrolls and paints,
 * and a view state that turns keys, taps and input-method text into edits. The controller owns the
 * text and selection. Each build copies them into the node, whose layout settles the height before
 * painting settles the scroll. In return the state asks the node for geometry, such as a line's
 * start or the offset one line down, and writes the answer to the controller. Offsets count UTF-8
 * bytes, and text being composed is laid out at the caret without being part of the text.
 */
#include "toolkit/ui/widgets/text_area.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/text/text_layout.h"
#include "toolkit/ui/widgets/editable_state.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {

// Turns "\r\n" and a lone "\r" into "\n", so "x\r\r\ny" becomes "x\n\ny". Going byte by byte
// cannot split a character, because in UTF-8 the bytes of a multi-byte character never equal "\r"
// or "\n".
std::string normalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the second half of the pair, which would otherwise count as another line.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// ---- RenderEditableArea ----

namespace {
// Room at the right edge for the caret.
constexpr double kCaretRoom = 2;
// Past the end of any line (and still within Pango's integer units).
constexpr double kFarRight = 1e5;
// No ellipsis, because text that does not fit is reached by scrolling.
const ParagraphOptions kWrapped{.ellipsis = false, .softWrap = true};
}  // namespace

// The layouts are held by unique_ptr, which needs the complete TextLayout type to destroy them,
// and this file includes it.
RenderEditableArea::RenderEditableArea() = default;
RenderEditableArea::~RenderEditableArea() = default;

void RenderEditableArea::setState(const std::string& text, const TextSelection& sel,
                                  const std::string& composing, bool focused,
                                  const TextStyle& style, const std::string& hint,
                                  const TextStyle& hintStyle, Color caret, Color selection,
                                  int minLines, int maxLines) {
  // Has to be read before sel_ is overwritten below.
  const bool caretMoved = sel.extent != sel_.extent;
  // Compares with the old fields, so it must stay ahead of the assignments. A moved caret alone
  // needs no new layout unless text is being composed, because that text is spliced in at the
  // caret. Changes of focus, selection or caret colour only repaint.
  const bool relayout = !layout_ || text != text_ || composing != composing_ ||
                        !(style == style_) || hint != hint_ || !(hintStyle == hintStyle_) ||
                        minLines != minLines_ || maxLines != maxLines_ ||
                        (!composing.empty() && caretMoved);
  text_ = text;
  sel_ = sel;
  composing_ = composing;
  focused_ = focused;
  style_ = style;
  hint_ = hint;
  hintStyle_ = hintStyle;
  caret_ = caret;
  selection_ = selection;
  // At least one line is shown, and a maximum of zero, which negative values also become, means no
  // upper limit.
  minLines_ = std::max(1, minLines);
  maxLines_ = std::max(0, maxLines);
  if (relayout) {
    rebuildLayout();
    markNeedsLayout();
  }
  markNeedsPaint();
}

void RenderEditableArea::rebuildLayout() {
  std::vector<TextSpan> spans;
  // With the text "abcd", the caret at 2 and "XY" being composed, the layout holds "abXYcd". Code
  // that maps between the two kinds of offset relies on this position and on the run's length.
  const std::size_t at = std::min(sel_.extent, text_.size());
  if (composing_.empty()) {
    spans.push_back({text_});
  } else {
    spans.push_back({text_.substr(0, at)});
    spans.push_back({composing_});
    spans.push_back({text_.substr(at)});
  }
  layout_ = std::make_unique<TextLayout>(spans, style_, kWrapped);
  hintLayout_ = std::make_unique<TextLayout>(std::vector<TextSpan>{{hint_}}, hintStyle_, kWrapped);
  // No wrap width is negative, so the next performLayout is sure to lay out the new objects.
  laidOutWidth_ = -1;
}

double RenderEditableArea::lineHeight() const {
  return heightOfLines(1);
}

// The height of `n` lines of the style, as Pango spaces them.
double RenderEditableArea::heightOfLines(int n) const {
  n = std::max(1, n);
  // Remembers only the last measurement, keyed by line count and style, as building a layout costs
  // far more than the comparison.
  if (n == probedLines_ && style_ == probedStyle_) return probedHeight_;
  std::string probe = "Ag";
  // For n = 3 this gives "Ag\nAg\nAg". The infinite width below keeps wrapping from adding lines.
  for (int i = 1; i < n; ++i) probe += "\nAg";
  TextLayout l({TextSpan{probe}}, style_, ParagraphOptions{.ellipsis = false, .softWrap = false});
  l.layout(kInfinity);
  probedLines_ = n;
  probedStyle_ = style_;
  probedHeight_ = l.size().height;
  return probedHeight_;
}

void RenderEditableArea::performLayout() {
  if (!layout_) rebuildLayout();
  const bool bounded = constraints().hasBoundedWidth();
  // A width of 120 wraps at 118, which leaves the caret visible after a full line. The floor of 1
  // keeps the wrap width positive in a very narrow field.
  const double wrapAt = bounded ? std::max(1.0, constraints().maxWidth - kCaretRoom) : kInfinity;
  // Text is laid out again only for a new width or after rebuildLayout, so a pass that changes
  // neither reuses the lines.
  if (wrapAt != laidOutWidth_) {
    layout_->layout(wrapAt);
    hintLayout_->layout(wrapAt);
    laidOutWidth_ = wrapAt;
  }
  // The hint adds to the height only while it is the text on show, so a long hint does not keep a
  // filled field tall.
  double h = std::max(layout_->size().height,
                      text_.empty() && composing_.empty() ? hintLayout_->size().height : 0.0);
  h = std::max(h, heightOfLines(minLines_));
  // When the limits contradict each other the minimum wins: with minLines 5 and maxLines 3 the
  // field is five lines high.
  if (maxLines_ > 0) h = std::min(h, heightOfLines(std::max(minLines_, maxLines_)));
  const double w = bounded
                       ? constraints().maxWidth
                       : std::max(layout_->size().width, hintLayout_->size().width) + kCaretRoom;
  // Rounded up so that a fraction of the last line is not clipped.
  setSize({w, std::ceil(h)});
}

int RenderEditableArea::lineCount() const {
  return layout_ ? layout_->lineCount() : 0;
}

// A text offset as a layout offset: past the composing run when after it.
Rect RenderEditableArea::contentCaret(std::size_t at) const {
  // The result is in content coordinates, before scrolling. With the caret at 2 and two bytes
  // being composed, text offset 1 stays 1, while 2 becomes 4 and 3 becomes 5, so the caret itself
  // comes out after the composed run.
  if (!layout_) return {};
  const std::size_t caret = std::min(sel_.extent, text_.size());
  at = std::min(at, text_.size());
  if (!composing_.empty() && at >= caret) at += composing_.size();
  Rect r = layout_->caretRect(int(at));
  // A caret without height gets the height of one line, as the line moves and the painting depend
  // on it.
  if (r.height() <= 0) r = Rect::fromLTWH(r.left, r.top, r.width(), lineHeight());
  return r;
}

double RenderEditableArea::caretX(std::size_t at) const {
  return contentCaret(at).left;
}

// Gives the caret in the node's own coordinates, with the scroll taken off. Because scroll_ is
// settled in performPaint, a call between an edit and the next paint still uses the old scroll.
Rect RenderEditableArea::caretRect() const {
  const Rect r = contentCaret(std::min(sel_.extent, text_.size()));
  const std::size_t shown = composing_.size();
  const Rect end = shown ? layout_->caretRect(int(std::min(sel_.extent, text_.size()) + shown)) : r;
  return Rect::fromLTWH(end.left, end.top - scroll_, 2, r.height());
}

std::size_t RenderEditableArea::indexAt(Offset local) const {
  if (!layout_) return 0;
  // A tap above or below the text is pulled onto the first or last line. The 1 taken off keeps the
  // point inside the last line and not on its lower edge.
  const double y = std::clamp(local.y + scroll_, 0.0, std::max(0.0, layout_->size().height - 1));
  const int i = layout_->indexAt({std::max(0.0, local.x), y});
  // The reverse of contentCaret: with the caret at 2 and two composed bytes, layout offset 3 lies
  // inside the run and gives 2, while 5 lies after it and gives 3.
  const std::size_t at = std::min(sel_.extent, text_.size());
  if (composing_.empty() || std::size_t(i) <= at)
    return std::min<std::size_t>(std::size_t(i), text_.size());
  if (std::size_t(i) < at + composing_.size()) return at;
  return std::min(text_.size(), std::size_t(i) - composing_.size());
}

std::optional<std::size_t> RenderEditableArea::verticalMove(std::size_t from, double goalX,
                                                            int direction) const {
  if (!layout_) return std::nullopt;
  const Rect r = contentCaret(from);
  // Aims at the middle of the neighbouring line: from a caret spanning 20 to 40, up probes at 10
  // and down at 50. This goes by what is drawn, so wrapped lines count like those made by a break.
  const double y = direction < 0 ? r.top - r.height() / 2 : r.bottom + r.height() / 2;
  // There is no line that way. The caller then chooses the start or the end of the text.
  if (y < 0 || y >= layout_->size().height) return std::nullopt;
  const int i = layout_->indexAt({std::max(0.0, goalX), y});
  return std::min<std::size_t>(std::size_t(std::max(0, i)), text_.size());
}

std::size_t RenderEditableArea::lineStart(std::size_t at) const {
  if (!layout_) return 0;
  // Hits the left edge at mid-height of the caret's line, so a wrapped line has a start of its
  // own.
  const Rect r = contentCaret(at);
  return std::min<std::size_t>(std::size_t(layout_->indexAt({0, r.top + r.height() / 2})),
                               text_.size());
}

std::size_t RenderEditableArea::lineEnd(std::size_t at) const {
  if (!layout_) return text_.size();
  const Rect r = contentCaret(at);
  std::size_t end = std::min<std::size_t>(
      std::size_t(layout_->indexAt({kFarRight, r.top + r.height() / 2})), text_.size());
  // Past a soft wrap the offset already lies on the next line: the line
  // ends before the character it wrapped after.
  if (end > 0 && contentCaret(end).top > r.top + 0.5) {
    // If "alpha beta" wraps after the space, the far-right hit gives 6, which is drawn on the
    // second line, and stepping back gives 5. The step covers a whole character, since one byte
    // less could land inside a Cyrillic letter. A line ending in a break skips this, as its end is
    // still drawn on it.
    const char* s = text_.c_str();
    end = std::size_t(g_utf8_find_prev_char(s, s + end) - s);
  }
  return end;
}

void RenderEditableArea::performPaint(PaintContext& ctx, Offset offset) {
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  // The content can be taller than the field, so lines scrolled out must not paint over its
  // neighbours.
  cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
  cairo_clip(cr);
  // Keep the caret's line in view.
  const Rect caret = contentCaret(std::min(sel_.extent, text_.size()));
  // Scrolls no further than needed: a caret ending at 100 in a field 80 high gives a scroll of 20.
  // The top is tested second, so it wins when a line is taller than the field.
  if (caret.bottom - scroll_ > size().height) scroll_ = caret.bottom - size().height;
  if (caret.top - scroll_ < 0) scroll_ = caret.top;
  // After a deletion the old scroll may reach past the content, and this pulls it back so that no
  // empty space is left below.
  scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, layout_->size().height - size().height));
  const Offset origin = offset + Offset{0, -scroll_};
  // Painted before the text so that the letters stay on top, and left out while text is being
  // composed.
  if (focused_ && !sel_.collapsed() && composing_.empty()) {
    cairo_set_source_rgba(cr, selection_.r, selection_.g, selection_.b, selection_.a);
    const Rect a = contentCaret(sel_.start()), b = contentCaret(sel_.end());
    const double right = size().width;
    // A selection on one line is one rectangle. Otherwise it runs from its start to the right
    // edge, fills the lines between, and ends with a piece from the left edge to its end.
    // Neighbouring lines have no middle piece.
    if (std::abs(a.top - b.top) < 0.5) {
      cairo_rectangle(cr, origin.x + a.left, origin.y + a.top, b.left - a.left, a.height());
    } else {
      cairo_rectangle(cr, origin.x + a.left, origin.y + a.top, right - a.left, a.height());
      if (b.top > a.bottom)
        cairo_rectangle(cr, origin.x, origin.y + a.bottom, right, b.top - a.bottom);
      cairo_rectangle(cr, origin.x, origin.y + b.top, b.left, b.height());
    }
    cairo_fill(cr);
  }
  if (text_.empty() && composing_.empty())
    hintLayout_->paint(cr, origin);
  else
    layout_->paint(cr, origin);
  if (!composing_.empty()) {
    // The text being composed is underlined (on the line where it starts).
    const std::size_t from = std::min(sel_.extent, text_.size());
    // Uses layout offsets directly, because contentCaret would move the run's start to its end.
    const Rect a = layout_->caretRect(int(from)),
               b = layout_->caretRect(int(from + composing_.size()));
    // If the run wraps, the underline stops at the right edge of its first line.
    const double x1 = std::abs(a.top - b.top) < 0.5 ? b.left : size().width;
    cairo_set_source_rgba(cr, style_.color.r, style_.color.g, style_.color.b, style_.color.a);
    cairo_rectangle(cr, origin.x + a.left, origin.y + a.top + a.height() - 1.5, x1 - a.left, 1);
    cairo_fill(cr);
  }
  if (focused_) {
    const Rect c = caretRect();
    cairo_set_source_rgba(cr, caret_.r, caret_.g, caret_.b, caret_.a);
    // Adds offset and not origin, because caretRect has already taken the scroll off.
    cairo_rectangle(cr, offset.x + c.left, offset.y + c.top, 2, c.height());
    cairo_fill(cr);
  }
}

void RenderEditableArea::handleEvent(const PointerEvent& e, PointerContext&) {
  if (e.phase != PointerPhase::down || !onTapAt) return;
  // Calls a copy, because the tap may lead to a rebuild that assigns onTapAt anew while the
  // callback is still running.
  auto fn = onTapAt;
  fn(indexAt(e.localPosition), e.modifiers & kModShift);
}

// ---- the field ----

namespace {

class TextAreaView : public StatefulView {
 public:
  explicit TextAreaView(TextAreaOptions o) : options(std::move(o)) {}
  TextAreaOptions options;

  class S : public EditableState<TextAreaView> {
   public:
    ViewPtr build(BuildContext&) override {
      const TextAreaOptions& o = view().options;
      // Without a style of its own the hint takes the text's, at half the colour's opacity: 0.8
      // becomes 0.4.
      const TextStyle hintStyle =
          o.hintStyle.value_or(o.style.withColor(o.style.color.withOpacity(o.style.color.a * 0.5)));
      auto c = controller_;
      const bool focused = focus_->hasFocus();
      std::weak_ptr<RenderEditableArea>* slot = &editable_;
      auto weak = weakThis<S>();
      // Carries the controller's current text and selection into the node, together with a copy of
      // the options. The state is captured weakly, so the node neither keeps it alive nor calls it
      // after it is unmounted.
      auto apply = [c, focused, o, hintStyle, weak](RenderEditableArea& n) {
        n.setState(c->text(), c->selection(), c->composing(), focused, o.style, o.hint, hintStyle,
                   o.caretColor, o.selectionColor, o.minLines, o.maxLines);
        n.onTapAt = [weak](std::size_t index, bool extend) {
          if (auto s = weak.lock(); s && s->mounted()) s->tapAtLine(index, extend);
        };
      };
      ViewPtr body = std::make_shared<NodeView<RenderEditableArea, LeafRenderView>>(
          [slot] {
            // Leaves a weak reference in editable_, which is how the key handling and caretRect
            // find the node.
            auto n = makeNode<RenderEditableArea>();
            *slot = n;
            return n;
          },
          apply);
      auto node = focus_;
      body = listener({.onDown = [node](const PointerEvent&) { node->requestFocus(); }}, body,
                      HitBehavior::opaque);
      return focus(focus_, mouseRegion({.cursor = "text"}, body));
    }

    // TextInputClient
    void commitText(const std::string& t) override { insert(t); }
    Rect caretRect() const override {
      auto n = editable_.lock();
      // Before the first layout there is no position to report, so the rectangle is empty.
      if (!n || !n->hasLaidOut()) return {};
      return n->caretRect().translate(n->rectIn(nullptr).topLeft());
    }

   private:
    // Typed keys, pastes and input-method commits all come through here, so their line breaks are
    // normalized alike and the kept column is dropped.
    void insert(const std::string& t) {
      goalX_.reset();
      controller_->insert(normalizeLineBreaks(t));
    }

    void tapAtLine(std::size_t index, bool extend) {
      goalX_.reset();
      tapAt(index, extend);
    }

    void moveTo(std::size_t index, bool extend) {
      // Extending keeps the base and moves only the other end. Otherwise both ends go to the index
      // and the selection collapses.
      const TextSelection s = controller_->selection();
      controller_->setSelection(extend ? TextSelection{s.base, index}
                                       : TextSelection{index, index});
    }

    // Up or down by a visual line; at the first or last line to the text's end.
    void moveVertically(int direction, bool extend) {
      auto n = editable_.lock();
      TextEditingController& c = *controller_;
      if (!n) return;
      const std::size_t from = c.selection().extent;
      // Taken only on the first step of a run, as an x position and not a character count. Later
      // steps reuse it, so crossing a short line does not pull the caret to the left for good.
      if (!goalX_) goalX_ = n->caretX(from);
      const auto to = n->verticalMove(from, *goalX_, direction);
      moveTo(to ? *to : (direction < 0 ? 0 : c.text().size()), extend);
    }

    bool onKey(const KeyEvent& e) override {
      // Only releases are ignored here.
      if (e.phase == KeyPhase::up) return false;
      using Extend = TextEditingController::Extend;
      const bool shift = e.modifiers & kModShift;
      const Extend ext = shift ? Extend::yes : Extend::no;
      const bool ctrl = e.modifiers & kModControl;
      TextEditingController& c = *controller_;
      auto n = editable_.lock();
      // Comes before the switch, so any other key ends the run of Up and Down, whether or not it
      // is handled.
      if (e.key != keys::kUp && e.key != keys::kDown) goalX_.reset();
      switch (e.key) {
        case keys::kLeft:
          c.moveLeft(ext);
          return true;
        case keys::kRight:
          c.moveRight(ext);
          return true;
        case keys::kUp:
          moveVertically(-1, shift);
          return true;
        case keys::kDown:
          moveVertically(+1, shift);
          return true;
        case keys::kHome:
          // Without a node there are no visual lines to ask about, so Home then works on the whole
          // text, as with Ctrl. End does the same.
          if (ctrl || !n)
            c.moveHome(ext);
          else
            moveTo(n->lineStart(c.selection().extent), shift);
          return true;
        case keys::kEnd:
          if (ctrl || !n)
            c.moveEnd(ext);
          else
            moveTo(n->lineEnd(c.selection().extent), shift);
          return true;
        case keys::kBackSpace:
          c.deleteBackward();
          return true;
        case keys::kDelete:
          c.deleteForward();
          return true;
        case keys::kReturn:
        case keys::kKpEnter:
          // Enter submits only if there is a handler and Shift is not held, and otherwise it
          // breaks the line. The text is not cleared here, which leaves that to the handler.
          if (view().options.onSubmitted && !shift) {
            // A copy: the handler may rebuild the field and replace its options.
            auto submitted = view().options.onSubmitted;
            submitted(c.text());
            return true;
          }
          c.insert("\n");
          return true;
        case keys::kEscape:
          focus_->unfocus();
          return true;
        default:
          break;
      }
      // Reached after the switch, so Ctrl with Home or End has already been dealt with.
      if (ctrl) {
        auto weak = weakThis<S>();
        // The pasted text arrives through a callback that may outlive the field, hence the weak
        // reference and the mounted check.
        return clipboardShortcut(e, c, focusManagerOf(context()).clipboard(), true,
                                 [weak](std::string t) {
                                   if (auto s = weak.lock(); s && s->mounted()) s->insert(t);
                                 });
      }
      if (isTypedKey(e)) {
        insert(e.text);
        return true;
      }
      // Leaves the key to others, as with Tab, which moves the focus.
      return false;
    }

    // Weak because the render tree owns the node, so each user has to lock it and handle null.
    std::weak_ptr<RenderEditableArea> editable_;
    std::optional<double> goalX_;  // the column kept over consecutive Up/Down
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr textArea(TextAreaOptions options) {
  return std::make_shared<TextAreaView>(std::move(options));
}

}  // namespace zevo::kit
