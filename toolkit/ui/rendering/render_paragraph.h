/*
 * Declares a node that owns its text and the TextLayout built from it, replacing that layout
 * whenever the spans, style or options change.
 */
#pragma once
// A paragraph of styled text laid out by TextLayout.

#include <memory>

#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/text/text_layout.h"

namespace zevo::kit {

class RenderParagraph : public RenderNode {
 public:
  RenderParagraph(std::vector<TextSpan> spans, TextStyle style, ParagraphOptions options);
  void setText(std::vector<TextSpan> spans, TextStyle style, ParagraphOptions options);
  // The reference lasts until setText next changes something, since that replaces the layout
  // object.
  const TextLayout& textLayout() const { return *layout_; }
  const TextStyle& style() const { return style_; }

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset) override { return true; }

 private:
  std::vector<TextSpan> spans_;
  TextStyle style_;
  ParagraphOptions options_;
  std::unique_ptr<TextLayout> layout_;
};

}  // namespace zevo::kit
