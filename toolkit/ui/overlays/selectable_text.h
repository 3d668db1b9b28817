#pragma once
// A paragraph the user can select and copy: a press places the selection,
// a drag or a Shift press extends it, a double press takes a word and a
// triple press its line; Control+C copies and Control+A selects all while it
// has focus; a secondary press opens the selection menu (copy, select all).
// Losing focus clears the selection. Here among the overlays for that menu.

#include <memory>
#include <string>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

struct SelectableTextOptions {
  ParagraphOptions paragraph;
  Color selectionColor = Color{0.2, 0.5, 1.0, 0.35};
  // The rows of the selection menu, in the app's language.
  std::string copyLabel = "Copy";
  std::string selectAllLabel = "Select all";
  MenuOptions menu;
};

ViewPtr selectableText(std::string text, TextStyle style, SelectableTextOptions options = {});

// The drawn paragraph with its selection (byte offsets of the shown text).
class RenderSelectableText : public RenderParagraph {
 public:
  RenderSelectableText(std::string text, TextStyle style, ParagraphOptions options);
  void setSelection(TextSelection selection, Color color);
  const TextSelection& selection() const { return selection_; }
  std::size_t indexAt(Offset local) const;
  std::string selectedText() const;

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  TextSelection selection_;
  Color color_;
};

}  // namespace zevo::kit
