// The multi-line field: typing and Enter, wrapping at the field's width and
// growing between its line limits, the caret by visual line (Up/Down keeping
// the column, Home/End of the line, Ctrl+Home/End of the text), and a paste
// that keeps its line breaks.
#include "toolkit/ui/widgets/text_area.h"

#include <gtest/gtest.h>

#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/text/text_layout.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;
using testing::pump;

// The controller, focus node and style belong to the fixture and are handed to each field that
// show() builds, so a test reads the text and caret directly and the text carries over when the
// field is shown a second time.
class TextAreaTest : public ::testing::Test {
 protected:
  // The controller, node, style and autofocus set here replace whatever the caller passed, so a
  // test gives only line limits and callbacks. The height is left open to let the field choose its
  // own, and the width is kept for frame() to pump with.
  void show(TextAreaOptions o, double width = 300) {
    width_ = width;
    o.controller = text;
    o.focusNode = node;
    o.style = style;
    o.autofocus = true;
    root.setView(
        align(Alignment::topLeft(), sizedBox(width, std::nullopt, textArea(std::move(o)))));
    frame();
  }
  void frame() { pump(root, {width_, 600}); }
  // Sends a key press without a release, then pumps a frame, so the caret geometry that the next
  // Up, Down or expectation reads already reflects this key.
  bool key(std::uint32_t k, std::uint32_t mods = 0, std::string t = {}) {
    const bool handled = root.dispatchKey({KeyPhase::down, k, std::move(t), mods});
    frame();
    return handled;
  }
  // Sends one key per byte, so it suits ASCII only: a Cyrillic letter would arrive as two broken
  // halves.
  void type(const std::string& s) {
    for (char ch : s) key(std::uint32_t(ch), 0, std::string(1, ch));
  }
  // Searches the render tree depth first on each call instead of keeping a pointer, because
  // another show() may replace the node.
  RenderEditableArea* area() {
    std::function<RenderEditableArea*(RenderNode*)> find =
        [&](RenderNode* n) -> RenderEditableArea* {
      if (auto* a = dynamic_cast<RenderEditableArea*>(n)) return a;
      for (auto& c : n->children())
        if (auto* hit = find(c.get())) return hit;
      return nullptr;
    };
    return find(root.renderRoot());
  }
  // The height of `n` lines of the style.
  double linesHigh(int n) {
    // Measures a real block of n lines, as the field itself does, since n times the height of one
    // line need not give the same number.
    std::string probe = "Ag";
    for (int i = 1; i < n; ++i) probe += "\nAg";
    TextLayout l({TextSpan{probe}}, style, ParagraphOptions{.ellipsis = false, .softWrap = false});
    l.layout(kInfinity);
    return l.size().height;
  }
  double lineHeight() { return linesHigh(1); }
  std::size_t caret() const { return text->selection().extent; }

  UiRoot root;
  double width_ = 300;
  std::shared_ptr<TextEditingController> text = std::make_shared<TextEditingController>();
  std::shared_ptr<FocusNode> node = std::make_shared<FocusNode>();
  TextStyle style{.family = "DejaVu Sans", .size = 14};
};

TEST_F(TextAreaTest, TypingAndEnterMakeLinesAndTheFieldGrowsUpToItsLimit) {
  std::vector<std::string> changes;
  show({.minLines = 2, .maxLines = 4, .onChanged = [&](const std::string& t) {
          changes.push_back(t);
        }});
  ASSERT_TRUE(node->hasFocus());
  EXPECT_NEAR(area()->size().height, linesHigh(2), 0.5) << "an empty field is minLines high";
  type("ab");
  EXPECT_TRUE(key(keys::kReturn));
  type("c");
  EXPECT_EQ(text->text(), "ab\nc");
  EXPECT_EQ(changes.back(), "ab\nc");
  EXPECT_EQ(area()->lineCount(), 2);
  // Two breaks after "ab\nc" leave the third line empty and put "d" on the fourth, which is
  // exactly maxLines.
  key(keys::kReturn);
  key(keys::kReturn);
  type("d");
  EXPECT_EQ(area()->lineCount(), 4);
  EXPECT_NEAR(area()->size().height, linesHigh(4), 0.5);
  key(keys::kReturn);
  type("e");
  EXPECT_EQ(area()->lineCount(), 5);
  EXPECT_NEAR(area()->size().height, linesHigh(4), 0.5) << "past maxLines it scrolls";
  // The caret on the fifth line stays in view.
  const Rect c = area()->caretRect();
  EXPECT_GE(c.top, -0.5);
  EXPECT_LE(c.bottom, area()->size().height + 0.5);
  // The first Backspace removes "e" and the second the break before it, which joins nothing else
  // because the fifth line is then empty.
  key(keys::kBackSpace);
  key(keys::kBackSpace);
  EXPECT_EQ(text->text(), "ab\nc\n\nd");
}

TEST_F(TextAreaTest, LongTextWrapsAtTheWidthAndFollowsAResize) {
  const std::string words = "один два три четыре пять шесть семь восемь девять десять";
  text->setText(words);
  // One minimum line keeps minLines from padding the height, so it must match the wrapped line
  // count.
  show({.minLines = 1}, 120);
  const int narrow = area()->lineCount();
  EXPECT_GT(narrow, 2);
  EXPECT_LE(area()->size().width, 120);
  EXPECT_NEAR(area()->size().height, linesHigh(narrow), 0.5);
  show({.minLines = 1}, 1200);
  EXPECT_EQ(area()->lineCount(), 1);
  EXPECT_EQ(text->text(), words) << "wrapping never changes the text";
}

TEST_F(TextAreaTest, TheCaretMovesByVisualLineAndKeepsItsColumn) {
  // The lines start at offsets 0, 7 and 10 and end at 6, 9 and 16. Column five is therefore offset
  // 5 on the first line and 15 on the third, while the second line can only offer its end, 9.
  text->setText("abcdef\nab\nabcdef");
  show({});
  key(keys::kHome, kModControl);
  EXPECT_EQ(caret(), 0u);
  for (int i = 0; i < 5; ++i) key(keys::kRight);
  ASSERT_EQ(caret(), 5u);
  key(keys::kDown);  // the short line: its end
  EXPECT_EQ(caret(), 9u);
  key(keys::kDown);  // the column is kept over the short line
  EXPECT_EQ(caret(), 15u);
  key(keys::kDown);  // past the last line: the end of the text
  EXPECT_EQ(caret(), text->text().size());
  key(keys::kUp);  // the column kept: past the short line's end
  EXPECT_EQ(caret(), 9u);
  key(keys::kHome);
  EXPECT_EQ(caret(), 7u) << "Home goes to the start of the line";
  key(keys::kEnd, kModShift);
  EXPECT_EQ(text->selectedText(), "ab") << "Shift+End selects to the line's end";
  // Shift+End left the caret at 9, so the first Up lands in the first line and the second finds no
  // line above it.
  key(keys::kUp);
  key(keys::kUp);
  EXPECT_EQ(caret(), 0u) << "Up on the first line goes to the start";
  key(keys::kEnd, kModControl);
  EXPECT_EQ(caret(), text->text().size());
}

TEST_F(TextAreaTest, EndOfASoftWrappedLineStaysOnThatLine) {
  text->setText("alpha beta gamma delta epsilon zeta");
  show({.minLines = 1}, 110);
  ASSERT_GT(area()->lineCount(), 1);
  key(keys::kHome, kModControl);
  key(keys::kEnd);
  // The offset after the wrapped space would be drawn on the second line, so End has to stop short
  // of it for the next check to hold.
  const std::size_t end = caret();
  EXPECT_GT(end, 0u);
  EXPECT_LT(end, text->text().size());
  EXPECT_NEAR(area()->caretRect().top, 0, 0.5) << "the caret stays on the first line";
  key(keys::kDown);
  EXPECT_GT(area()->caretRect().top, 1);
}

TEST_F(TextAreaTest, PasteKeepsLineBreaksAndTapsPlaceTheCaret) {
  show({});
  // Holds all three kinds of line break, and each must become a single "\n".
  root.focusManager().clipboard().setText("first\r\nsecond\rthird\n");
  key(keys::kV, kModControl);
  EXPECT_EQ(text->text(), "first\nsecond\nthird\n");
  EXPECT_EQ(area()->lineCount(), 4) << "a trailing break starts an empty line";
  EXPECT_GT(area()->caretRect().top, 2.5 * lineHeight()) << "the caret sits on the empty last line";
  key(keys::kA, kModControl);
  key(keys::kC, kModControl);
  std::optional<std::string> held;
  // The value is compared right after the call, so the callback has to run before requestText
  // returns.
  root.focusManager().clipboard().requestText([&](std::optional<std::string> t) { held = t; });
  EXPECT_EQ(held, "first\nsecond\nthird\n");
  // A tap on the second line puts the caret there.
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  // Half a line below the first break is the middle of line two, and x = 2 is at its first letter,
  // offset 6 after "first\n".
  mouse.tap({2, 1.5 * lineHeight()});
  frame();
  EXPECT_EQ(caret(), 6u);
  EXPECT_TRUE(text->selection().collapsed());
  EXPECT_EQ(normalizeLineBreaks("a\r\n\r\nb\r"), "a\n\nb\n");
}

TEST_F(TextAreaTest, WithASubmitEnterSendsAndShiftEnterBreaksTheLine) {
  std::vector<std::string> sent;
  show({.minLines = 1, .maxLines = 3, .onSubmitted = [&](const std::string& t) {
          sent.push_back(t);
        }});
  type("hi");
  EXPECT_TRUE(key(keys::kReturn, kModShift));
  type("there");
  EXPECT_EQ(text->text(), "hi\nthere");
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(key(keys::kReturn));
  // The keypad Enter submits as well, and it sends the same text again because the first submit
  // did not clear it.
  EXPECT_TRUE(key(keys::kKpEnter));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], "hi\nthere");
  EXPECT_EQ(text->text(), "hi\nthere") << "submitting leaves the text to the handler";
}

}  // namespace
}  // namespace zevo::kit
