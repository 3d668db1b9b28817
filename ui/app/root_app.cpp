#include "ui/app/root_app.h"

#include "toolkit/async/listenable.h"
#include "toolkit/ui/gestures.h"
#include "toolkit/ui/views.h"
#include "ui/app/i18n/translate.h"
#include "ui/app/main_shell.h"
#include "ui/app/shell_colors.h"
#include "ui/app/ui_preferences.h"
#include "ui/app/window_controller.h"

namespace zevo::ui {
namespace {

using kit::ViewPtr;

inline constexpr const char* kAppTitle = "Zevo Music";
// The caption buttons' corner (3 × 46 px) is left out of the title strip.
inline constexpr double kCaptionButtonsWidth = 138;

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

ViewPtr titleStrip() {
  return kit::builder([](kit::BuildContext& ctx) -> ViewPtr {
    const ShellColors* c = kit::watch<ShellColors>(ctx);
    kit::TextStyle style;
    style.size = 13;
    style.weight = 600;
    style.color = kit::Color::fromARGB(c ? c->onSurface : ShellColors{}.onSurface);
    kit::Gestures g;
    // Hits pass through to the screen below; the host moves the window.
    g.behavior = kit::HitBehavior::translucent;
    g.onDoubleTap = [] {
      if (auto* w = WindowController::installed()) kit::spawn(w->toggleMaximizeWindow());
    };
    g.onPanStart = [](const kit::DragStartDetails&) {
      if (auto* w = WindowController::installed()) kit::spawn(w->startWindowDrag());
    };
    return kit::gestureDetector(
        std::move(g),
        kit::padding(kit::EdgeInsets::only(16, 0, 0, 0),
                     kit::align(kit::Alignment::centerLeft(),
                                kit::text(kAppTitle, style, {.maxLines = 1, .softWrap = false}))));
  });
}

}  // namespace

ViewPtr windowFrame(ViewPtr child) {
  return kit::clipRect(kit::stack(
      {kit::fill(std::move(child)),
       kit::positioned({.left = 0, .top = 0, .right = kCaptionButtonsWidth, .height = kTitleStripHeight},
                       titleStrip())},
      kit::Alignment::topLeft(), kit::StackFit::expand));
}

std::unique_ptr<kit::StateBase> RootApp::createState() const {
  return std::make_unique<RootAppState>();
}

}  // namespace zevo::ui
