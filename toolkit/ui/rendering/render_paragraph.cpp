/*
 * Lays text out within the width limit from the constraints, takes the layout's size as the node's
 * own and paints from that layout.
 */
#include "toolkit/ui/rendering/render_paragraph.h"

namespace zevo::kit {

RenderParagraph::RenderParagraph(std::vector<TextSpan> spans, TextStyle style, ParagraphOptions options)
    : spans_(std::move(spans)), style_(std::move(style)), options_(options),
      layout_(std::make_unique<TextLayout>(spans_, style_, options_)) {}

void RenderParagraph::setText(std::vector<TextSpan> spans, TextStyle style, ParagraphOptions options) {
  if (spans == spans_ && style == style_ && options == options_) return;
  // True when the old colour put into the new style gives the old style back; compared before the
  // moves below overwrite the members.
  const bool paintOnly = spans == spans_ && options == options_ && style.withColor(style_.color) == style_;
  spans_ = std::move(spans);
  style_ = std::move(style);
  options_ = options;
  layout_ = std::make_unique<TextLayout>(spans_, style_, options_);
  if (paintOnly) {
    // markNeedsPaint brings no performLayout, so the rebuilt layout is laid out here.
    layout_->layout(constraints().maxWidth);
    markNeedsPaint();
  } else {
    markNeedsLayout();
  }
}

void RenderParagraph::performLayout() {
  layout_->layout(constraints().maxWidth);
  setSize(layout_->size());
}

void RenderParagraph::performPaint(PaintContext& ctx, Offset offset) { layout_->paint(ctx.cr(), offset); }

}  // namespace zevo::kit
