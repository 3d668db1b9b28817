#pragma once
// The audio output device of the native engine as the player screens pick
// it: one selection for the whole process (so every bar and menu shows the
// device the engine uses), set only after the core switched to it, and
// forgotten when a fresh device list no longer has it. The core's device is
// never read back. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class OutputDeviceSelection : public kit::ChangeNotifier {
 public:
  struct Backend {
    std::function<kit::Task<std::vector<std::string>>()> list;
    // none: the system default.
    std::function<kit::Task<void>(std::optional<std::string>)> select;
  };
  // Empty members: the core's winAudioDevices and winAudioSetDevice.
  explicit OutputDeviceSelection(Backend backend = {});
  void setBackend(Backend backend);

  const std::vector<std::string>& devices() const { return devices_; }
  // none: the system default.
  const std::optional<std::string>& selected() const { return selected_; }

  // Asks the core for its devices; a failure keeps the list as it was.
  kit::Task<void> load();
  // A dialog entry (the default key or a device name): true once the core
  // switched; a refusal keeps the selection and answers false.
  kit::Task<bool> select(std::string entry);
  // Back to the system default without asking the core (a reset).
  void forget();
  // Records a switch the core already made elsewhere (the settings page).
  void adopt(std::optional<std::string> device);

 private:
  Backend backend_;
  std::vector<std::string> devices_;
  std::optional<std::string> selected_;
};

OutputDeviceSelection& outputDevices();

// "Устройство вывода (ALSA / PipeWire)", translated.
std::string outputDeviceLabel();

// Loads the device list, then opens the dialog (420 × at most 460) over
// the context `where` answers, unless that is gone by then: the system
// default, the listed devices, the choice marked, and a refresh. A row
// closes the dialog, then switches.
kit::Task<void> openOutputDeviceDialog(std::function<kit::BuildContext*()> where);
kit::ViewPtr audioOutputPanel();

}  // namespace zevo::ui
