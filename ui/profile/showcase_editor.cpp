/*
 * Runs a dialog in which up to five tracks are pinned in order, and answers the pinned list on
 * save or nothing on close. One shared EditorState carries the whole dialog: callbacks and
 * coroutines change it, then call redraw, which makes the body rebuild from it. The library tab
 * filters already loaded candidates locally, while the search tab asks two providers after a short
 * delay and drops answers overtaken by a newer request. When the route completes, the state is
 * marked closed, late coroutines stop touching it, and the awaited answer is filled. Tracks are
 * compared by key() throughout.
 */
#include "ui/profile/showcase_editor.h"

#include <glib.h>

#include <any>
#include <memory>
#include <set>

#include "toolkit/async/completer.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/text/text_editing.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/account/account_views.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/dialog_answer.h"
#include "ui/common/matching/text_match.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {

using i18n::translate;
using kit::ViewPtr;

// The key is looked up before the limit is checked, so with five pinned a tap on a pinned track
// still removes it. Removing closes the gap: without A, {A, B, C} becomes {B, C} and B is the main
// card. A full answer leaves the selection untouched.
ShowcaseToggle toggleShowcaseTrack(std::vector<core::Track>& selection, const core::Track& track) {
  for (auto it = selection.begin(); it != selection.end(); ++it) {
    if (it->key() == track.key()) {
      selection.erase(it);
      return ShowcaseToggle::removed;
    }
  }
  if (selection.size() >= kShowcaseLimit) return ShowcaseToggle::full;
  selection.push_back(track);
  return ShowcaseToggle::added;
}

std::vector<core::Track> showcaseCandidates(const std::vector<core::Track>& favourites,
                                            const std::vector<core::Track>& history,
                                            const std::vector<core::Track>& selection) {
  std::vector<core::Track> out;
  std::set<std::string> seen;
  // The first occurrence of a key wins. The selection comes last so that a pinned track found in
  // neither other list still has a row where it can be unpinned.
  for (const auto* list : {&favourites, &history, &selection})
    for (const auto& t : *list)
      if (seen.insert(t.key()).second) out.push_back(t);
  return out;
}

std::vector<core::Track> mergeShowcaseSearch(const std::vector<core::Track>& soundcloud,
                                             const std::vector<core::Track>& youtube) {
  std::vector<core::Track> out;
  std::set<std::string> seen;
  // Takes one from each list per round: {a, b, c} and {x} give a, x, b, c. A repeated key keeps
  // its earlier place, and an exhausted list is skipped by the index checks.
  for (std::size_t i = 0; i < std::max(soundcloud.size(), youtube.size()); ++i) {
    if (i < soundcloud.size() && seen.insert(soundcloud[i].key()).second)
      out.push_back(soundcloud[i]);
    if (i < youtube.size() && seen.insert(youtube[i].key()).second) out.push_back(youtube[i]);
  }
  return out;
}

namespace {

std::string lowered(const std::string& s) {
  // Lowers by Unicode rules, so Cyrillic titles match regardless of case, which a bytewise tolower
  // would not achieve. The result is a new allocation that has to go through g_free.
  char* low = g_utf8_strdown(s.c_str(), -1);
  std::string out = low ? low : "";
  g_free(low);
  return out;
}

}  // namespace

std::vector<core::Track> filterShowcaseCandidates(const std::vector<core::Track>& candidates,
                                                  const std::string& query) {
  const std::string q = lowered(trimText(query));
  // A query of nothing but blanks filters nothing out.
  if (q.empty()) return candidates;
  std::vector<core::Track> out;
  // The query is one substring of the joined text, not separate words: for "Nightfall" by "Orion",
  // "fall or" matches but "orion night" does not.
  for (const auto& t : candidates)
    if (lowered(t.title + " " + t.artist).find(q) != std::string::npos) out.push_back(t);
  return out;
}

namespace {

// Everything the open dialog knows. The route's callbacks and the running coroutines own it
// through shared_ptr; tap handlers, the text listener and the debounce timer hold it weakly and do
// nothing once it is gone.
struct EditorState {
  ShowcaseEditorDeps deps;
  std::vector<core::Track> selection, candidates;
  // Library rows whose key is not in here get the history label.
  std::set<std::string> favouriteKeys;
  bool loading = true;
  int tab = 0;
  std::string query;
  bool searching = false;
  std::vector<core::Track> results;
  // The query that results belongs to. Switching to the search tab compares against it to avoid
  // repeating a finished search.
  std::string lastSearched;
  // Number of the newest search. A coroutine that finds a different number after its waits has
  // been overtaken.
  int requests = 0;
  kit::Timer debounce;
  // Cleared when the route completes. Coroutines test it after their waits, and redraw does
  // nothing once it is false.
  bool open = true;
  std::shared_ptr<kit::TextEditingController> text = std::make_shared<kit::TextEditingController>();
  std::shared_ptr<kit::FocusNode> focus = std::make_shared<kit::FocusNode>();
  // Only the change matters, not the number: each increment makes the listening builder run
  // editorBody again.
  kit::ValueNotifier<int> revision{0};
  DialogHandle dialog;
  // The context of the latest build, used to show the "full" message; not owned, and reset to null
  // when the dialog completes.
  kit::BuildContext* snackContext = nullptr;
  kit::Subscription textSub;
  void redraw() {
    if (open) revision.set(revision.value() + 1);
  }
};

// Fetches favourites and then history, one after the other. The fallback is the list the caller
// passed in; it stands when there is no favourites loader or it throws. A failing history merely
// stays empty, so the dialog never sees an error.
kit::Task<void> loadCandidates(std::shared_ptr<EditorState> s, std::vector<core::Track> fallback) {
  std::vector<core::Track> favs = fallback, history;
  if (s->deps.favourites) {
    try {
      favs = co_await s->deps.favourites();
    } catch (...) {
      favs = fallback;
    }
  }
  if (s->deps.history) {
    try {
      history = co_await s->deps.history();
    } catch (...) {
    }
  }
  // The dialog may have closed during either wait.
  if (!s->open) co_return;
  s->favouriteKeys.clear();
  for (const auto& t : favs) s->favouriteKeys.insert(t.key());
  // The selection is read after the waits, so tracks pinned while loading are included.
  s->candidates = showcaseCandidates(favs, history, s->selection);
  s->loading = false;
  s->redraw();
}

// Asks the providers in turn. Each has its own try block, so when one fails the other's tracks are
// still shown; if both fail, the result looks like an empty search.
kit::Task<void> runSearch(std::shared_ptr<EditorState> s, std::string query) {
  const int n = ++s->requests;
  std::vector<core::Track> sc, yt;
  if (s->deps.search) {
    try {
      sc = co_await s->deps.search("soundcloud", query);
    } catch (...) {
    }
    try {
      yt = co_await s->deps.search("youtube", query);
    } catch (...) {
    }
  }
  // If a search numbered 1 is still waiting when number 2 starts, requests is 2 and the first
  // answer is dropped here. It must not clear searching either, since the newer search is still
  // running.
  if (!s->open || s->requests != n) co_return;
  s->results = mergeShowcaseSearch(sc, yt);
  s->lastSearched = query;
  s->searching = false;
  s->redraw();
}

void search(const std::shared_ptr<EditorState>& s, bool immediate) {
  // A delayed search for the earlier text must not start after this one.
  s->debounce.cancel();
  const std::string q = trimText(s->query);
  // Counts characters, not bytes: a single Cyrillic letter is two bytes in UTF-8 and would pass a
  // check on size().
  if (g_utf8_strlen(q.c_str(), -1) >= 2) {
    // Set before the delay, so the spinner shows while the timer is still waiting.
    s->searching = true;
    if (immediate) {
      kit::spawn(runSearch(s, q));
    } else {
      // The state owns this timer, so a strong capture would make the two keep each other alive.
      std::weak_ptr<EditorState> weak = s;
      s->debounce = kit::Timer::once(std::chrono::milliseconds(320), [weak, q] {
        if (auto st = weak.lock(); st && st->open) kit::spawn(runSearch(st, q));
      });
    }
  } else {
    // Raises the number without starting a search, so an answer still under way cannot refill the
    // list cleared here.
    ++s->requests;
    s->searching = false;
    s->results.clear();
    s->lastSearched.clear();
  }
  s->redraw();
}

ViewPtr tappable(std::function<void()> onTap, ViewPtr child) {
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"},
                          kit::gestureDetector(std::move(g), std::move(child)));
}

// Rounds to whole seconds and pads them to two digits: 185.4 gives "3:05". Minutes are not carried
// into hours, so 3600 gives "60:00". Anything that rounds below one second gives an empty text,
// which the caller leaves out.
std::string durationText(double seconds) {
  const long long s = std::llround(seconds);
  if (s < 1) return {};
  return std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
}

// Builds the whole dialog content anew from the state on each revision. The text controller and
// the focus node live in the state, not here, so the typed text survives a rebuild.
ViewPtr editorBody(kit::BuildContext& ctx, const std::shared_ptr<EditorState>& s) {
  s->snackContext = &ctx;
  const AccountColors c = accountColorsOf(ctx);
  std::weak_ptr<EditorState> weak = s;
  const kit::Color dark = kit::Color::fromARGB(0xFF2B292F);
  kit::ParagraphOptions one;
  one.maxLines = 1;
  std::string line = translate("До {n} треков. Первый трек становится главной карточкой витрины.");
  // The 5 is written out here, in the counter below and in the "full" message. All three have to
  // change together with kShowcaseLimit.
  if (auto at = line.find("{n}"); at != std::string::npos) line.replace(at, 3, "5");

  kit::Children col{
      kit::row({kit::expanded(kit::text(translate("Витрина"), accountText(18, 800, c.onSurface))),
                tappable(
                    [weak] {
                      if (auto st = weak.lock()) closeDialog(st->dialog);
                    },
                    kit::padding(6, shellIcon("close", 20, c.onSurfaceVariant)))},
               {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
      kit::sizedBox(std::nullopt, 4),
      kit::text(line, accountText(13, 400, c.onSurfaceVariant)),
      kit::sizedBox(std::nullopt, 12),
  };
  // The pinned box.
  kit::Children box;
  const std::string count = std::to_string(s->selection.size()) + " / 5";
  if (s->selection.empty()) {
    box.push_back(kit::row(
        {kit::expanded(kit::text(
             translate("Нажмите на треки ниже по порядку — №1 станет главным треком витрины"),
             accountText(13, 400, c.onSurfaceVariant))),
         kit::sizedBox(10, 0), kit::text(count, accountText(13, 700, c.onSurfaceVariant))}));
  } else {
    box.push_back(kit::row({kit::expanded(kit::text(translate("Закреплено") + ": " + count,
                                                    accountText(13, 700, c.onSurface))),
                            accountButton(c, {.kind = AccountButtonKind::text,
                                              .label = translate("Очистить"),
                                              .height = 32,
                                              .onTap =
                                                  [weak] {
                                                    if (auto st = weak.lock()) {
                                                      st->selection.clear();
                                                      st->redraw();
                                                    }
                                                  }})},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::center}));
    box.push_back(kit::sizedBox(std::nullopt, 8));
    kit::Children chips;
    for (std::size_t i = 0; i < s->selection.size(); ++i) {
      kit::BoxDecoration d;
      // The first chip is highlighted because the first track is the main card.
      d.color = i == 0 ? c.primary.withOpacity(0.3) : dark;
      d.borderRadius = kit::BorderRadius::circular(16);
      if (i == 0) d.border = kit::BorderSide{c.primary, 1, {}};
      kit::BoxDecoration dot;
      dot.color = c.primary;
      dot.shape = kit::BoxShape::circle;
      kit::Children parts{
          kit::decorated(dot,
                         kit::sizedBox(20, 20,
                                       kit::center(kit::text(std::to_string(i + 1),
                                                             accountText(11, 800, c.onPrimary))))),
          kit::sizedBox(6, 0),
          kit::constrained(
              {0, 160, 0, kit::kInfinity},
              kit::text(s->selection[i].title, accountText(12.5, 600, c.onSurface), one))};
      // The first chip has no arrow, which also guarantees that i - 1 below is a valid index.
      if (i > 0) {
        parts.push_back(tappable(
            [weak, i] {
              // The index dates from the build that made this chip, and the selection may have
              // shrunk since, so it is checked again. The swap moves the track one place forward:
              // the arrow on C turns {A, B, C} into {A, C, B}.
              if (auto st = weak.lock(); st && i < st->selection.size()) {
                std::swap(st->selection[i], st->selection[i - 1]);
                st->redraw();
              }
            },
            kit::padding(4, shellIcon("arrow_back", 16, c.onSurfaceVariant))));
      }
      parts.push_back(tappable(
          [weak, i] {
            if (auto st = weak.lock(); st && i < st->selection.size()) {
              st->selection.erase(st->selection.begin() + long(i));
              st->redraw();
            }
          },
          kit::padding(4, shellIcon("close", 16, c.onSurfaceVariant))));
      chips.push_back(kit::decorated(
          d, kit::padding(
                 kit::EdgeInsets{6, 4, 6, 4},
                 kit::row(std::move(parts), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                             .mainAxisSize = kit::MainAxisSize::min}))));
    }
    box.push_back(kit::wrap(std::move(chips), {.spacing = 8, .runSpacing = 8}));
  }
  kit::BoxDecoration boxD;
  boxD.color = c.surfaceContainerHigh.withOpacity(0.6);
  boxD.borderRadius = kit::BorderRadius::circular(18);
  col.push_back(kit::decorated(
      boxD, kit::padding(12, kit::column(std::move(box),
                                         {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                          .mainAxisSize = kit::MainAxisSize::min}))));
  col.push_back(kit::sizedBox(std::nullopt, 12));
  // Tabs.
  SegmentLabels tabs;
  tabs.labels = {translate("Медиатека"), translate("Глобальный поиск")};
  tabs.style = accountText(13, 700, c.onSurface);
  tabs.selectedColor = c.onPrimary;
  tabs.color = c.onSurface;
  tabs.onSelect = [weak](int t) {
    auto st = weak.lock();
    if (!st || st->tab == t) return;
    st->tab = t;
    const std::string q = trimText(st->query);
    // Text typed on the library tab has not been sent to the providers, so it is searched now,
    // without the delay. If it equals lastSearched, the kept results are simply shown again.
    if (t == 1 && g_utf8_strlen(q.c_str(), -1) >= 2 && q != st->lastSearched) {
      search(st, true);
    } else {
      st->redraw();
    }
  };
  col.push_back(segmentedLabelTabs({.selected = s->tab,
                                    .pill = c.primary,
                                    .background = c.surfaceContainerHigh,
                                    .height = 38,
                                    .inset = 3},
                                   std::move(tabs)));
  col.push_back(kit::sizedBox(std::nullopt, 10));
  AccountFieldOptions field;
  field.controller = s->text;
  field.focus = s->focus;
  field.label = translate(s->tab == 1 ? "Найти любой трек (SoundCloud, YouTube)…"
                                      : "Поиск по любимым и истории…");
  col.push_back(accountField(c, field));
  col.push_back(kit::sizedBox(std::nullopt, 10));
  // The list.
  std::vector<core::Track> rows =
      s->tab == 1 ? s->results : filterShowcaseCandidates(s->candidates, s->query);
  ViewPtr list;
  auto note = [&](const std::string& text) {
    return kit::padding(24, centredText(text, accountText(13.5, 400, c.onSurfaceVariant)));
  };
  // Comes before the row check, so results of the previous query give way to the spinner while a
  // search is pending.
  if (s->tab == 1 && s->searching) {
    list = kit::padding(24, kit::center(ringSpinner(c.primary, 24)));
  } else if (rows.empty()) {
    if (s->tab == 1) {
      const std::string q = trimText(s->query);
      list =
          note(translate(g_utf8_strlen(q.c_str(), -1) < 2 ? "Введите название трека или исполнителя"
                                                          : "Ничего не найдено"));
    } else if (s->loading) {
      // Reached only when no row matches. Favourites handed in by the caller are already listed
      // while the rest loads.
      list = kit::padding(24, kit::center(ringSpinner(c.primary, 24)));
    } else {
      list = note(translate(s->candidates.empty()
                                ? "Лайкните или послушайте треки, чтобы добавить их в витрину"
                                : "Ничего не найдено"));
    }
  } else {
    kit::Children items;
    for (const auto& t : rows) {
      // One-based place in the selection, shown in the row's dot; 0 means not pinned and leaves
      // the dot empty.
      int position = 0;
      for (std::size_t i = 0; i < s->selection.size(); ++i)
        if (s->selection[i].key() == t.key()) position = int(i) + 1;
      // A search row reads like "Artist · YouTube · 3:05", a library row outside the favourites
      // like "Artist · История".
      std::string subtitle = t.artist;
      if (s->tab == 1) {
        subtitle += std::string(" · ") + (t.source == "youtube" ? "YouTube" : "SoundCloud");
        if (auto d = durationText(t.duration_sec); !d.empty()) subtitle += " · " + d;
      } else if (!s->favouriteKeys.count(t.key())) {
        subtitle += " · " + translate("История");
      }
      kit::BoxDecoration rowD;
      rowD.borderRadius = kit::BorderRadius::circular(14);
      if (position) {
        rowD.color = c.primary.withOpacity(0.38);
        rowD.border = kit::BorderSide{c.primary, 1, {}};
      }
      kit::BoxDecoration dot;
      dot.color = position ? c.primary : dark;
      dot.shape = kit::BoxShape::circle;
      // Copied for the callback: t refers into rows, which is gone when this function returns,
      // long before a tap.
      const core::Track track = t;
      items.push_back(tappable(
          [weak, track] {
            auto st = weak.lock();
            if (!st) return;
            // When the list is full nothing has changed, so the message is shown and the redraw
            // skipped.
            if (toggleShowcaseTrack(st->selection, track) == ShowcaseToggle::full) {
              std::string full = translate("В витрине максимум {n} треков");
              if (auto at = full.find("{n}"); at != std::string::npos) full.replace(at, 3, "5");
              if (st->snackContext) showAccountSnack(*st->snackContext, full);
              return;
            }
            st->redraw();
          },
          kit::decorated(
              rowD,
              kit::padding(
                  kit::EdgeInsets{10, 6, 10, 6},
                  kit::row(
                      {kit::expanded(kit::column(
                           {kit::text(t.title, accountText(14, 700, c.onSurface), one),
                            kit::text(subtitle, accountText(12, 400, c.onSurfaceVariant), one)},
                           {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                            .mainAxisSize = kit::MainAxisSize::min})),
                       kit::decorated(
                           dot, kit::sizedBox(
                                    28, 28,
                                    kit::center(kit::text(position ? std::to_string(position) : "",
                                                          accountText(12, 800, c.onPrimary)))))},
                      {.crossAxisAlignment = kit::CrossAxisAlignment::center})))));
    }
    list = kit::scrollView(
        kit::column(std::move(items), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                       .mainAxisSize = kit::MainAxisSize::min}));
  }
  // The area is 300 high whether it holds the spinner, a note or the rows.
  col.push_back(kit::sizedBox(std::nullopt, 300, list));
  col.push_back(kit::sizedBox(std::nullopt, 12));
  col.push_back(
      kit::row({kit::spacer(),
                accountButton(c, {.kind = AccountButtonKind::text,
                                  .label = translate("Отмена"),
                                  .height = 40,
                                  .onTap =
                                      [weak] {
                                        if (auto st = weak.lock()) closeDialog(st->dialog);
                                      }}),
                kit::sizedBox(8, 0),
                accountButton(c, {.label = translate("Сохранить"), .height = 40, .onTap = [weak] {
                                    // Passes the selection on as the dialog's result. An empty one
                                    // is still an answer, distinct from the none that cancelling
                                    // gives.
                                    if (auto st = weak.lock())
                                      closeDialog(st->dialog, st->selection);
                                  }})}));
  return accountDialogFrame(
      ctx,
      kit::column(std::move(col), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                   .mainAxisSize = kit::MainAxisSize::min}),
      560);
}

}  // namespace

kit::Task<std::optional<std::vector<core::Track>>> showShowcaseEditor(
    kit::BuildContext& ctx, std::vector<core::Track> pinned, std::vector<core::Track> favourites,
    ShowcaseEditorDeps deps) {
  auto s = std::make_shared<EditorState>();
  s->deps = std::move(deps);
  // The pinned tracks and the given favourites are in place before the dialog appears, so its
  // first build already has content.
  s->selection = pinned;
  s->candidates = favourites;
  for (const auto& t : favourites) s->favouriteKeys.insert(t.key());
  std::weak_ptr<EditorState> weak = s;
  // The state owns this subscription, so the listener holds it weakly to avoid a cycle.
  s->textSub = s->text->listen([weak] {
    auto st = weak.lock();
    // A notification that leaves the text as it was must not restart the search.
    if (!st || st->text->text() == st->query) return;
    st->query = st->text->text();
    if (st->tab == 1) {
      search(st, false);
    } else {
      st->redraw();
    }
  });
  kit::Completer<std::optional<std::vector<core::Track>>> result;
  kit::DialogOptions options;
  options.maxWidth = 560;
  s->dialog = showAccountDialog(
      ctx,
      [s](kit::BuildContext&) -> ViewPtr {
        // The captured s keeps the state alive for as long as the dialog can build. A revision
        // reruns just the inner builder.
        return kit::listenableBuilder(
            s->revision, [s](kit::BuildContext& inner) { return editorBody(inner, s); });
      },
      options);
  auto route = s->dialog.route.lock();
  // Without a route nothing would ever call onComplete, so the wait below could not be answered.
  if (!route) co_return std::nullopt;
  route->onComplete = [result, s](const std::any& r) mutable {
    // Marked closed first, so that a redraw or a returning coroutine does nothing from here on;
    // then the timer and the text listener are stopped.
    s->open = false;
    s->debounce.cancel();
    s->snackContext = nullptr;
    s->textSub.cancel();
    // The pointer form of any_cast gives null instead of throwing when the result is empty or of
    // another type. Saving therefore has to pass exactly a std::vector<core::Track>; anything else
    // counts as cancelled.
    const auto* chosen = std::any_cast<std::vector<core::Track>>(&r);
    result.complete(chosen ? std::optional<std::vector<core::Track>>(*chosen) : std::nullopt);
  };
  // Not awaited, so the dialog is usable while the loaders run. The favourites can be moved
  // because the state took its copies above.
  kit::spawn(loadCandidates(s, std::move(favourites)));
  // Only the route holds the answer's side while it is open.
  kit::Future<std::optional<std::vector<core::Track>>> answer = result.future();
  // The local references are dropped before the wait; otherwise this suspended coroutine would
  // itself keep the route and the completer alive.
  route.reset();
  result = {};
  co_return co_await dialogAnswer(std::move(answer), std::nullopt);
}

}  // namespace zevo::ui
