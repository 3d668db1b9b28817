#include "ui/app/root_app.h"

#include "toolkit/async/listenable.h"
#include "toolkit/ui/views.h"
#include "ui/app/i18n/translate.h"
#include "ui/app/main_shell.h"
#include "ui/app/shell_colors.h"
#include "ui/app/ui_preferences.h"
#include "ui/app/window_frame.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

class RootAppState : public kit::State<RootApp> {
 public:
  void initState() override { listen(); }
  void didUpdateView(const RootApp& old) override {
    if (old.prefs != view().prefs) listen();
  }
  void dispose() override { sub_.cancel(); }

  ViewPtr build(kit::BuildContext&) override {
    const UiPreferences& p = *view().prefs;
    // Built on every rebuild: a rebuild means one of its inputs changed.
    const ShellColors colors =
        selectShellColors(p.accentName.value(), p.themePresetId.value(), p.dynamicAccentColor);
    ViewPtr shell = std::make_shared<MainShell>(*view().settings);
    return kit::provide(colors, kit::colored(kit::Color::fromARGB(colors.surface), windowFrame(shell)));
  }

 private:
  void listen() {
    const UiPreferences& p = *view().prefs;
    merged_ = std::make_unique<kit::MergedListenable>(std::vector<const kit::Listenable*>{
        &i18n::uiLanguage(), &p.themePresetId, &p.accentName, &p.animationQuality});
    sub_ = merged_->listen([this] { setState(); });
  }

  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
};

}  // namespace

std::unique_ptr<kit::StateBase> RootApp::createState() const {
  return std::make_unique<RootAppState>();
}

}  // namespace zevo::ui
