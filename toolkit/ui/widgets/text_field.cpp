#include "toolkit/ui/widgets/text_field.h"

#include <cairo.h>

#include <glib.h>

#include <algorithm>
#include <string_view>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/text/text_layout.h"
#include "toolkit/ui/widgets/editable_state.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {

// ---- RenderEditable ----

RenderEditable::RenderEditable() = default;
RenderEditable::~RenderEditable() = default;

void RenderEditable::setState(const std::string& text, const TextSelection& sel, const std::string& composing,
                              bool focused, const TextStyle& style, const std::string& hint,
                              const TextStyle& hintStyle, Color caret, Color selection) {
  const bool relayout = !layout_ || text != text_ || composing != composing_ || !(style == style_) ||
                        hint != hint_ || !(hintStyle == hintStyle_);
  text_ = text;
  sel_ = sel;
  composing_ = composing;
  focused_ = focused;
  style_ = style;
  hint_ = hint;
  hintStyle_ = hintStyle;
  caret_ = caret;
  selection_ = selection;
  if (relayout) {
    rebuildLayout();
    markNeedsLayout();
  }
  markNeedsPaint();
}

void RenderEditable::rebuildLayout() {
  ParagraphOptions one{.ellipsis = false, .softWrap = false};
  std::vector<TextSpan> spans;
  const std::size_t at = std::min(sel_.extent, text_.size());
  if (composing_.empty()) {
    spans.push_back({text_});
  } else {
    spans.push_back({text_.substr(0, at)});
    spans.push_back({composing_});
    spans.push_back({text_.substr(at)});
  }
  TextStyle s = style_;
  layout_ = std::make_unique<TextLayout>(spans, s, one);
  layout_->layout(kInfinity);
  hintLayout_ = std::make_unique<TextLayout>(std::vector<TextSpan>{{hint_}}, hintStyle_, one);
  hintLayout_->layout(kInfinity);
}

void RenderEditable::performLayout() {
  if (!layout_) rebuildLayout();
  // One line high whatever the content (an empty field keeps its height).
  TextLayout probe({TextSpan{"Ag"}}, style_, ParagraphOptions{.ellipsis = false, .softWrap = false});
  probe.layout(kInfinity);
  const double h = probe.size().height;
  setSize({constraints().hasBoundedWidth() ? constraints().maxWidth : layout_->size().width + 2, h});
}

Rect RenderEditable::caretRect() const {
  if (!layout_) return {};
  const std::size_t at = std::min(sel_.extent, text_.size()) + composing_.size();
  const Rect r = layout_->caretRect(int(at));
  return Rect::fromLTWH(r.left - scroll_, 0, 2, size().height);
}

std::size_t RenderEditable::indexAt(Offset local) const {
  if (!layout_) return 0;
  const int i = layout_->indexAt({local.x + scroll_, std::clamp(local.y, 0.0, std::max(0.0, size().height - 1))});
  // Indices inside the composing run map to the caret.
  const std::size_t at = std::min(sel_.extent, text_.size());
  if (composing_.empty() || std::size_t(i) <= at) return std::min<std::size_t>(std::size_t(i), text_.size());
  if (std::size_t(i) < at + composing_.size()) return at;
  return std::min(text_.size(), std::size_t(i) - composing_.size());
}

void RenderEditable::performPaint(PaintContext& ctx, Offset offset) {
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
  cairo_clip(cr);
  // Keep the caret in view.
  const std::size_t at = std::min(sel_.extent, text_.size()) + composing_.size();
  const double caretX = layout_->caretRect(int(at)).left;
  if (caretX - scroll_ > size().width - 2) scroll_ = caretX - size().width + 2;
  if (caretX - scroll_ < 0) scroll_ = caretX;
  if (layout_->size().width - scroll_ < size().width - 2) scroll_ = std::max(0.0, layout_->size().width - size().width + 2);
  const Offset origin = offset + Offset{-scroll_, 0};
  if (focused_ && !sel_.collapsed() && composing_.empty()) {
    const double x0 = layout_->caretRect(int(sel_.start())).left, x1 = layout_->caretRect(int(sel_.end())).left;
    cairo_set_source_rgba(cr, selection_.r, selection_.g, selection_.b, selection_.a);
    cairo_rectangle(cr, origin.x + x0, offset.y, x1 - x0, size().height);
    cairo_fill(cr);
  }
  if (text_.empty() && composing_.empty())
    hintLayout_->paint(cr, origin);
  else
    layout_->paint(cr, origin);
  if (!composing_.empty()) {
    // The text being composed is underlined.
    const std::size_t from = std::min(sel_.extent, text_.size());
    const double x0 = layout_->caretRect(int(from)).left, x1 = layout_->caretRect(int(from + composing_.size())).left;
    cairo_set_source_rgba(cr, style_.color.r, style_.color.g, style_.color.b, style_.color.a);
    cairo_rectangle(cr, origin.x + x0, offset.y + size().height - 1.5, x1 - x0, 1);
    cairo_fill(cr);
  }
  if (focused_) {
    cairo_set_source_rgba(cr, caret_.r, caret_.g, caret_.b, caret_.a);
    cairo_rectangle(cr, origin.x + caretX, offset.y, 2, size().height);
    cairo_fill(cr);
  }
}

void RenderEditable::handleEvent(const PointerEvent& e, PointerContext&) {
  if (e.phase != PointerPhase::down || !onTapAt) return;
  auto fn = onTapAt;
  fn(indexAt(e.localPosition), e.modifiers & kModShift);
}

// ---- what both fields share ----

bool clipboardShortcut(const KeyEvent& e, TextEditingController& c, Clipboard& clip, bool mayCopy,
                       std::function<void(std::string)> paste) {
  if (!mayCopy && (e.key == keys::kC || e.key == keys::kX)) return true;
  switch (e.key) {
    case keys::kA: c.selectAll(); return true;
    case keys::kC:
      if (!c.selection().collapsed()) clip.setText(c.selectedText());
      return true;
    case keys::kX:
      if (!c.selection().collapsed()) {
        clip.setText(c.selectedText());
        c.insert("");
      }
      return true;
    case keys::kV:
      clip.requestText([paste = std::move(paste)](std::optional<std::string> t) {
        if (t && paste) paste(*t);
      });
      return true;
    default: return false;
  }
}

bool isTypedKey(const KeyEvent& e) {
  return !e.text.empty() && static_cast<unsigned char>(e.text[0]) >= 0x20 && e.text[0] != 0x7f;
}

// ---- the field ----

namespace {

constexpr std::string_view kBullet = "\u2022";

// An obscured field draws one bullet per character; offsets map between the
// text and its bullets by characters.
std::size_t toBullets(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return std::size_t(g_utf8_strlen(text.data(), gssize(offset))) * kBullet.size();
}
std::size_t fromBullets(const std::string& text, std::size_t offset) {
  const glong chars = glong(offset / kBullet.size());
  const glong total = g_utf8_strlen(text.data(), gssize(text.size()));
  if (chars >= total) return text.size();
  return std::size_t(g_utf8_offset_to_pointer(text.data(), chars) - text.data());
}
std::string bullets(const std::string& text) {
  std::string out;
  const glong n = g_utf8_strlen(text.data(), gssize(text.size()));
  for (glong i = 0; i < n; ++i) out += kBullet;
  return out;
}

class TextFieldView : public StatefulView {
 public:
  explicit TextFieldView(TextFieldOptions o) : options(std::move(o)) {}
  TextFieldOptions options;

  class S : public EditableState<TextFieldView> {
   public:
    ViewPtr build(BuildContext&) override {
      const TextFieldOptions& o = view().options;
      const TextStyle hintStyle = o.hintStyle.value_or(o.style.withColor(o.style.color.withOpacity(o.style.color.a * 0.5)));
      auto c = controller_;
      const bool focused = focus_->hasFocus();
      std::weak_ptr<RenderEditable>* slot = &editable_;
      auto weak = weakThis<S>();
      auto apply = [c, focused, o, hintStyle, weak](RenderEditable& n) {
        if (o.obscureText) {
          const std::string& t = c->text();
          const TextSelection sel{toBullets(t, c->selection().base), toBullets(t, c->selection().extent)};
          n.setState(bullets(t), sel, bullets(c->composing()), focused, o.style, o.hint, hintStyle, o.caretColor,
                     o.selectionColor);
        } else {
          n.setState(c->text(), c->selection(), c->composing(), focused, o.style, o.hint, hintStyle, o.caretColor,
                     o.selectionColor);
        }
        const bool obscure = o.obscureText;
        n.onTapAt = [weak, obscure, c](std::size_t index, bool extend) {
          if (obscure) index = fromBullets(c->text(), index);
          if (auto s = weak.lock(); s && s->mounted()) s->tapAt(index, extend);
        };
      };
      ViewPtr line = std::make_shared<NodeView<RenderEditable, LeafRenderView>>(
          [slot] {
            auto n = makeNode<RenderEditable>();
            *slot = n;
            return n;
          },
          apply);
      Children parts;
      if (o.prefix) parts.push_back(o.prefix);
      parts.push_back(expanded(line));
      if (o.suffix) parts.push_back(o.suffix);
      // A press anywhere in the field focuses it; on the line it also places
      // the caret (the line handles the press first).
      auto node = focus_;
      ViewPtr body = listener({.onDown = [node](const PointerEvent&) { node->requestFocus(); }},
                              row(std::move(parts)), HitBehavior::opaque);
      return focus(focus_, mouseRegion({.cursor = "text"}, body));
    }

    // TextInputClient
    void commitText(const std::string& t) override { controller_->insert(t); }
    Rect caretRect() const override {
      auto n = editable_.lock();
      if (!n || !n->hasLaidOut()) return {};
      const Rect local = n->caretRect();
      const Rect box = n->rectIn(nullptr);
      return local.translate(box.topLeft());
    }

   private:
    bool onKey(const KeyEvent& e) override {
      if (e.phase == KeyPhase::up) return false;
      using Extend = TextEditingController::Extend;
      const Extend ext = (e.modifiers & kModShift) ? Extend::yes : Extend::no;
      const bool ctrl = e.modifiers & kModControl;
      TextEditingController& c = *controller_;
      switch (e.key) {
        case keys::kLeft: c.moveLeft(ext); return true;
        case keys::kRight: c.moveRight(ext); return true;
        case keys::kHome: c.moveHome(ext); return true;
        case keys::kEnd: c.moveEnd(ext); return true;
        case keys::kBackSpace: c.deleteBackward(); return true;
        case keys::kDelete: c.deleteForward(); return true;
        case keys::kReturn:
        case keys::kKpEnter:
          if (auto f = view().options.onSubmitted) f(c.text());
          return true;
        case keys::kEscape: focus_->unfocus(); return true;
        default: break;
      }
      if (ctrl) {
        auto weak = weakThis<S>();
        return clipboardShortcut(e, c, focusManagerOf(context()).clipboard(), !view().options.obscureText,
                                 [weak](std::string t) {
                                   if (auto s = weak.lock(); s && s->mounted()) s->controller_->insert(t);
                                 });
      }
      if (isTypedKey(e)) {
        c.insert(e.text);
        return true;
      }
      return false;
    }

    std::weak_ptr<RenderEditable> editable_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr textField(TextFieldOptions options) { return std::make_shared<TextFieldView>(std::move(options)); }

}  // namespace zevo::kit
