#pragma once
// What the one-line and the multi-line text fields share: the controller
// and focus node they adopt (their own when none is given), the input
// method's link while focused, the change callback, taps that place the
// caret, and the clipboard and typing keys. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/foundation/key_event.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

// Ctrl+A, C, X and V on `c`; a paste hands the clipboard's text to `paste`
// (perhaps later). With `mayCopy` false the text never leaves the field.
// False for any other key.
bool clipboardShortcut(const KeyEvent& e, TextEditingController& c, Clipboard& clip, bool mayCopy,
                       std::function<void(std::string)> paste);
// Whether a key carries printable text without an input method (tests,
// plain X).
bool isTypedKey(const KeyEvent& e);

// `V::options` holds controller, focusNode, maxLength, autofocus and
// onChanged.
template <class V>
class EditableState : public State<V>, public TextInputClient {
 public:
  void initState() override {
    adopt();
    if (this->view().options.autofocus) focus_->requestFocus();
  }
  void didUpdateView(const V& old) override {
    if (old.options.controller != this->view().options.controller ||
        old.options.focusNode != this->view().options.focusNode)
      adopt();
    controller_->setMaxLength(this->view().options.maxLength);
  }
  void dispose() override {
    focusManagerOf(this->context()).clearTextInput(this);
    textSub_.cancel();
    focusSub_.cancel();
    if (focus_) focus_->onKey = nullptr;
  }
  void setPreedit(const std::string& t) override { controller_->setComposing(t); }

 protected:
  virtual bool onKey(const KeyEvent& e) = 0;

  // A press on the text: focus, then the caret there (Shift extends).
  void tapAt(std::size_t index, bool extend) {
    focus_->requestFocus();
    const TextSelection s = controller_->selection();
    controller_->setSelection(extend ? TextSelection{s.base, index} : TextSelection{index, index});
  }

  std::shared_ptr<TextEditingController> controller_;
  std::shared_ptr<FocusNode> focus_;

 private:
  void adopt() {
    const auto& o = this->view().options;
    controller_ = o.controller
                      ? o.controller
                      : (controller_ ? controller_ : std::make_shared<TextEditingController>());
    controller_->setMaxLength(o.maxLength);
    if (focus_) focus_->onKey = nullptr;
    focus_ = o.focusNode ? o.focusNode : (focus_ ? focus_ : std::make_shared<FocusNode>());
    lastText_ = controller_->text();
    textSub_ = controller_->listen([this] {
      if (controller_->text() != lastText_) {
        lastText_ = controller_->text();
        if (auto f = this->view().options.onChanged) f(lastText_);
      }
      focusManagerOf(this->context()).textInputMoved();
      this->setState();
    });
    focusSub_ = focus_->listen([this] {
      FocusManager& fm = focusManagerOf(this->context());
      if (focus_->hasFocus()) {
        fm.setTextInput(this);
      } else {
        controller_->setComposing("");
        fm.clearTextInput(this);
      }
      this->setState();
    });
    focus_->onKey = [this](const KeyEvent& e) { return onKey(e); };
  }

  Subscription textSub_, focusSub_;
  std::string lastText_;
};

}  // namespace zevo::kit
