/*
 * Builds the screens shown when start-up fails: a question about a library that would not open,
 * and a plain notice with a reason for which quitting is the only way on. Both go through the same
 * card layout and are wrapped in a default theme, which that layout reads from its context. The
 * library question stays up after a failed move and is rebuilt with the reason added; the
 * callbacks given by the caller do the actual moving and quitting.
 */
#include "ui/app/startup_error_view.h"

#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {

using i18n::fillPlaceholder;
using i18n::translate;

// Three lines name the file, the folder and the reason; one of two endings follows. A folder that
// cannot be written gets its own reason and no offer to move the file. Otherwise the offer is
// made, and a non-empty moveError adds why the last attempt failed.
std::string startupErrorMessage(const LibraryFailure& failure, const std::string& moveError) {
  std::string text = fillPlaceholder(translate("Файл: {path}"), "path", failure.file.string());
  text += "\n" + fillPlaceholder(translate("Папка: {path}"), "path", failure.folder.string());
  text += "\n" + fillPlaceholder(translate("Причина: {reason}"), "reason", failure.reason);
  if (failure.folderNotWritable) {
    text += "\n\n" + fillPlaceholder(translate("Файл не изменён. В папку нельзя записывать "
                                               "({reason}), поэтому отложить файл и начать с "
                                               "пустой медиатеки здесь нельзя. Программу можно "
                                               "закрыть и запустить снова, когда в папку можно "
                                               "будет записывать."),
                                     "reason", *failure.folderNotWritable);
    // moveError is left out here, since no move is offered in this case.
    return text;
  }
  text += "\n\n" + translate(
                       "Файл не изменён. Его можно отложить: он останется в той же папке под "
                       "другим именем, а музыка начнётся с пустой медиатеки.");
  if (!moveError.empty())
    text +=
        "\n\n" + fillPlaceholder(translate("Отложить не удалось: {reason}"), "reason", moveError);
  return text;
}

namespace {

// How much wider than a question's the card and its text are.
constexpr double kWiderBy = 120;

// The question's card in the middle of the window, on its surface.
kit::ViewPtr failureScreen(kit::BuildContext& ctx, ConfirmDialogRequest question,
                           std::function<void(bool)> onClose) {
  LayoutMetrics metrics;
  // The dialog width is asked of these metrics below, so the window's size has to be set first.
  metrics.size = kit::mediaOf(ctx).size;
  // The paths and the reason are long: they take the whole card, which is
  // wider than a question's.
  question.textWidth = metrics.dialogWidth() + kWiderBy;
  question.destructive = true;
  const DialogPalette palette = dialogPalette(themeContextOf(ctx));
  kit::ViewPtr card = confirmDialogView(question, palette, metrics, std::move(onClose));
  return windowFrame(
      kit::colored(
          argb(shellColorsOf(ctx).surface),
          kit::padding(kit::EdgeInsets::only(0, 40, 0, 0),
                       kit::center(kit::constrained(
                           {0, metrics.dialogWidth() + 44 + kWiderBy, 0, kit::kInfinity}, card)))),
      true);
}

// Holds the outcome of the user's attempts to move the library aside. A failed attempt leaves the
// question open for another try, while a successful one blocks further moves but not quitting.
class StartupErrorState : public kit::State<StartupErrorView> {
 public:
  kit::ViewPtr build(kit::BuildContext& ctx) override {
    ConfirmDialogRequest question;
    question.title = translate("Не удалось открыть медиатеку");
    // Composed anew in each build, so the text picks up moveError_ after a failed move.
    question.message = startupErrorMessage(view().failure, moveError_);
    // Where nothing can be written a move cannot work: quitting is the one
    // way on.
    const bool canMove = !view().failure.folderNotWritable;
    question.confirmLabel = canMove ? "Отложить и начать с пустой" : "Закрыть программу";
    question.cancelLabel = canMove ? "Закрыть программу" : "";
    // The dialog's callback holds the state weakly, so it neither keeps the state alive nor
    // touches it once it is gone.
    auto weak = weakThis<StartupErrorState>();
    return failureScreen(ctx, std::move(question), [weak, canMove](bool moveAside) {
      auto s = weak.lock();
      if (!s || !s->mounted()) return;
      // When no move is possible the confirm button carries the quit label, so both answers have
      // to end here.
      if (!moveAside || !canMove) {
        if (s->view().onQuit) s->view().onQuit();
        return;
      }
      // Once moved, a second tap must not move the fresh library too.
      if (!s->view().onMoveAside || s->moved_) return;
      // An empty string means the move succeeded; any other text is the reason it failed.
      std::string error = s->view().onMoveAside();
      // The callback may have taken this screen down, so the state is checked again before it is
      // changed.
      if (!s->mounted()) return;
      if (error.empty()) {
        s->moved_ = true;
        return;
      }
      // moved_ stays false, so the button works again once the rebuilt card shows the reason.
      s->moveError_ = std::move(error);
      s->setState();
    });
  }

 private:
  // Reason of the latest failed move, empty until one fails.
  std::string moveError_;
  // Set once and not reset for the life of this state.
  bool moved_ = false;
};

// The preferences were not read (they live in the library): the theme of a
// first start.
ThemeContext firstStartTheme() {
  // A fresh object gives the built-in defaults without touching the process-wide preferences.
  const UiPreferences defaults;
  ThemeContext t;
  t.theme =
      selectAppTheme(defaults.accentName.value(), defaults.themePresetId.value(), std::nullopt);
  t.presetId = defaults.themePresetId.value();
  return t;
}

}  // namespace

std::unique_ptr<kit::StateBase> StartupErrorView::createState() const {
  return std::make_unique<StartupErrorState>();
}

// Offers nothing but quitting; the reason is put into the message as it is given.
kit::ViewPtr startupFailureView(std::string reason, std::function<void()> onQuit) {
  ConfirmDialogRequest question;
  question.title = translate("Не удалось запустить программу");
  question.message = fillPlaceholder(translate("Причина: {reason}"), "reason", reason) + "\n\n" +
                     translate("Программу можно закрыть и запустить снова.");
  question.confirmLabel = "Закрыть программу";
  question.cancelLabel.clear();
  // Shared because the builder can run again: each card it makes then calls the same onQuit.
  auto quit = std::make_shared<std::function<void()>>(std::move(onQuit));
  // The builder supplies a context below the theme, where failureScreen can find it; the answer's
  // value is ignored, as either one quits.
  return provideAppTheme(firstStartTheme(), kit::builder([question, quit](kit::BuildContext& ctx) {
                           return failureScreen(ctx, question, [quit](bool) {
                             if (*quit) (*quit)();
                           });
                         }));
}

// The theme wraps the view from outside, so the state's build already finds it in its context.
kit::ViewPtr startupErrorView(LibraryFailure failure, std::function<std::string()> onMoveAside,
                              std::function<void()> onQuit) {
  auto v = std::make_shared<StartupErrorView>();
  v->failure = std::move(failure);
  v->onMoveAside = std::move(onMoveAside);
  v->onQuit = std::move(onQuit);
  return provideAppTheme(firstStartTheme(), v);
}

}  // namespace zevo::ui
