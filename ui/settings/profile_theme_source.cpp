/*
 * Builds the sheet in which a signed-in user picks the device whose theme their profile shows,
 * plus two free functions that read a dot colour and the chosen id out of JSON. The state keeps
 * the session list, the chosen id and the id being saved, and the views are drawn from these. A
 * load replaces the list and the choice from the user's own record; a tap moves the choice at
 * once, and the save that follows confirms it or puts the old one back. Changes of user, profile
 * theme or accent arrive through one merged subscription, which reloads, clears or just redraws.
 * The coroutines hold the state weakly and check it again after each wait, since the sheet may
 * have closed meanwhile.
 */
#include "ui/settings/profile_theme_source.h"

#include <memory>
#include <utility>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_calls.h"
#include "ui/account/account_views.h"
#include "ui/account/device_rename_dialog.h"
#include "ui/account/profile_data/profile_service.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/theme/accent.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/helpers/relative_time.h"
#include "ui/common/settings_kit/settings_palette.h"
#include "ui/common/settings_kit/view_helpers.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/shell/ambient/profile_theme_json.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/home_palette.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;
using namespace settings_detail;

// Reads an id from any JSON number. A floating value is cut to its whole part, so 12.0 gives 12; a
// string such as "12", a null or a bool gives none.
std::optional<long long> idIn(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  return j.is_number_integer() ? j.get<long long>() : static_cast<long long>(j.get<double>());
}

// A missing key, a null value and an obj that is not an object all give none, so callers can chain
// lookups without checking the shape first.
std::optional<long long> memberId(const Json& obj, const char* key) {
  if (!obj.is_object()) return std::nullopt;
  auto it = obj.find(key);
  return it == obj.end() ? std::nullopt : idIn(*it);
}

ViewPtr glyph(const char* name, double size, kit::Color color) {
  return kit::icon(name, {.size = size, .color = color});
}

ViewPtr squareTile(double size, double radius, kit::Color fill, ViewPtr child) {
  return kit::sizedBox(size, size, kit::decorated(rounded(fill, radius), kit::center(child)));
}

ViewPtr noteBox(kit::Children children) {
  return kit::decorated(
      rounded(white(0.05), 14),
      kit::padding(
          kit::EdgeInsets::symmetric(14, 12),
          kit::column(std::move(children), {.crossAxisAlignment = kit::CrossAxisAlignment::start,
                                            .mainAxisSize = kit::MainAxisSize::min})));
}

// The deps hold the client as a plain pointer that the sheet does not own, so a client passed in
// has to outlive the sheet and the requests it starts.
class SheetView : public kit::StatefulView {
 public:
  explicit SheetView(ProfileThemeSourceDeps d) : deps(d) {}
  ProfileThemeSourceDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class SheetState : public kit::State<SheetView> {
 public:
  void initState() override {
    // The merged listenable is given plain pointers to the three sources, so they must live longer
    // than this state.
    merged_ = std::make_unique<kit::MergedListenable>(std::vector<const kit::Listenable*>{
        &api().currentUser(), &appProfileTheme(), &uiPreferences().accentName});
    // A weak reference keeps the subscription from holding the state alive; the mounted check
    // stops setState on a state already taken out of the tree.
    auto weak = weakThis<SheetState>();
    sub_ = merged_->listen([weak] {
      if (auto s = weak.lock(); s && s->mounted()) s->changed();
    });
    // Seeds the comparison in changed(). Without it the first notification, even one for the theme
    // alone, would look like a change of user and start another load.
    lastToken_ = api().token();
    if (api().token() && view().deps.loadOnOpen) loadSessions();
  }
  // Ends the notifications first, so that none can start a new task, then cancels the loads, saves
  // and renames in progress.
  void dispose() override {
    sub_.cancel();
    scope_.cancel();
  }

  ViewPtr build(kit::BuildContext& ctx) override {
    const ThemeContext& theme = themeContextOf(ctx);
    const SettingsPalette p = settingsPalette(theme);
    const kit::Color card = homeCardColor(theme);
    kit::Children out;
    out.push_back(header(p));
    out.push_back(kit::sizedBox(std::nullopt, 12.0));
    out.push_back(body(p, card));
    return kit::column(std::move(out), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                        .mainAxisSize = kit::MainAxisSize::min});
  }

  // ---- loading and saving ----

  void loadSessions() {
    // One load at a time: a call while loading_ is set is dropped, not queued. loading_ goes up
    // before the task is spawned, so a second tap or a notification that arrives during the
    // request already sees it.
    if (!api().token() || loading_) return;
    setState([&] {
      loading_ = true;
      failed_ = false;
    });
    scope_.spawn(load(weakThis<SheetState>(), &api()));
  }

  // Marks the row before the server answers; save() then confirms the mark or undoes it. While one
  // save runs, taps on other rows are ignored. With no choice stored, the current device only
  // looks selected, so tapping it still sends a save.
  void selectSource(long long id) {
    if (savingId_ || (selectedId_ && *selectedId_ == id)) return;
    // Taken before setState overwrites the choice. It may be none, and restoring none after a
    // failure gives the mark back to the current device through isSelected().
    const std::optional<long long> previous = selectedId_;
    setState([&] {
      selectedId_ = id;
      savingId_ = id;
    });
    scope_.spawn(save(weakThis<SheetState>(), &api(), id, previous));
  }

 private:
  ApiClient& api() const { return view().deps.api ? *view().deps.api : apiClient(); }

  // Runs for any of the three sources, so it compares tokens to tell a change of user from a theme
  // or accent change. With the same token it only redraws.
  void changed() {
    const std::optional<std::string> token = api().token();
    const bool userChanged = token != lastToken_;
    lastToken_ = token;
    if (!token) {
      // Signed out: the list belongs to the former user and goes. loading_ is dropped too, or
      // loadSessions() would refuse the load for the next sign-in.
      setState([&] {
        sessions_.clear();
        selectedId_.reset();
        failed_ = false;
        loading_ = false;
      });
      return;
    }
    // The load's own fetchMe stores the user while loading is still set.
    if (userChanged && view().deps.loadOnOpen && !loading_) {
      loadSessions();
      return;
    }
    setState();  // the theme or the accent: the current device's dot
  }

  // Static, with the weak state and the client as parameters: these are copied into the
  // coroutine's frame, so nothing here needs the state to exist while the request is out.
  static kit::Task<void> load(std::weak_ptr<SheetState> weak, ApiClient* api) {
    // Stays empty when fetchMe throws, whatever the exception, and that emptiness is the failure
    // signal read below.
    std::optional<Json> me;
    try {
      me = co_await api->fetchMe(true);
    } catch (...) {
    }
    // Locked only after the wait. A strong reference held across it would keep a closed sheet's
    // state alive until the server answered.
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    s->setState([&] {
      s->loading_ = false;
      if (!me) {
        s->failed_ = true;  // the list, if any, stays
        return;
      }
      s->failed_ = false;
      s->sessions_ = parseSessions(*me);
      s->selectedId_ = themeSessionIdOf(*me);
    });
  }

  // Sends the choice made by selectSource(). previous travels along because by now selectedId_
  // already holds the new id.
  static kit::Task<void> save(std::weak_ptr<SheetState> weak, ApiClient* api, long long id,
                              std::optional<long long> previous) {
    std::optional<Json> answer;
    std::optional<std::string> error;
    try {
      answer = co_await setProfileThemeSource(*api, id);
    } catch (...) {
      // The text has to be made inside the handler, as std::current_exception() returns the
      // exception only while it is being handled.
      error = renameFailureText(std::current_exception());
    }
    auto s = weak.lock();
    if (!s || !s->mounted()) co_return;
    if (error) {
      // Undoes the early mark and lifts the block on further taps. For example, with 3 chosen and
      // a failed tap on 7, selectedId_ goes 3, 7, 3.
      s->setState([&] {
        s->selectedId_ = previous;
        s->savingId_.reset();
      });
      showAccountSnack(s->context(), *error);
      co_return;
    }
    // The server's answer wins over the tapped id: an answer naming 9 marks 9, while one with no
    // number under this key keeps the id that was sent.
    const std::optional<long long> chosen = memberId(*answer, "theme_session_id");
    s->setState([&] {
      s->selectedId_ = chosen.value_or(id);
      s->savingId_.reset();
    });
    // Open profiles show the new source's theme.
    clearProfileCache();
    // Raised after the cache is cleared, so whatever reacts to the new revision finds the cache
    // already empty.
    profileRevision().set(profileRevision().value() + 1);
  }

  // The callback given to the host edits the entry in sessions_ in place, so the row shows the new
  // name without a reload.
  void renameSession(long long id, std::string name) {
    DeviceRenameHost host = listingRenameHost(
        weakThis<SheetState>(), [this](long long session, const std::string& device) {
          setState([&] { renameListedEntry(sessions_, session, device); });
        });
    scope_.spawn(renameListedDeviceSession(std::move(host), api(), id, std::move(name)));
  }

  // ---- views ----

  ViewPtr header(const SettingsPalette& p) {
    kit::Children line{
        squareTile(38, 11, at(p.primary, 0.14), glyph("devices", 20, col(p.primary))),
        kit::sizedBox(14, std::nullopt),
        kit::expanded(kit::column(
            {kit::text(translate("Тема профиля с устройства"),
                       textStyle(14.5, 600, col(p.onSurface))),
             kit::sizedBox(std::nullopt, 2.0),
             kit::text(translate("Выберите устройство, чья тема будет видна в вашем профиле"),
                       textStyle(12.5, 400, col(p.onSurfaceVariant)))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::start,
             .mainAxisSize = kit::MainAxisSize::min}))};
    if (api().token()) {
      // The small spinner appears only when rows are on screen. On a first load body() shows a
      // larger one, so here the refresh glyph is merely dimmed and two spinners never run
      // together.
      ViewPtr face = loading_ && !sessions_.empty()
                         ? ringSpinner(col(p.primary), 16)
                         : glyph("refresh", 20, loading_ ? white(0.3) : col(p.onSurfaceVariant));
      auto weak = weakThis<SheetState>();
      std::function<void()> tap;
      // While loading, tap stays an empty function and the button has no action.
      if (!loading_)
        tap = [weak] {
          if (auto s = weak.lock(); s && s->mounted()) s->loadSessions();
        };
      line.push_back(kit::sizedBox(8, std::nullopt));
      line.push_back(kit::keyed(
          kit::Key("theme_source_refresh"),
          withTooltip(translate("Обновить"),
                      tappable(std::move(tap), kit::sizedBox(36, 36, kit::center(face))))));
    }
    return kit::row(std::move(line), {.crossAxisAlignment = kit::CrossAxisAlignment::center});
  }

  // The order of the cases matters. Signed out comes first, then loading and failure, both only
  // while the list is empty: a reload or a failed refresh with three rows keeps those rows
  // visible. An empty list that is neither loading nor failed means the account returned no
  // sessions, or that nothing was loaded yet.
  ViewPtr body(const SettingsPalette& p, kit::Color card) {
    if (!api().token())
      return noteBox(
          {kit::text(translate("Войдите в аккаунт, чтобы выбрать устройство для темы профиля"),
                     textStyle(13, 400, col(p.onSurfaceVariant)))});
    if (loading_ && sessions_.empty())
      return kit::padding(kit::EdgeInsets::symmetric(0, 18),
                          kit::center(ringSpinner(col(p.primary), 22)));
    if (failed_ && sessions_.empty()) {
      auto weak = weakThis<SheetState>();
      return noteBox(
          {kit::text(translate("Нет связи с сервером"), textStyle(13, 500, col(p.onSurface))),
           kit::sizedBox(std::nullopt, 6.0),
           kit::keyed(kit::Key("theme_source_retry"),
                      tappable(
                          [weak] {
                            if (auto s = weak.lock(); s && s->mounted()) s->loadSessions();
                          },
                          kit::padding(kit::EdgeInsets::symmetric(0, 4),
                                       kit::text(translate("Повторить"),
                                                 textStyle(13, 700, col(p.primary))))))});
    }
    if (sessions_.empty())
      return noteBox({kit::text(translate("Активные устройства не найдены"),
                                textStyle(13, 400, col(p.onSurfaceVariant)))});
    kit::Children rows;
    // Collected once per build and passed to each row, though deviceThemeColor() uses it only for
    // the current session.
    const LocalThemeColors local{appProfileTheme().value(), uiPreferences().accentName.value(),
                                 uiPreferences().dynamicAccentColor};
    for (std::size_t i = 0; i < sessions_.size(); ++i) {
      if (i > 0) rows.push_back(kit::sizedBox(std::nullopt, 8.0));
      rows.push_back(sessionRow(p, card, sessions_[i], local, i));
    }
    return kit::column(std::move(rows), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
                                         .mainAxisSize = kit::MainAxisSize::min});
  }

  // With no chosen id the current device counts as the source. With one chosen, say 42, only a
  // session with id 42 matches, and a session without an id does not.
  bool isSelected(const DeviceSession& s) const {
    if (!selectedId_) return sessionCurrent(s);
    const auto id = sessionId(s);
    return id && *id == *selectedId_;
  }

  // Builds one device row. The index goes into the widget keys, since a session may lack an id;
  // such a row is still shown, but without the pencil and without a tap action.
  ViewPtr sessionRow(const SettingsPalette& p, kit::Color card, const DeviceSession& s,
                     const LocalThemeColors& local, std::size_t index) {
    const auto id = sessionId(s);
    const bool selected = isSelected(s);
    // True from the tap until save() ends. selectSource() sets both ids together, so the row with
    // the spinner is drawn as selected as well.
    const bool saving = id && savingId_ && *id == *savingId_;
    const bool current = sessionCurrent(s);
    const std::string name = sessionRowName(s);
    auto weak = weakThis<SheetState>();

    kit::Children first{kit::flexible(kit::text(name, textStyle(13.5, 700, col(p.onSurface)),
                                                {.maxLines = 1, .ellipsis = true}))};
    // A session that yields no colour gets no dot and no gap for it.
    if (auto dot = deviceThemeColor(s, local)) {
      kit::BoxDecoration d;
      d.color = col(*dot);
      d.shape = kit::BoxShape::circle;
      d.border = kit::BorderSide{white(0.55), 1, {}};
      first.push_back(kit::sizedBox(6, std::nullopt));
      first.push_back(kit::keyed(kit::Key("theme_source_dot_" + std::to_string(index)),
                                 kit::decorated(d, kit::sizedBox(10, 10))));
    }
    if (current) {
      first.push_back(kit::sizedBox(6, std::nullopt));
      first.push_back(kit::decorated(
          rounded(at(p.primary, 0.18), 999),
          kit::padding(
              kit::EdgeInsets::symmetric(7, 2),
              kit::text(translate("Это устройство"), textStyle(10.5, 700, col(p.primary))))));
    }
    ViewPtr second;
    if (sessionOnline(s)) {
      kit::BoxDecoration dot;
      dot.color = kit::Color::fromARGB(0xFF34D399);
      dot.shape = kit::BoxShape::circle;
      second = kit::row(
          {kit::decorated(dot, kit::sizedBox(7, 7)), kit::sizedBox(5, std::nullopt),
           kit::text(translate("Онлайн"), textStyle(12, 600, kit::Color::fromARGB(0xFF34D399)))},
          {.crossAxisAlignment = kit::CrossAxisAlignment::center,
           .mainAxisSize = kit::MainAxisSize::min});
    } else {
      second = kit::text(lastSeenLabel(s), textStyle(12, 400, col(p.onSurfaceVariant)));
    }

    kit::Children trailing;
    if (id) {
      trailing.push_back(kit::keyed(
          kit::Key("theme_source_rename_" + std::to_string(index)),
          withTooltip(translate("Переименовать"),
                      tappable(
                          [weak, id = *id, name] {
                            if (auto st = weak.lock(); st && st->mounted())
                              st->renameSession(id, name);
                          },
                          kit::sizedBox(
                              32, 32, kit::center(glyph("edit", 17, col(p.onSurfaceVariant))))))));
      trailing.push_back(kit::sizedBox(4, std::nullopt));
    }
    if (saving) {
      trailing.push_back(kit::sizedBox(22, 22, kit::center(ringSpinner(col(p.primary), 20))));
    } else {
      const kit::Color primary = col(p.primary);
      // Fades the check mark in and out. At t = 0.3 the disc and the check have opacity 0.3 and
      // the ring is still white; past 0.5 the ring turns to the primary colour. At 0.01 or below
      // the check is left out altogether.
      trailing.push_back(kit::animatedValue<double>(
          selected ? 1.0 : 0.0, {.duration = milliseconds(160)},
          [primary](kit::BuildContext&, const double& t) -> ViewPtr {
            kit::BoxDecoration d;
            d.shape = kit::BoxShape::circle;
            d.color = primary.withOpacity(t);
            d.border = kit::BorderSide{t > 0.5 ? primary : white(0.35), 1.8, {}};
            return kit::sizedBox(
                22, 22,
                t > 0.01 ? kit::decorated(
                               d, kit::center(kit::opacity(t, glyph("check", 14, kit::kWhite))))
                         : kit::decorated(d));
          }));
    }

    ViewPtr content = kit::row(
        {squareTile(34, 10, selected ? at(p.primary, 0.20) : white(0.06),
                    glyph(deviceIconGlyph(deviceIconFor(name)), 18,
                          selected ? col(p.primary) : white(0.6))),
         kit::sizedBox(12, std::nullopt),
         kit::expanded(kit::column(
             {kit::row(std::move(first), {.crossAxisAlignment = kit::CrossAxisAlignment::center}),
              kit::sizedBox(std::nullopt, 3.0), second},
             {.crossAxisAlignment = kit::CrossAxisAlignment::start,
              .mainAxisSize = kit::MainAxisSize::min})),
         kit::sizedBox(8, std::nullopt),
         kit::row(std::move(trailing), {.crossAxisAlignment = kit::CrossAxisAlignment::center,
                                        .mainAxisSize = kit::MainAxisSize::min})},
        {.crossAxisAlignment = kit::CrossAxisAlignment::center});

    // The factor is scaled by the card's own alpha, so an already translucent card stays lighter:
    // alpha 0.5 gives 0.26.
    const kit::Color fill = selected ? at(p.primary, 0.34) : card.withOpacity(0.52 * card.a);
    const kit::Color edge = selected ? at(p.primary, 0.72) : white(0.08);
    const double edgeWidth = selected ? 1.4 : 1.0;
    // Only the fill is animated. The edge and its width are captured as they are now and switch at
    // once when the row is rebuilt.
    ViewPtr frame = kit::animatedValue<kit::Color>(
        fill, {.duration = milliseconds(200)},
        [edge, edgeWidth, content](kit::BuildContext&, const kit::Color& c) -> ViewPtr {
          kit::BoxDecoration d = rounded(c, 16);
          d.border = kit::BorderSide{edge, edgeWidth, {}};
          return kit::decorated(d, kit::padding(kit::EdgeInsets::symmetric(14, 11), content));
        });
    std::function<void()> tap;
    if (id)
      tap = [weak, id = *id] {
        if (auto st = weak.lock(); st && st->mounted()) st->selectSource(id);
      };
    return kit::keyed(kit::Key("theme_source_row_" + std::to_string(index)),
                      tappable(std::move(tap), frame));
  }

  // Declared before sub_, so on destruction, which runs in reverse order, the subscription goes
  // before the object it listens to.
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription sub_;
  kit::TaskScope scope_;
  std::optional<std::string> lastToken_;
  bool loading_ = false, failed_ = false;
  // selectedId_ is none until a load or a tap names a source; savingId_ is set only while a save
  // is out.
  std::optional<long long> selectedId_, savingId_;
  std::vector<DeviceSession> sessions_;
};

std::unique_ptr<kit::StateBase> SheetView::createState() const {
  return std::make_unique<SheetState>();
}

}  // namespace

std::optional<std::uint32_t> deviceThemeColor(const DeviceSession& session,
                                              const LocalThemeColors& local) {
  // The session's own colour, and the last resort for the current device. Colour mode without a
  // colour falls to the second branch, so a session with only an accent still gets its dot.
  std::optional<std::uint32_t> own;
  if (auto it = session.find("theme"); it != session.end() && it->is_object()) {
    const ProfileTheme t = profileThemeFromJson(*it);
    if (t.mode == ProfileThemeMode::color && t.color)
      own = t.color;
    else
      own = t.accent ? t.accent : t.color;
  }
  // Other devices stop here: the local theme says nothing about them.
  if (!sessionCurrent(session)) return own;
  if (local.theme.mode == ProfileThemeMode::color && local.theme.color) return local.theme.color;
  // Any name but "system" settles the colour here, so the desktop's accent and the theme's accent
  // below matter only for "system". With "system", no desktop accent and a theme accent A, the
  // result is A.
  if (local.accentName != "system") return accentColorByName(local.accentName).argb;
  if (local.dynamicAccent) return local.dynamicAccent;
  if (local.theme.accent) return local.theme.accent;
  return own;
}

// A null or non-numeric id at the top does not end the search: {"theme_session_id": null, "user":
// {"theme_session_id": 5}} gives 5.
std::optional<long long> themeSessionIdOf(const Json& me) {
  if (auto top = memberId(me, "theme_session_id")) return top;
  if (me.is_object())
    if (auto user = me.find("user"); user != me.end()) return memberId(*user, "theme_session_id");
  return std::nullopt;
}

kit::ViewPtr profileThemeSourceSheet(ProfileThemeSourceDeps deps) {
  return std::make_shared<SheetView>(deps);
}

}  // namespace zevo::ui
