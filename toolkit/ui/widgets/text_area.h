#pragma once
// A multi-line editable text field: the text wraps at the field's width and
// Enter starts a new line (or, with onSubmitted, submits). Keys as in the
// one-line field, plus Up/Down by visual line (keeping the column over short
// lines), Home/End to the ends of the visual line and Ctrl+Home/End to the
// ends of the text. The field grows with its lines between `minLines` and
// `maxLines`, then scrolls to keep the caret in view. A pasted text keeps
// its line breaks ("\r\n" and "\r" become "\n").

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

class TextLayout;

struct TextAreaOptions {
  std::shared_ptr<TextEditingController> controller;  // made by the field when null
  std::shared_ptr<FocusNode> focusNode;               // likewise
  TextStyle style;
  std::string hint;
  std::optional<TextStyle> hintStyle;  // the style at 50 % alpha when unset
  std::size_t maxLength = 0;           // grapheme clusters; 0: no limit
  int minLines = 3;
  int maxLines = 0;  // 0: grows without limit
  bool autofocus = false;
  Color caretColor = kBlack;
  Color selectionColor = Color{0.2, 0.5, 1.0, 0.35};
  std::function<void(const std::string&)> onChanged;
  // With it, Enter submits the text and Shift+Enter starts a new line (a
  // chat box); without it Enter starts a new line.
  std::function<void(const std::string&)> onSubmitted;
};

ViewPtr textArea(TextAreaOptions options);

// Line breaks as "\n" only.
std::string normalizeLineBreaks(std::string_view text);

// The drawn text of a multi-line field (exposed for tests).
class RenderEditableArea : public RenderNode {
 public:
  RenderEditableArea();
  ~RenderEditableArea() override;
  void setState(const std::string& text, const TextSelection& sel, const std::string& composing,
                bool focused, const TextStyle& style, const std::string& hint,
                const TextStyle& hintStyle, Color caret, Color selection, int minLines,
                int maxLines);
  // Byte offset in the text nearest to a local point.
  std::size_t indexAt(Offset local) const;
  // The caret's box in local coordinates.
  Rect caretRect() const;
  // The number of visual lines of the text at the current width.
  int lineCount() const;
  // Where the caret lands one visual line up (-1) or down (+1) of `from`,
  // at `goalX` (content pixels); none past the first or last line.
  std::optional<std::size_t> verticalMove(std::size_t from, double goalX, int direction) const;
  // The start and end of the visual line holding `at`.
  std::size_t lineStart(std::size_t at) const;
  std::size_t lineEnd(std::size_t at) const;
  // The caret's x in content pixels (no scroll).
  double caretX(std::size_t at) const;
  std::function<void(std::size_t index, bool extend)> onTapAt;

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset) override { return true; }
  void handleEvent(const PointerEvent& e, PointerContext& ctx) override;

 private:
  void rebuildLayout();
  double lineHeight() const;
  double heightOfLines(int n) const;
  Rect contentCaret(std::size_t at) const;  // content coordinates
  std::string text_, composing_, hint_;
  TextSelection sel_;
  bool focused_ = false;
  TextStyle style_, hintStyle_;
  Color caret_, selection_;
  int minLines_ = 1, maxLines_ = 0;
  std::unique_ptr<TextLayout> layout_, hintLayout_;
  double laidOutWidth_ = -1;
  double scroll_ = 0;  // vertical offset keeping the caret in view
  mutable int probedLines_ = 0;
  mutable TextStyle probedStyle_;
  mutable double probedHeight_ = 0;
};

}  // namespace zevo::kit
