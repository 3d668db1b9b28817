#pragma once
// Keyboard focus: focus nodes attached in tree order under one manager per
// UI root, key dispatch to the focused node and then its ancestors, Tab
// traversal, the text-input client the input method talks to, and the
// clipboard. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

class FocusManager;

class FocusNode : public ChangeNotifier {
 public:
  FocusNode() = default;
  ~FocusNode() override;
  FocusNode(const FocusNode&) = delete;
  FocusNode& operator=(const FocusNode&) = delete;

  bool hasFocus() const { return focused_; }
  // Takes focus now when attached, else as soon as it is.
  void requestFocus();
  void unfocus();
  // Returns true when it handled the key (ancestors then do not see it).
  std::function<bool(const KeyEvent&)> onKey;
  bool canFocus = true;

 private:
  friend class FocusManager;
  FocusManager* manager_ = nullptr;
  FocusNode* parent_ = nullptr;
  bool focused_ = false;
  bool wanted_ = false;
};

// What an input method writes into: the focused editable field.
class TextInputClient {
 public:
  virtual ~TextInputClient() = default;
  virtual void commitText(const std::string& text) = 0;
  virtual void setPreedit(const std::string& text) = 0;
  // Where the caret is, in root coordinates (for the candidate window).
  virtual Rect caretRect() const = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const std::string& text) = 0;
  // Answers later (or at once) with the text, or nullopt when there is none.
  virtual void requestText(std::function<void(std::optional<std::string>)> done) = 0;
  // Offers a PNG picture ("image/png"), and `text` beside it for programs
  // that paste only text (none when empty).
  virtual void setImage(const std::vector<std::uint8_t>& png, const std::string& text) = 0;
};

class MemoryClipboard : public Clipboard {
 public:
  void setText(const std::string& text) override {
    text_ = text;
    image_.clear();
  }
  void requestText(std::function<void(std::optional<std::string>)> done) override { done(text_); }
  void setImage(const std::vector<std::uint8_t>& png, const std::string& text) override {
    image_ = png;
    text_ = text.empty() ? std::nullopt : std::optional<std::string>(text);
  }
  // The picture offered; empty when the clipboard holds none.
  const std::vector<std::uint8_t>& image() const { return image_; }

 private:
  std::optional<std::string> text_;
  std::vector<std::uint8_t> image_;
};

class FocusManager {
 public:
  FocusManager();
  ~FocusManager();
  FocusNode* primaryFocus() const { return focused_; }
  // The window-wide handlers (newest first), then the focused node and its
  // ancestors; unhandled Tab moves the focus.
  bool dispatchKey(const KeyEvent& e);
  // A window-wide key handler that sees every key before the focused node
  // (a shell's Escape while a text field has the focus); true stops the key.
  // Returns an id for removeGlobalKeyHandler.
  int addGlobalKeyHandler(std::function<bool(const KeyEvent&)> handler);
  void removeGlobalKeyHandler(int id);
  void attach(FocusNode& n, FocusNode* parent);
  void detach(FocusNode& n);
  void focus(FocusNode* n);
  bool focusNext();
  bool focusPrevious();

  // Gives keyboard focus back to the focused node, when there is one, after
  // the window comes back (from the tray, say): the node asks for the focus
  // again and the host, told through setOnFocusRestored, hands its input
  // method to the focused field again. False when nothing has the focus.
  bool restoreFocus();
  void setOnFocusRestored(std::function<void()> fn) { onFocusRestored_ = std::move(fn); }

  TextInputClient* textInput() const { return textInput_; }
  void setTextInput(TextInputClient* c);
  void clearTextInput(TextInputClient* c);
  // The host's hook: the text input client (or its caret) changed.
  void setOnTextInputChanged(std::function<void()> fn) { onTextInputChanged_ = std::move(fn); }
  void textInputMoved() {
    if (onTextInputChanged_) onTextInputChanged_();
  }

  Clipboard& clipboard() { return *clipboard_; }
  void setClipboard(Clipboard* c) { clipboard_ = c ? c : &memory_; }

 private:
  bool moveFocus(int step);
  std::vector<FocusNode*> order_;
  std::vector<std::pair<int, std::function<bool(const KeyEvent&)>>> globalHandlers_;
  int nextHandlerId_ = 1;
  FocusNode* focused_ = nullptr;
  TextInputClient* textInput_ = nullptr;
  std::function<void()> onTextInputChanged_;
  std::function<void()> onFocusRestored_;
  MemoryClipboard memory_;
  Clipboard* clipboard_ = &memory_;
};

FocusManager& focusManagerOf(const BuildContext& ctx);

// Attaches `node` to the tree's focus manager for as long as the view is
// mounted; nested focus views make the outer node the parent.
ViewPtr focus(std::shared_ptr<FocusNode> node, ViewPtr child);

}  // namespace zevo::kit
