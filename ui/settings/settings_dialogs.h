#pragma once
// The settings page's small dialogs in the app's dialog shell: the list of
// keyboard shortcuts (a help text; the shell handles the keys), which can
// also quit the app, the artists hidden from My Wave and the audio output
// device. Each closes itself by popping its route. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/player/player_controller.h"

namespace zevo::ui {

class WaveService;

// The row every settings dialog starts with: a 20 px icon, the bold title
// and a close button that pops the dialog's route.
kit::ViewPtr settingsDialogHeader(kit::BuildContext& ctx, std::string glyph, std::string title);

// At most 460 px wide. With `onQuit` it ends with "Выйти из приложения"
// (runs onQuit) and "Закрыть".
kit::ViewPtr hotkeysDialog(std::function<void()> onQuit = nullptr);

// Opens it over `ctx`; "Выйти из приложения" closes it, then quits the app
// (the playback state is saved first).
void showHotkeysDialog(kit::BuildContext& ctx);

// The artists hidden from My Wave, following `bans`; "Вернуть" runs
// `unhide` (its failure changes nothing) and the dialog stays open. At
// most 460 × 520.
struct HiddenArtistsSource {
  const kit::ValueNotifier<std::vector<WaveBan>>* bans = nullptr;
  std::function<kit::Task<void>(std::string key, std::string name)> unhide;
};
kit::ViewPtr settingsHiddenArtistsDialog(HiddenArtistsSource source);
// Over the process's My Wave when `wave` is null.
void showHiddenArtistsDialog(kit::BuildContext& ctx, WaveService* wave = nullptr);

// The output device choice, at most 480 × 520: "Системное по умолчанию"
// (none) first, then `devices`; the entry equal to `current` carries a
// check. Choosing one awaits `onSelect`, then closes the dialog while it is
// still shown.
struct OutputDevicePickerOptions {
  std::string title;
  std::vector<std::string> devices;
  std::optional<std::string> current;
  std::function<kit::Task<void>(std::optional<std::string>)> onSelect;
};
kit::ViewPtr outputDevicePicker(OutputDevicePickerOptions options);
void showOutputDevicePicker(kit::BuildContext& ctx, OutputDevicePickerOptions options);

}  // namespace zevo::ui
