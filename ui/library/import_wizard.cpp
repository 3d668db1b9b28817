/*
 * Moves a playlist from another music service into the library, as a dialog of four steps. A link
 * is read into a preview, the preview is handed to the core with a name, and a timer then polls
 * the core's status until the transfer is over. The transfer belongs to the core and not to the
 * dialog, so a wizard opened later asks for the status first and joins at progress or at the
 * result. Views are rebuilt from the state's fields after each setState, and work that waits
 * checks mounted() before it touches them.
 */
#include "ui/library/import_wizard.h"

#include <algorithm>

#include "toolkit/async/timer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/widgets/focus.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/dialogs/layout_metrics.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/tracks/favourites.h"
#include "ui/library/import_rules.h"
#include "ui/library/library_tiles.h"
#include "ui/service/api_exception.h"
#include "ui/service/service_context.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace std::chrono_literals;

// The usual path runs from top to bottom. preview and done can go back to input, and a wizard
// opened on an existing transfer starts at progress or done.
enum class Step { input, preview, progress, done };

// Both are needed before readLink turns to the service: a configured client and a token.
bool signedIn() {
  ApiClient& api = apiClient();
  return api.isConfigured() && api.token().has_value();
}

// An unknown source is shown as it came, so a new service still gets a label.
std::string serviceLabel(const std::string& source) {
  if (source == "youtube") return "YouTube Music";
  if (source == "soundcloud") return "SoundCloud";
  if (source == "spotify") return "Spotify";
  if (source == "yandex") return translate("Яндекс Музыка");
  return source;
}

// Values go in one after another: "и ещё {n}" with n = 7 gives "и ещё 7". A later name is looked
// for in text that already holds the earlier values, so free text such as a playlist name belongs
// last.
std::string filled(std::string text,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
  for (const auto& [name, value] : values)
    text = i18n::fillPlaceholder(std::move(text), name, value);
  return text;
}

// The core's reading, else the service's when it may help.
kit::Task<core::ImportPreview> readLink(std::string link) {
  // The failure is kept for use after the handler, because C++ allows no co_await inside a catch
  // block.
  std::exception_ptr nativeFailure;
  try {
    // Awaiting inside the try is what lets the handler catch the core's failure; returning the
    // task itself would not be enough.
    co_return co_await native::importPreview(link);
  } catch (...) {
    nativeFailure = std::current_exception();
  }
  // The failure text is passed on untranslated, since shouldUseServiceImport compares it with the
  // core's own wording. When the service is not asked, the core's failure is what the caller gets.
  if (!signedIn() || !shouldUseServiceImport(link, importErrorText(nativeFailure)))
    std::rethrow_exception(nativeFailure);
  nlohmann::json reply;
  try {
    reply = co_await apiFetchImport(apiClient(), link);
  } catch (const ApiException& e) {
    // The service's own network trouble never hides the core's answer.
    if (e.code() == "network" || e.code() == "timeout") std::rethrow_exception(nativeFailure);
    // Other service errors go on to loadPreview, which shows their text in place of the core's.
    throw;
  }
  // A reply that cannot be used throws from the parser, and that failure also reaches loadPreview.
  co_return co_await resolveServicePreview(parseServicePreview(reply));
}

// Holds the state behind all four steps. Fields that build reads are changed inside setState, and
// a step is set together with the data it shows or after it. Each coroutine that changes the state
// after a co_await tests mounted() first, because the dialog can close during the wait.
class ImportWizardState : public kit::State<ImportWizard> {
 public:
  void initState() override {
    // Both controllers must exist before the first build, as the text fields share them. They live
    // here so that typed text survives a change of step.
    link_ = std::make_shared<kit::TextEditingController>();
    name_ = std::make_shared<kit::TextEditingController>();
    scope_.spawn(readStatusAtOpening());
  }

  void dispose() override {
    // Ends both sources of late work, the ticking timer and the tasks still waiting. The transfer
    // itself is not cancelled here and can go on in the core.
    poll_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ShellColors& c = shellColorsOf(ctx);
    ViewPtr body;
    switch (step_) {
      case Step::input:
        body = inputStep(c);
        break;
      case Step::preview:
        body = previewStep(c);
        break;
      case Step::progress:
        body = progressStep(c);
        break;
      case Step::done:
        body = doneStep(c);
        break;
    }
    kit::BoxDecoration card;
    card.color = argb(c.surfaceContainer);
    card.borderRadius = kit::BorderRadius::circular(28);
    // The card takes the height its step needs, up to 650. The header stays in place while the
    // body scrolls in what is left, which matters for long lists of missing tracks.
    return kit::constrained(
        kit::BoxConstraints{0, 520, 0, 650},
        kit::decorated(
            card,
            kit::padding(22, kit::column({header(c), kit::sizedBox(std::nullopt, 16),
                                          kit::flexible(kit::scrollView(body))},
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min}))));
  }

 private:
  // ---- steps ----

  kit::Task<void> readStatusAtOpening() {
    // The input step is on screen while this waits. A failed read or an absent status leaves the
    // wizard there, ready for a new link.
    std::optional<core::ImportStatus> s;
    try {
      s = co_await native::importStatus();
    } catch (...) {
      co_return;
    }
    if (!s || !mounted()) co_return;
    setState([&] {
      status_ = *s;
      // A status that is no longer running belongs to a finished transfer, so its result is shown
      // at once and no timer is needed.
      step_ = s->running ? Step::progress : Step::done;
    });
    if (s->running) startPolling();
  }

  // Leads from the input step to the preview. An empty or blank link is answered here without
  // asking the core. On failure the step stays at input and the link remains in the field for
  // another try.
  kit::Task<void> loadPreview() {
    const std::string link = trimText(link_->text());
    if (link.empty()) {
      setState([this] { error_ = translate("Вставь ссылку"); });
      co_return;
    }
    setState([this] {
      // busy_ swaps the search button for a progress sign and makes `find` ignore further calls
      // until this one ends.
      busy_ = true;
      error_.reset();
    });
    try {
      core::ImportPreview p = co_await readLink(link);
      if (!mounted()) co_return;
      setState([&] {
        // The name is copied into the field before the move below empties `p`.
        setFieldText(*name_, p.name);
        preview_ = std::move(p);
        // A tick made for an earlier link must not carry over to this playlist.
        alsoFavourites_ = false;
        step_ = Step::preview;
      });
    } catch (...) {
      if (!mounted()) co_return;
      const std::string text = translate(importErrorText(std::current_exception()));
      setState([&] { error_ = text; });
    }
    // Reached after success and after failure alike, so the button comes back in both cases.
    if (mounted()) setState([this] { busy_ = false; });
  }

  // Hands the preview to the core with the name from the field, which the user may have edited.
  // The name is trimmed but not checked, so an empty one is passed on as it is.
  kit::Task<void> startTransfer() {
    if (!preview_) co_return;
    try {
      co_await native::importStart(*preview_, trimText(name_->text()), alsoFavourites_);
      // Reading the status right away gives the progress step real numbers before the first tick,
      // which comes 600 ms later.
      std::optional<core::ImportStatus> s = co_await native::importStatus();
      if (!mounted()) co_return;
      setState([&] {
        status_ = s;
        error_.reset();
        step_ = Step::progress;
      });
      startPolling();
    } catch (...) {
      if (!mounted()) co_return;
      const std::string text = translate(importErrorText(std::current_exception()));
      // step_ is still preview here, so the text appears above that step's buttons and the name
      // and the tick are kept.
      setState([&] { error_ = text; });
    }
  }

  void startPolling() {
    // The timer holds a weak pointer. A strong one would form a cycle, since the state owns the
    // timer, and would keep a closed wizard alive.
    auto weak = weakThis<ImportWizardState>();
    poll_ = kit::Timer::periodic(600ms, [weak](std::int64_t) {
      if (auto s = weak.lock(); s && s->mounted()) s->scope_.spawn(s->pollStatus());
    });
  }

  // One reading of the status, spawned by each tick. A failed reading is dropped: the last numbers
  // stay on screen and the next tick tries again.
  kit::Task<void> pollStatus() {
    std::optional<core::ImportStatus> s;
    try {
      s = co_await native::importStatus();
    } catch (...) {
      co_return;
    }
    if (!s || !mounted()) co_return;
    setState([&] { status_ = *s; });
    // Ticks do not wait for earlier polls, so two can be under way when the transfer ends. The
    // first sets done, and the second stops here, which keeps the revisions below from being
    // bumped twice.
    if (s->running || step_ == Step::done) co_return;
    poll_.cancel();
    // Bumping the revision is how the rest of the app learns that the library changed. Favourites
    // are bumped just when the tracks were to go there too.
    bump(libraryRevision());
    if (alsoFavourites_) bump(favouritesRevision());
    setState([this] { step_ = Step::done; });
  }

  // Asks before stopping, then tells the core to cancel. The step is not changed here: polling
  // goes on, and pollStatus moves to the result once the core reports that it no longer runs. A
  // failed cancel is dropped, and the polled status still shows where the transfer stands.
  kit::Task<void> confirmStop() {
    LayoutMetrics metrics;
    metrics.size = kit::mediaOf(context()).size;
    ConfirmDialogRequest question;
    question.title = translate("Остановить перенос?");
    question.message = translate("Перенос оставшихся треков будет прерван.");
    const bool yes = co_await showConfirmDialog(context(), dialogPalette(themeContextOf(context())),
                                                metrics, std::move(question));
    if (!yes) co_return;
    try {
      co_await native::importCancel();
    } catch (...) {
    }
  }

  void pasteLink() {
    // The clipboard answers through a callback, perhaps after the wizard has closed, hence the
    // weak pointer.
    auto weak = weakThis<ImportWizardState>();
    kit::focusManagerOf(context()).clipboard().requestText([weak](std::optional<std::string> t) {
      auto s = weak.lock();
      if (!s || !s->mounted() || !t) return;
      const std::string text = trimText(*t);
      // Blank clipboard text leaves the field and its error as they were.
      if (text.empty()) return;
      s->setState([&] {
        setFieldText(*s->link_, text);
        s->error_.reset();
      });
    });
  }

  // ---- views ----

  std::function<void()> with(std::function<void(ImportWizardState&)> fn) {
    // Wraps an action for a tap or a submit. The handler is stored in views that this state helped
    // to build, so it holds a weak pointer and does nothing once the state is gone or unmounted.
    return [weak = weakThis<ImportWizardState>(), fn = std::move(fn)] {
      if (auto s = weak.lock(); s && s->mounted()) fn(*s);
    };
  }

  ViewPtr header(const ShellColors& c) {
    kit::BoxDecoration tile;
    tile.color = argb(c.primaryContainer);
    tile.borderRadius = kit::BorderRadius::circular(12);
    // Copied out so that the handler needs neither this state nor its widget. It may be empty,
    // hence the test before the call.
    auto close = view().close;
    return kit::row(
        {kit::sizedBox(40, 40,
                       kit::decorated(tile, kit::center(shellIcon("library_music", 22,
                                                                  argb(c.onPrimaryContainer))))),
         kit::sizedBox(12, std::nullopt),
         kit::expanded(
             libraryLine(translate("Перенос музыки"), libraryText(20, 800, argb(c.onSurface)))),
         shellToolbarButton(translate("Закрыть"), "close", false,
                            [close] {
                              if (close) close();
                            })},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // The rounded text box shared by the link and the playlist name. `submit` runs on Enter, and
  // `trailing`, when given, sits to the right of the text, as the paste button does.
  ViewPtr field(const ShellColors& c, std::shared_ptr<kit::TextEditingController> controller,
                std::string hint, std::function<void()> submit, ViewPtr trailing = nullptr,
                bool autofocus = false) {
    kit::TextFieldOptions f;
    f.autofocus = autofocus;
    f.controller = std::move(controller);
    f.hint = std::move(hint);
    f.style.size = 15;
    f.style.color = argb(c.onSurface);
    f.caretColor = argb(c.primary);
    // The submitted text is ignored, because the actions read it from the controller, just as they
    // do when started by the button.
    f.onSubmitted = [submit](const std::string&) {
      if (submit) submit();
    };
    kit::BoxDecoration box;
    box.color = argb(c.surfaceContainerHighest);
    box.borderRadius = kit::BorderRadius::circular(14);
    kit::Children row{kit::expanded(kit::textField(f))};
    if (trailing) row.push_back(trailing);
    return kit::decorated(
        box, kit::padding(kit::EdgeInsets::symmetric(14, 8),
                          kit::row(std::move(row),
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::center})));
  }

  ViewPtr errorLine(const ShellColors& c) {
    // An empty box takes the place of the missing text, so the list of children keeps its length
    // and order when an error comes or goes.
    if (!error_) return kit::sizedBox(0, 0);
    return kit::padding(kit::EdgeInsets::only(4, 10, 4, 0),
                        kit::text(*error_, libraryText(13, 600, argb(c.error))));
  }

  ViewPtr gap(double h) { return kit::sizedBox(std::nullopt, h); }

  ViewPtr inputStep(const ShellColors& c) {
    const kit::Color dim = argb(c.onSurfaceVariant);
    kit::Children labels;
    for (auto [icon, name] :
         std::vector<std::pair<std::string, std::string>>{{"play_circle", "YouTube Music"},
                                                          {"podcasts", "SoundCloud"},
                                                          {"music_note", "Spotify"},
                                                          {"radio", translate("Яндекс Музыка")}}) {
      kit::BoxDecoration d;
      d.color = argb(c.surfaceContainerHigh);
      d.borderRadius = kit::BorderRadius::circular(10);
      labels.push_back(kit::decorated(
          d, kit::padding(kit::EdgeInsets::symmetric(10, 6),
                          kit::row({shellIcon(icon, 16, dim), kit::sizedBox(6, std::nullopt),
                                    libraryLine(name, libraryText(13, 600, argb(c.onSurface)))},
                                   {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                    .mainAxisSize = kit::MainAxisSize::min}))));
    }
    ViewPtr paste = shellToolbarButton(translate("Вставить"), "content_paste", false,
                                       with([](ImportWizardState& s) { s.pasteLink(); }));
    auto find = with([](ImportWizardState& s) {
      // Enter in the field still leads here while the button is hidden, so busy_ is tested again
      // to keep two loads from running side by side.
      if (!s.busy_) s.scope_.spawn(s.loadPreview());
    });
    return kit::column(
        {kit::text(translate("Вставь ссылку на плейлист, альбом или лайки — перенесём треки к нам "
                             "вместе с названием плейлиста."),
                   libraryText(14, 500, argb(c.onSurface))),
         gap(12), kit::wrap(std::move(labels), {.spacing = 8, .runSpacing = 8}), gap(16),
         field(c, link_, translate("Ссылка на плейлист"), find, paste, true), errorLine(c), gap(14),
         busy_ ? kit::sizedBox(std::nullopt, 44, kit::center(libraryProgress()))
               : libraryActionButton(c, "search", translate("Найти"), true, true, find),
         gap(12),
         kit::text(translate("Плейлист должен быть открыт (публичный). Лайки SoundCloud: ссылка "
                             "вида soundcloud.com/имя/likes"),
                   libraryText(12, 500, argb(c.onSurfaceVariant)))},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr previewStep(const ShellColors& c) {
    // Needs preview_ to be set. loadPreview sets it in the same setState that moves to this step,
    // and going back to input does not clear it.
    const core::ImportPreview& p = *preview_;
    kit::BoxDecoration card;
    card.color = argb(c.surfaceContainerHigh);
    card.borderRadius = kit::BorderRadius::circular(16);
    kit::Children entries;
    // At most five entries are listed. With 12 entries the line below reads "и ещё 7"; with
    // exactly five it is left out.
    for (std::size_t i = 0; i < p.entries.size() && i < 5; ++i) {
      const auto& e = p.entries[i];
      // A blank artist leaves the title alone, not " — title".
      const std::string line = trimText(e.artist).empty() ? e.title : e.artist + " — " + e.title;
      entries.push_back(libraryLine(line, libraryText(13, 500, argb(c.onSurface))));
      entries.push_back(gap(4));
    }
    if (p.entries.size() > 5)
      entries.push_back(
          libraryLine(filled(translate("и ещё {n}"), {{"n", std::to_string(p.entries.size() - 5)}}),
                      libraryText(13, 600, argb(c.onSurfaceVariant))));
    kit::Gestures check;
    // Opaque makes the gap between box and label take the tap as well.
    check.behavior = kit::HitBehavior::opaque;
    check.onTap = with(
        [](ImportWizardState& s) { s.setState([&] { s.alsoFavourites_ = !s.alsoFavourites_; }); });
    // Shared by the button and by Enter in the name field.
    auto start = with([](ImportWizardState& s) { s.scope_.spawn(s.startTransfer()); });
    kit::Gestures other;
    other.behavior = kit::HitBehavior::opaque;
    other.onTap = with([](ImportWizardState& s) {
      s.setState([&] {
        // The link and the old preview stay, and the next successful load replaces the preview.
        // The error is cleared because both steps show the same field.
        s.step_ = Step::input;
        s.error_.reset();
      });
    });
    return kit::column(
        {kit::decorated(
             card,
             kit::padding(
                 14,
                 kit::column(
                     {libraryLine(serviceLabel(p.source), libraryText(12, 700, argb(c.primary))),
                      gap(4), libraryLine(p.name, libraryText(17, 800, argb(c.onSurface))), gap(2),
                      libraryLine(filled(translate("{n} треков"),
                                         {{"n", std::to_string(p.entries.size())}}),
                                  libraryText(13, 500, argb(c.onSurfaceVariant)))},
                     {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                      .mainAxisSize = kit::MainAxisSize::min}))),
         gap(14),
         libraryLine(translate("Название плейлиста"),
                     libraryText(12, 700, argb(c.onSurfaceVariant))),
         gap(6), field(c, name_, translate("Название плейлиста"), start), gap(10),
         kit::mouseRegion(
             {.cursor = "pointer"},
             kit::gestureDetector(
                 std::move(check),
                 kit::row({shellIcon(alsoFavourites_ ? "check_box" : "check_box_outline_blank", 22,
                                     argb(alsoFavourites_ ? c.primary : c.onSurfaceVariant),
                                     alsoFavourites_),
                           kit::sizedBox(8, std::nullopt),
                           libraryLine(translate("Ещё и в Любимое"),
                                       libraryText(14, 600, argb(c.onSurface)))},
                          {.crossAxisAlignment = kit::CrossAxisAlignment::center}))),
         gap(12),
         kit::decorated(
             card,
             kit::padding(12, kit::column(std::move(entries),
                                          {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                           .mainAxisSize = kit::MainAxisSize::min}))),
         errorLine(c), gap(14),
         kit::row({kit::mouseRegion(
                       {.cursor = "pointer"},
                       kit::gestureDetector(
                           std::move(other),
                           kit::padding(kit::EdgeInsets::symmetric(12, 10),
                                        libraryLine(translate("Другая ссылка"),
                                                    libraryText(14, 700, argb(c.primary)))))),
                   kit::sizedBox(8, std::nullopt),
                   kit::expanded(libraryActionButton(c, "move_to_inbox", translate("Перенести"),
                                                     true, true, start))},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::center})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
         .mainAxisSize = kit::MainAxisSize::min});
  }

  // The filled part of the bar: `fraction` of its width.
  static ViewPtr progressFill(double fraction, const kit::BoxDecoration& bar) {
    // The fraction becomes flex weights in thousandths. 37 of 120 is 0.3083, which gives 308 for
    // the bar and 692 for the space after it. Both ends are handled apart, as one of the two
    // weights would be zero there.
    const int done = int(std::lround(fraction * 1000));
    if (done <= 0) return kit::sizedBox(0, 0);
    if (done >= 1000) return kit::decorated(bar);
    return kit::row({kit::expanded(kit::decorated(bar), done), kit::spacer(1000 - done)},
                    {.crossAxisAlignment = kit::CrossAxisAlignment::stretch});
  }

  ViewPtr progressStep(const ShellColors& c) {
    // status_ can still be empty right after a start; default values then stand in until a poll
    // brings the real ones.
    const core::ImportStatus s = status_.value_or(core::ImportStatus{});
    // The test keeps a zero total from being divided by, and the cast keeps 37 / 120 from becoming
    // the integer 0. The clamp holds the bar inside its track.
    const double fraction = s.total > 0 ? std::clamp(double(s.done) / s.total, 0.0, 1.0) : 0.0;
    kit::BoxDecoration track;
    track.color = argb(c.surfaceContainerHighest);
    track.borderRadius = kit::BorderRadius::circular(4);
    kit::BoxDecoration bar = track;
    bar.color = argb(c.primary);
    kit::Children children{
        kit::sizedBox(std::nullopt, 8, kit::decorated(track, progressFill(fraction, bar))), gap(14),
        libraryLine(filled(translate("Переношу… {done} из {total}"),
                           {{"done", std::to_string(s.done)}, {"total", std::to_string(s.total)}}),
                    libraryText(16, 700, argb(c.onSurface))),
        gap(6),
        libraryLine(
            filled(translate("Найдено: {x} · Не найдено: {y}"),
                   {{"x", std::to_string(s.found)}, {"y", std::to_string(s.missing.size())}}),
            libraryText(13, 500, argb(c.onSurfaceVariant)))};
    // The transfer is still under way in this state, so the step stays and just gains a line.
    if (s.waiting) {
      children.push_back(gap(6));
      children.push_back(libraryLine(translate("Нет связи — жду и продолжу сам"),
                                     libraryText(13, 600, argb(c.error))));
    }
    children.push_back(gap(10));
    children.push_back(libraryLine(translate("Можно свернуть приложение — перенос продолжится"),
                                   libraryText(13, 500, argb(c.onSurfaceVariant))));
    children.push_back(gap(16));
    kit::Gestures stop;
    stop.behavior = kit::HitBehavior::opaque;
    // A tap opens the question first; the transfer runs on while it is shown.
    stop.onTap = with([](ImportWizardState& st) { st.scope_.spawn(st.confirmStop()); });
    children.push_back(kit::center(kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(std::move(stop),
                             kit::padding(kit::EdgeInsets::symmetric(14, 10),
                                          libraryLine(translate("Отмена"),
                                                      libraryText(14, 700, argb(c.primary))))))));
    return kit::column(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min});
  }

  ViewPtr doneStep(const ShellColors& c) {
    const core::ImportStatus s = status_.value_or(core::ImportStatus{});
    // The status comes first because a wizard opened after the transfer has no preview_ to take
    // the name from.
    std::string name = status_ ? s.name : (preview_ ? preview_->name : "");
    kit::Children children{
        kit::center(shellIcon("check_circle", 56, argb(c.primary), true)), gap(12),
        kit::text(
            filled(
                translate("Готово! Перенесено {x} из {y} треков в «{name}»"),
                {{"x", std::to_string(s.found)}, {"y", std::to_string(s.total)}, {"name", name}}),
            libraryText(16, 700, argb(c.onSurface)), {.align = kit::TextAlign::center})};
    // Adds a heading and one line per track straight to `children`, so the order of the calls is
    // the order on screen. The lists are not shortened; the scroll view in build takes care of
    // their length.
    auto section = [&](const std::string& title, const std::vector<std::string>& lines) {
      children.push_back(gap(12));
      children.push_back(libraryLine(title, libraryText(13, 700, argb(c.onSurfaceVariant))));
      for (const auto& l : lines)
        children.push_back(libraryLine(l, libraryText(13, 500, argb(c.onSurface))));
    };
    if (!s.missing.empty())
      section(filled(translate("Не нашлось ({n})"), {{"n", std::to_string(s.missing.size())}}),
              s.missing);
    if (!s.failed.empty())
      section(filled(translate("Не удалось проверить — не было связи ({n})"),
                     {{"n", std::to_string(s.failed.size())}}),
              s.failed);
    children.push_back(gap(18));
    // Both are copied for the handler, which closes the dialog first and must not rely on this
    // state after that. `nav` may be null, and then the button just closes.
    DesktopNavState* nav = view().nav;
    auto close = view().close;
    children.push_back(libraryActionButton(c, "library_music", translate("Открыть медиатеку"), true,
                                           true, [close, nav] {
                                             if (close) close();
                                             if (nav) nav->select(DesktopNavTab::library);
                                           }));
    kit::Gestures again;
    again.behavior = kit::HitBehavior::opaque;
    again.onTap = with([](ImportWizardState& st) {
      // Without clearing, the core could hand the same finished status to the next wizard, which
      // would open on this result. The task runs outside scope_, so closing the dialog does not
      // cancel it. The lambda captures nothing on purpose: it is gone after this statement, while
      // its coroutine may still be waiting.
      kit::spawn([]() -> kit::Task<void> {
        try {
          co_await native::importClearStatus();
        } catch (...) {
        }
      }());
      st.setState([&] {
        st.step_ = Step::input;
        st.error_.reset();
        // The old counts must not show up in the next transfer. The link keeps its text, and an
        // error is cleared with the status.
        st.status_.reset();
      });
    });
    children.push_back(gap(6));
    children.push_back(kit::center(kit::mouseRegion(
        {.cursor = "pointer"},
        kit::gestureDetector(std::move(again),
                             kit::padding(kit::EdgeInsets::symmetric(14, 10),
                                          libraryLine(translate("Перенести ещё"),
                                                      libraryText(14, 700, argb(c.primary))))))));
    return kit::column(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                             .mainAxisSize = kit::MainAxisSize::min});
  }

  Step step_ = Step::input;
  std::shared_ptr<kit::TextEditingController> link_, name_;
  // busy_ covers the reading of a link, not the transfer. alsoFavourites_ is handed to the core at
  // the start and read again at the end to pick the revisions.
  bool busy_ = false, alsoFavourites_ = false;
  // Already translated text for errorLine, shared by the input and preview steps.
  std::optional<std::string> error_;
  std::optional<core::ImportPreview> preview_;
  // The latest reading from the core, empty until one arrives.
  std::optional<core::ImportStatus> status_;
  kit::Timer poll_;
  // Owns the state's coroutines, so that dispose can cancel them together.
  kit::TaskScope scope_;
};

}  // namespace

std::unique_ptr<kit::StateBase> ImportWizard::createState() const {
  return std::make_unique<ImportWizardState>();
}

// `nav` is borrowed and has to outlive the dialog. It may be null and `close` may be empty; the
// handlers test both.
ViewPtr importWizard(DesktopNavState* nav, std::function<void()> close) {
  auto w = std::make_shared<ImportWizard>();
  w->nav = nav;
  w->close = std::move(close);
  return w;
}

void setFieldText(kit::TextEditingController& field, const std::string& text) {
  // Unfinished input from an input method is dropped first, so it does not mix with the new text.
  field.setComposing("");
  field.setText(text);
}

void openImportWizard(kit::BuildContext& ctx, DesktopNavState* nav) {
  // The close handler needs the route, but showDialog returns it after taking the builder. The
  // shared holder bridges this: the builder captures it empty, and it is filled below. It holds
  // the route weakly, because a route that owns its builder would otherwise keep itself alive.
  auto route = std::make_shared<std::weak_ptr<kit::Route>>();
  kit::NavigatorState* navigator = kit::navigatorOf(ctx);
  if (!navigator) return;
  kit::DialogOptions o;
  // Matches the greatest width of the card in build.
  o.maxWidth = 520;
  auto r = kit::showDialog(
      ctx,
      [nav, route, navigator](kit::BuildContext&) -> ViewPtr {
        return importWizard(nav, [route, navigator] {
          // Removes this very route, not whatever lies on top, so another dialog opened above it
          // is not closed by mistake.
          if (auto rr = route->lock()) navigator->removeRoute(rr.get());
        });
      },
      o);
  *route = r;
}

}  // namespace zevo::ui
