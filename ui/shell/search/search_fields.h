#pragma once
// Small views that several screens share: two fields that filter a list in
// place (a rounded one above long lists, a pill in a playlist header), and
// a cover that lays a sharper copy of its artwork over the picture it
// already has (the rows' square tile is ui/common/artwork/rounded_artwork.h).
// They hold no data of their own; colours come from the ShellColors above
// them. Hints are passed already translated. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct SearchFieldOptions {
  std::shared_ptr<kit::TextEditingController> controller;
  std::string hint;
  std::function<void(const std::string&)> onChanged;
  bool autofocus = false;
};
// 44 px high, rounded 22, with a clear button while there is text: it
// empties the text (caret at 0) and reports "".
kit::ViewPtr searchField(SearchFieldOptions opts);

struct PillSearchFieldOptions {
  std::shared_ptr<kit::TextEditingController> controller;
  std::shared_ptr<kit::FocusNode> focusNode;
  std::string hint;
  std::function<void(const std::string&)> onChanged;
  std::function<void()> onClose;
  bool compact = false;  // pages narrower than 460 px
};
// At least 46 (compact 40) px high, rounded 24, with a close button
// ("Закрыть поиск").
kit::ViewPtr pillSearchField(PillSearchFieldOptions opts);

// The artwork at the size already decoded somewhere, with the sharper
// sharperArtworkUrl copy over it once that loads (a failing sharper copy
// leaves the first one showing); the music note of 42 without a URL.
kit::ViewPtr upgradingCoverImage(std::optional<std::string> url, double radius);

// The image host's resizing URL asked at 1200 px instead of 800:
// "=w800-h800-" becomes "=w1200-h1200-"; other URLs come back unchanged.
std::string sharperArtworkUrl(std::string_view url);

}  // namespace zevo::ui
