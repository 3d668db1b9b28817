/*
 * Passes pages on to view builders kept in one shared struct, with a stand-alone result wherever a
 * builder is empty.
 */
#include "ui/common/tracks/selection_host.h"

#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

SelectionHostViews& selectionHostViews() {
  static SelectionHostViews views;
  return views;
}

kit::ViewPtr selectablePage(PageShellHooksOptions options) {
  if (const auto& host = selectionHostViews().host) return host(std::move(options));
  auto builder = std::move(options.builder);
  return kit::builder([builder](kit::BuildContext& ctx) -> kit::ViewPtr {
    // The builder takes the selection by reference, so a static null gives it one that outlives
    // the call.
    static const std::shared_ptr<TrackSelection> none;
    return builder ? builder(ctx, none) : kit::sizedBox(0, 0);
  });
}

kit::ViewPtr selectAllButton(std::shared_ptr<TrackSelection> selection) {
  const auto& toggle = selectionHostViews().selectAllToggle;
  if (!toggle || !selection) return kit::sizedBox(0, 0);
  return toggle(std::move(selection));
}

kit::ViewPtr selectionBarFor(std::shared_ptr<TrackSelection> selection, RemoveTracks onRemove) {
  const auto& bar = selectionHostViews().selectionBar;
  // Answers null, unlike the empty box of selectAllButton, so the caller tests it before placing
  // it.
  if (!bar || !selection || !selection->hasSelection()) return nullptr;
  return bar(std::move(selection), std::move(onRemove));
}

}  // namespace zevo::ui
