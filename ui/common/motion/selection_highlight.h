#pragma once
// A pill behind a group of items that glides to the selected item: the
// group's child keys the selected item with a global key, the highlight
// measures that item after layout (in its own coordinates) and moves there
// on a critically damped spring (stiffness 680) in the smooth quality, over
// 110 ms in the reduced one, at once with the gate closed. The first
// measurement, a change of the group's size and a move of less than 0.5 px
// never glide; an item that is not laid out makes the pill disappear. The
// pill repaints from its controller, never through a rebuild of the group.

#include <memory>
#include <optional>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/foundation/key.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct SelectionHighlightOptions {
  std::optional<kit::GlobalKey> target;  // the selected item inside the child
  kit::Color colour;
  double radius = 999;
};

// Whether a new measurement differs from the stored one by at least 0.5 px
// in some edge or size.
bool highlightMoved(const kit::Rect& stored, const kit::Rect& measured);

class SelectionHighlight : public kit::StatefulView {
 public:
  SelectionHighlight(SelectionHighlightOptions o, kit::ViewPtr c)
      : options(std::move(o)), child(std::move(c)) {}
  SelectionHighlightOptions options;
  kit::ViewPtr child;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr selectionHighlight(SelectionHighlightOptions options, kit::ViewPtr child);

}  // namespace zevo::ui
