#pragma once
// The import wizard ("Перенос музыки"): a link of another service's
// playlist, album or likes is read by the core (or by the service when the
// core cannot and a user is signed in), its tracks are shown, and the core
// transfers them in the background into a new playlist while the wizard
// polls the progress every 600 ms. Closing it never stops a transfer; the
// next opening shows it. Main thread only.

#include <memory>

#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

class ImportWizard : public kit::StatefulView {
 public:
  DesktopNavState* nav = nullptr;  // none: the library tab is not opened at the end
  std::function<void()> close;     // closes the dialog
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr importWizard(DesktopNavState* nav, std::function<void()> close);

// Shows the wizard in a dialog at most 520 × 650 that a tap outside closes.
void openImportWizard(kit::BuildContext& ctx, DesktopNavState* nav);

// Replaces a field's whole text, its selection and composing range reset.
void setFieldText(kit::TextEditingController& field, const std::string& text);

}  // namespace zevo::ui
