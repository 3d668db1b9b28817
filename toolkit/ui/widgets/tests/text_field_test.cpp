// Editing: cluster-safe text operations, the field's keys, focus traversal,
// clipboard, input-method text and submit.
#include "toolkit/ui/widgets/text_field.h"

#include <gtest/gtest.h>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;
using testing::pump;
using Extend = TextEditingController::Extend;

// Selection offsets count bytes: this cluster takes three and the flag below takes eight, though
// each is one caret step.
const std::string kAcute = "e\xCC\x81";                          // e + combining acute
const std::string kFlag = "\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA";      // two regional indicators

TEST(TextEditing, CaretMovesAndDeletesWholeClusters) {
  // Twelve bytes and five code points, but three clusters, which is the unit that the caret and
  // the deletions must follow.
  TextEditingController c("a" + kAcute + kFlag);
  EXPECT_EQ(c.clusterCount(), 3u);
  c.deleteBackward();  // the flag, both code points
  EXPECT_EQ(c.text(), "a" + kAcute);
  // The caret goes from offset 4 to 1 in one step, over the letter and its accent together.
  c.moveLeft();
  EXPECT_EQ(c.selection().extent, 1u);
  c.deleteForward();  // e and its accent
  EXPECT_EQ(c.text(), "a");
  // The cluster fills bytes 1 to 3 and "y" is at 4, so offset 2 falls between the letter and its
  // accent.
  c.setText("x" + kAcute + "y");
  c.setSelection({2, 2});  // inside the cluster: snapped back to its start
  EXPECT_EQ(c.selection().extent, 1u);
}

TEST(TextEditing, SelectionExtendsAndTypingReplacesIt) {
  TextEditingController c("hello world");
  // Starts from a known caret, so five extending steps select exactly bytes 0 to 5.
  c.moveHome();
  for (int i = 0; i < 5; ++i) c.moveRight(Extend::yes);
  EXPECT_EQ(c.selectedText(), "hello");
  c.insert("bye");
  EXPECT_EQ(c.text(), "bye world");
  EXPECT_EQ(c.selection(), (TextSelection{3, 3}));
  // With a selection, a plain move left goes to its start, 0, and not one cluster back from its
  // end at 9.
  c.selectAll();
  c.moveLeft();  // collapses to the start
  EXPECT_EQ(c.selection(), (TextSelection{0, 0}));
}

TEST(TextEditing, LengthLimitCountsClustersAndKeepsWhatFits) {
  TextEditingController c;
  c.setMaxLength(4);
  c.insert("ab");
  // Two of four places are taken, so the flag and the accented letter fit and "zz" is dropped. The
  // insert is cut to fit, not refused whole, and the 13 bytes that result show that bytes are not
  // what is counted.
  c.insert(kFlag + kAcute + "zz");
  EXPECT_EQ(c.text(), "ab" + kFlag + kAcute);
  EXPECT_FALSE(c.insert("q"));
  c.selectAll();
  EXPECT_TRUE(c.insert("Жук"));  // replacing the selection frees its room
  EXPECT_EQ(c.text(), "Жук");
}

TEST(TextEditing, InvalidUtf8IsRepaired) {
  // The byte FF cannot occur in UTF-8, and C3 below is a lead byte with nothing after it. The test
  // asks only for valid text, not for a certain replacement.
  TextEditingController c("ok\xFF");
  EXPECT_TRUE(g_utf8_validate(c.text().data(), gssize(c.text().size()), nullptr));
  c.insert("\xC3");
  EXPECT_TRUE(g_utf8_validate(c.text().data(), gssize(c.text().size()), nullptr));
}

// Drives a single-line field through the root with a fixed 300 by 100 window, and shares its
// controller and focus node with the test so that both can be checked without going through the
// view.
class FieldTest : public ::testing::Test {
 protected:
  void show(ViewPtr v) {
    root.setView(std::move(v));
    pump(root, {300, 100});
  }
  // Returns whether anything took the key, noted before the frame is pumped.
  bool key(std::uint32_t k, std::uint32_t mods = 0, std::string text = {}) {
    const bool handled = root.dispatchKey({KeyPhase::down, k, std::move(text), mods});
    pump(root, {300, 100});
    return handled;
  }
  // One key per byte, so only ASCII can be typed this way.
  void type(const std::string& s) {
    for (char ch : s) key(std::uint32_t(ch), 0, std::string(1, ch));
  }
  UiRoot root;
  std::shared_ptr<TextEditingController> text = std::make_shared<TextEditingController>();
  std::shared_ptr<FocusNode> node = std::make_shared<FocusNode>();
  TextStyle style{.family = "DejaVu Sans", .size = 14};
};

TEST_F(FieldTest, TapFocusesAndKeysEdit) {
  std::vector<std::string> changes;
  std::string submitted;
  show(padding(10, textField({.controller = text, .focusNode = node, .style = style, .hint = "Поиск",
                              .onChanged = [&](const std::string& t) { changes.push_back(t); },
                              .onSubmitted = [&](const std::string& t) { submitted = t; }})));
  EXPECT_FALSE(node->hasFocus());
  EXPECT_FALSE(key(keys::kA, 0, "a"));  // unfocused: nobody takes it
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  // The padding puts the field's corner at (10, 10), so this point is just inside its top edge.
  mouse.tap({50, 15});
  EXPECT_TRUE(node->hasFocus());
  EXPECT_EQ(root.cursor(), "text");
  type("abc");
  EXPECT_EQ(text->text(), "abc");
  // Moves the caret between "b" and "c", so that Backspace removes "b". The move itself must not
  // show up in the list of changes below.
  key(keys::kLeft);
  key(keys::kBackSpace);
  EXPECT_EQ(text->text(), "ac");
  key(keys::kReturn);
  EXPECT_EQ(submitted, "ac");
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc", "ac"}));
  key(keys::kEscape);
  EXPECT_FALSE(node->hasFocus());
}

TEST_F(FieldTest, ClipboardShortcuts) {
  text->setText("copy me");
  show(textField({.controller = text, .focusNode = node, .style = style, .autofocus = true}));
  ASSERT_TRUE(node->hasFocus());
  key(keys::kA, kModControl);
  key(keys::kX, kModControl);
  EXPECT_EQ(text->text(), "");
  // The cut filled the clipboard and emptied the field. The caret stays behind each pasted copy,
  // so the second follows the first directly.
  key(keys::kV, kModControl);
  key(keys::kV, kModControl);
  EXPECT_EQ(text->text(), "copy mecopy me");
}

TEST_F(FieldTest, AnObscuredFieldDrawsBulletsAndKeepsItsTextOffTheClipboard) {
  // Renders a field in a root of its own, without autofocus, and returns a copy of the pixels,
  // since the surface is gone once the lambda returns.
  auto paint = [&](const std::string& shown, bool obscure) {
    UiRoot r;
    auto c = std::make_shared<TextEditingController>(shown);
    TextFieldOptions o{.controller = c, .style = style};
    o.obscureText = obscure;
    r.setView(textField(o));
    CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 40));
    CairoContext cr(cairo_create(img.get()));
    r.render(cr.get(), {300, 40});
    cairo_surface_flush(img.get());
    const unsigned char* d = cairo_image_surface_get_data(img.get());
    return std::vector<unsigned char>(d, d + cairo_image_surface_get_stride(img.get()) * 40);
  };
  // The text has six bytes but five characters, so five bullets must match it pixel for pixel.
  EXPECT_EQ(paint("pa\xC3\xB6ss", true), paint("\u2022\u2022\u2022\u2022\u2022", false));
  // Rules out that the comparison above passed only because nothing was drawn.
  EXPECT_NE(paint("pa\xC3\xB6ss", true), paint("pa\xC3\xB6ss", false));

  text->setText("secret");
  TextFieldOptions o{.controller = text, .focusNode = node, .style = style, .autofocus = true};
  o.obscureText = true;
  show(textField(o));
  ASSERT_TRUE(node->hasFocus());
  auto& clip = root.focusManager().clipboard();
  // A marker: if copy or cut let the secret out, this value would be overwritten.
  clip.setText("before");
  key(keys::kA, kModControl);
  key(keys::kC, kModControl);
  key(keys::kX, kModControl);
  EXPECT_EQ(text->text(), "secret");
  std::optional<std::string> held;
  clip.requestText([&](std::optional<std::string> t) { held = t; });
  EXPECT_EQ(held, "before");
  // The refused cut also left the selection in place, so one letter replaces all six.
  type("x");  // typing still replaces the selection
  EXPECT_EQ(text->text(), "x");
}

TEST_F(FieldTest, InputMethodCommitsAndComposes) {
  show(textField({.controller = text, .focusNode = node, .style = style, .maxLength = 10, .autofocus = true}));
  TextInputClient* ime = root.focusManager().textInput();
  ASSERT_NE(ime, nullptr);
  // Text still being composed is held apart from the field's text until it is committed.
  ime->setPreedit("при");
  pump(root, {300, 100});
  EXPECT_EQ(text->text(), "");
  EXPECT_EQ(text->composing(), "при");
  // Twelve clusters against a limit of ten, so the last two are dropped. The commit also ends the
  // composition.
  ime->commitText("Привет, мир!");
  EXPECT_EQ(text->text(), "Привет, ми");  // ten clusters
  EXPECT_EQ(text->composing(), "");
  EXPECT_GT(ime->caretRect().left, 0);
  // The focus manager offers a text input client only while the field has focus, so the pointer
  // taken above should not be used past this line.
  node->unfocus();
  EXPECT_EQ(root.focusManager().textInput(), nullptr);
}

TEST_F(FieldTest, TabMovesFocusInTreeOrder) {
  auto second = std::make_shared<FocusNode>();
  show(column({textField({.focusNode = node, .style = style}), textField({.focusNode = second, .style = style})}));
  // Neither field asks for autofocus, so the first Tab enters at the first field in the tree.
  key(keys::kTab);
  EXPECT_TRUE(node->hasFocus());
  key(keys::kTab);
  EXPECT_TRUE(second->hasFocus());
  key(keys::kTab, kModShift);
  EXPECT_TRUE(node->hasFocus());
}

TEST_F(FieldTest, RemovingAFocusedFieldReleasesFocusAndInput) {
  show(textField({.focusNode = node, .style = style, .autofocus = true}));
  ASSERT_NE(root.focusManager().textInput(), nullptr);
  // The fixture still holds the focus node after its field is gone, so the manager has to let go
  // of the node and the input client by itself.
  show(sizedBox(1, 1));
  EXPECT_EQ(root.focusManager().primaryFocus(), nullptr);
  EXPECT_EQ(root.focusManager().textInput(), nullptr);
}

}  // namespace
}  // namespace zevo::kit
