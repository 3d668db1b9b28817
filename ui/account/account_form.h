#pragma once
// The pieces the sign-in and account forms are built from: their colours
// from the app theme, the labelled text field (with the eye button of a
// password field), the filled, tonal and text buttons with their busy
// spinner, the divider with a caption. Stateless
// descriptions; actions go to the form's callbacks.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// The roles of the app theme the forms use.
struct AccountColors {
  kit::Color primary, onPrimary, secondaryContainer, onSecondaryContainer, surface,
      surfaceContainer, surfaceContainerHigh, onSurface, onSurfaceVariant, outlineVariant, error;
};
AccountColors accountColorsOf(kit::BuildContext& ctx);

// The app font at a size, weight and colour.
kit::TextStyle accountText(double size, int weight, kit::Color color);

struct AccountFieldOptions {
  std::shared_ptr<kit::TextEditingController> controller;
  std::shared_ptr<kit::FocusNode> focus;
  std::string label;  // already translated
  bool obscure = false;
  // With onToggleObscure an eye button at the end shows or hides the text.
  std::function<void()> onToggleObscure;
  kit::ViewPtr suffix;        // another button at the end (the flag button)
  std::string prefix;         // a fixed text before the typed one ("@")
  std::size_t maxLength = 0;  // grapheme clusters; 0: none
  bool autofocus = false;
  std::function<void(const std::string&)> onSubmitted;
  std::optional<kit::TextStyle> style;  // the typed text's; else 15 px, 500
  bool enabled = true;                  // off: dimmed, takes no pointer
  bool digitsOnly = false;              // anything typed but 0-9 is dropped
};
kit::ViewPtr accountField(const AccountColors& c, AccountFieldOptions field);

enum class AccountButtonKind { filled, tonal, text };
struct AccountButtonOptions {
  AccountButtonKind kind = AccountButtonKind::filled;
  std::string label;     // already translated
  kit::ViewPtr leading;  // an icon or mark before the label
  bool busy = false;     // a spinner in place of the leading piece; disabled
  bool enabled = true;
  double height = 48;
  std::function<void()> onTap;
};
// Without onTap, while busy or not enabled the button is disabled (38 %).
kit::ViewPtr accountButton(const AccountColors& c, AccountButtonOptions button);

// Text centred in the width it is given, its lines centred too.
kit::ViewPtr centredText(std::string text, const kit::TextStyle& style);

// A line, the caption in its middle, a line.
kit::ViewPtr captionDivider(const AccountColors& c, std::string caption);

}  // namespace zevo::ui
