#pragma once
// A single-line editable text field: caret and selection, keyboard editing
// (arrows, Home/End, Shift to select, Backspace/Delete, Ctrl+A/C/X/V),
// input-method text and preedit, a hint, prefix and suffix views, a length
// limit in grapheme clusters, submit on Enter, and focus on tap.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

class TextLayout;

struct TextFieldOptions {
  std::shared_ptr<TextEditingController> controller;  // made by the field when null
  std::shared_ptr<FocusNode> focusNode;                // likewise
  TextStyle style;
  std::string hint;
  std::optional<TextStyle> hintStyle;  // the style at 50 % alpha when unset
  ViewPtr prefix, suffix;
  std::size_t maxLength = 0;  // grapheme clusters; 0: no limit
  bool autofocus = false;
  // Shows one bullet per character instead of the text (passwords); the
  // text cannot be copied or cut out of it.
  bool obscureText = false;
  Color caretColor = kBlack;
  Color selectionColor = Color{0.2, 0.5, 1.0, 0.35};
  std::function<void(const std::string&)> onChanged;
  std::function<void(const std::string&)> onSubmitted;
};

ViewPtr textField(TextFieldOptions options);

// The drawn line of a field (exposed for tests and for other editors).
class RenderEditable : public RenderNode {
 public:
  RenderEditable();
  ~RenderEditable() override;
  void setState(const std::string& text, const TextSelection& sel, const std::string& composing, bool focused,
                const TextStyle& style, const std::string& hint, const TextStyle& hintStyle, Color caret,
                Color selection);
  // Byte offset in the text nearest to a local point.
  std::size_t indexAt(Offset local) const;
  // The caret's box in local coordinates.
  Rect caretRect() const;
  std::function<void(std::size_t index, bool extend)> onTapAt;

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset) override { return true; }
  void handleEvent(const PointerEvent& e, PointerContext& ctx) override;

 private:
  void rebuildLayout();
  std::string text_, composing_, hint_;
  TextSelection sel_;
  bool focused_ = false;
  TextStyle style_, hintStyle_;
  Color caret_, selection_;
  std::unique_ptr<TextLayout> layout_, hintLayout_;
  double scroll_ = 0;  // horizontal offset keeping the caret in view
};

}  // namespace zevo::kit
