/*
 * Carries out the playlist actions of the sidebar and opens the room and feedback surfaces. The
 * create, rename and delete coroutines share one path: ask through a dialog, check that the shell
 * is still mounted, write through playlistBackend, bump the revisions, schedule a sync if one is
 * set, and report a failure as a notice. Rename has no backend call of its own; it exports the
 * playlists document, edits one line and imports the result. The backend and the openers are
 * process-wide and replaceable, and an empty opener falls back to a simpler surface.
 */
#include "ui/shell/frame/shell_playlists.h"

#include <memory>

#include "toolkit/async/completer.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/core_api.h"
#include "ui/common/dialogs/confirm_dialog.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/feedback_opener.h"
#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/shell_sidebar.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui {
namespace {

using i18n::translate;
using kit::ViewPtr;

// Only removed from names here; nothing in this file splits on it.
inline constexpr char kUnitSep = '\x1F';
// Separates the fields within one line of the playlists document, id first and name second.
constexpr std::string_view kRecordSep = "\x1E";

// Strips only space, tab, CR and LF, so a non-breaking space stays. Text made of nothing else
// gives an empty string, which the callers treat as no name.
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// Keeps empty parts and returns at least one element: "a,,b" on "," gives "a", "", "b", and an
// empty input gives one empty string. `sep` must not be empty, since the search would then match
// at the same position forever.
std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

ViewPtr dialogButton(const ShellColors& c, std::string label, bool primary,
                     std::function<void()> onTap) {
  kit::BoxDecoration d;
  d.borderRadius = kit::BorderRadius::circular(14);
  if (primary) d.color = argb(c.primary);
  kit::TextStyle t;
  t.size = 14;
  t.weight = 700;
  t.color = argb(primary ? c.onPrimary : c.primary);
  kit::Gestures g;
  g.behavior = kit::HitBehavior::opaque;
  g.onTap = std::move(onTap);
  return kit::mouseRegion(
      {.cursor = "pointer"},
      kit::gestureDetector(std::move(g),
                           kit::decorated(d, kit::padding(kit::EdgeInsets::symmetric(18, 10),
                                                          kit::text(std::move(label), t)))));
}

// The app's dialog surface and shape.
ViewPtr dialogCard(kit::BuildContext& ctx, ViewPtr content) {
  kit::BoxDecoration d;
  d.color = argb(dialogSurfaceColor(themeContextOf(ctx)).argb);
  d.borderRadius = kit::BorderRadius::circular(28);
  return kit::decorated(d, kit::padding(24, content));
}

kit::TextStyle dialogTitleStyle(const ShellColors& c) {
  kit::TextStyle t;
  t.size = 20;
  t.weight = 800;
  t.color = argb(c.onSurface);
  return t;
}

// Holds only the waiting part as a coroutine. defaultAskName itself is a plain function, so its
// dialog is opened by the call and not first when the task is awaited.
kit::Task<std::optional<std::string>> awaitName(kit::Future<std::optional<std::string>> answer) {
  std::optional<std::string> name = co_await std::move(answer);
  co_return name;
}

kit::Task<std::optional<std::string>> defaultAskName(kit::BuildContext& ctx,
                                                     NameDialogRequest opts) {
  kit::Completer<std::optional<std::string>> done;
  auto controller = std::make_shared<kit::TextEditingController>(opts.initial);
  controller->setMaxLength(opts.maxLength);
  // The button closures are built before showDialog has returned the route, so they reach it
  // through this holder, which is filled afterwards. The pointer is weak so that closures held by
  // the route do not keep it alive.
  auto route = std::make_shared<std::weak_ptr<kit::Route>>();
  auto close = [route](kit::BuildContext& at, std::optional<std::string> result) {
    if (auto r = route->lock()) {
      if (auto* nav = kit::navigatorOf(at)) nav->removeRoute(r.get(), std::move(result));
    }
  };
  const bool trimResult = opts.trimResult;
  // Reads the controller when called, so the button and the submit key both return the text as it
  // is at that moment.
  auto answerOf = [controller, trimResult] {
    return trimResult ? trim(controller->text()) : controller->text();
  };
  auto r = kit::showDialog(ctx, [=](kit::BuildContext& at) -> ViewPtr {
    const ShellColors& c = shellColorsOf(at);
    kit::TextFieldOptions field;
    field.controller = controller;
    field.autofocus = true;
    field.maxLength = opts.maxLength;
    field.hint = translate("Название плейлиста");
    field.style.size = 15;
    field.style.color = argb(c.onSurface);
    field.caretColor = argb(c.primary);
    field.onSubmitted = [&at, close, answerOf](const std::string&) { close(at, answerOf()); };
    kit::BoxDecoration box;
    box.color = argb(c.surfaceContainerHighest);
    box.borderRadius = kit::BorderRadius::circular(14);
    return dialogCard(
        at,
        kit::column(
            {kit::text(translate(opts.title), dialogTitleStyle(c)), kit::sizedBox(std::nullopt, 16),
             kit::decorated(
                 box, kit::padding(kit::EdgeInsets::symmetric(14, 12), kit::textField(field))),
             kit::sizedBox(std::nullopt, 20),
             kit::row({kit::spacer(),
                       dialogButton(c, translate("Отмена"), false,
                                    [&at, close] { close(at, std::nullopt); }),
                       kit::sizedBox(8, std::nullopt),
                       dialogButton(c, translate(opts.submitLabel), true,
                                    [&at, close, answerOf] { close(at, answerOf()); })})},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
             .mainAxisSize = kit::MainAxisSize::min}));
  });
  *route = r;
  if (r) {
    r->onComplete = [done](const std::any& result) {
      // The pointer form of any_cast gives null on another type instead of throwing, so a route
      // that ends without a name counts as cancelled. The cast needs the exact type that `close`
      // passes, std::optional<std::string>; passing a plain string there would turn each answer
      // into a cancel.
      const auto* text = std::any_cast<std::optional<std::string>>(&result);
      done.complete(text ? *text : std::nullopt);
    };
  } else {
    // Without a route nothing would ever complete the future, and the caller would wait forever.
    done.complete(std::nullopt);
  }
  return awaitName(done.future());
}

kit::Task<bool> awaitAnswer(kit::Future<bool> answer) {
  const bool yes = co_await std::move(answer);
  co_return yes;
}

// Opens the dialog on the call, as defaultAskName does, and leaves the wait to awaitAnswer. Title
// and message are shown as given, so promptly translated text is the caller's job.
kit::Task<bool> defaultConfirmDelete(kit::BuildContext& ctx, std::string title,
                                     std::string message) {
  LayoutMetrics metrics;
  metrics.size = kit::mediaOf(ctx).size;
  ConfirmDialogRequest opts;
  opts.title = std::move(title);
  opts.message = std::move(message);
  opts.destructive = true;
  opts.confirmLabel = "Удалить";
  return awaitAnswer(
      showConfirmDialog(ctx, dialogPalette(themeContextOf(ctx)), metrics, std::move(opts)));
}

kit::Task<std::vector<core::Playlist>> nativePlaylists() {
  co_return co_await native::myPlaylists();
}
kit::Task<std::vector<std::string>> noTileOrder() {
  co_return std::vector<std::string>{};
}
// Takes the name by value, as the wrappers below do with their arguments, so that it lives in the
// coroutine frame for the whole native call.
kit::Task<core::Playlist> nativeCreate(std::string name) {
  co_return co_await native::createPlaylist(name);
}
kit::Task<void> nativeDelete(std::string id) {
  co_await native::deletePlaylist(id);
}
kit::Task<std::string> nativeExport(std::string kind) {
  co_return co_await native::syncExport(kind);
}
kit::Task<void> nativeImport(std::string kind, std::string doc) {
  co_await native::syncImport(kind, doc);
}

// Translates the text itself, so callers pass the Russian wording. The message is dropped when the
// shell has gone or no notice function is set, which lets actions call this after a wait without a
// check of their own.
void notify(const PlaylistActionHost& host, const std::string& russian) {
  if (!host.mounted()) return;
  if (kit::BuildContext* ctx = host.context()) {
    if (const auto& notice = playlistBackend().notice) notice(*ctx, translate(russian));
  }
}

void frameDialog(kit::BuildContext& ctx, std::string_view russian, double maxWidth) {
  kit::DialogOptions o;
  o.maxWidth = maxWidth;
  // Translated into an owned string before the dialog is built, because the builder may run after
  // the caller's string_view has ended.
  const std::string title = translate(russian);
  kit::showDialog(
      ctx,
      [title](kit::BuildContext& at) -> ViewPtr {
        const ShellColors& c = shellColorsOf(at);
        return dialogCard(at, kit::text(title, dialogTitleStyle(c)));
      },
      o);
}

}  // namespace

// Filled with the defaults on first use and returned by reference, so a replaced member affects
// later actions. removeTile, scheduleSync and share stay empty here, which is why their callers
// test them first.
PlaylistBackend& playlistBackend() {
  static PlaylistBackend b = [] {
    PlaylistBackend d;
    d.myPlaylists = nativePlaylists;
    d.tileOrder = noTileOrder;
    d.createPlaylist = nativeCreate;
    d.deletePlaylist = nativeDelete;
    d.syncExport = nativeExport;
    d.syncImport = nativeImport;
    d.askName = defaultAskName;
    d.confirmDelete = defaultConfirmDelete;
    d.notice = [](kit::BuildContext& ctx, std::string text) {
      showAppSnackBar(ctx, std::move(text));
    };
    return d;
  }();
  return b;
}

// A separator or line break left in a name would cut its line in the document into extra fields or
// lines. Each such character becomes one space, so "A\nB" is stored as "A B" and a lone line break
// ends up empty. Replacing byte by byte leaves UTF-8 letters whole, as these values do not occur
// inside multibyte sequences.
std::string sanitizePlaylistName(std::string_view name) {
  std::string s(name);
  for (char& ch : s) {
    if (ch == kUnitSep || ch == kRecordSep[0] || ch == '\r' || ch == '\n') ch = ' ';
  }
  return trim(s);
}

// Expects a name already passed through sanitizePlaylistName, since it is written in unescaped.
// Fields after the name are kept as they were, while empty lines are dropped. With | for the field
// separator, renaming p1 to New in "p1|Old|x", an empty line and "p2|B" gives "p1|New|x" and
// "p2|B", with no line break at the end.
std::optional<std::string> renameInPlaylistsDocument(std::string_view document, std::string_view id,
                                                     std::string_view name) {
  std::vector<std::string> out;
  bool matched = false;
  for (std::string& line : split(document, "\n")) {
    if (line.empty()) continue;
    std::vector<std::string> fields = split(line, kRecordSep);
    // A line with a single field has no name to replace and is copied unchanged. After the first
    // match, later lines with the same id are left alone.
    if (!matched && fields.size() >= 2 && fields[0] == id) {
      fields[1] = std::string(name);
      std::string joined = fields[0];
      for (size_t i = 1; i < fields.size(); ++i) joined += std::string(kRecordSep) + fields[i];
      line = std::move(joined);
      matched = true;
    }
    out.push_back(std::move(line));
  }
  if (!matched) return std::nullopt;
  std::string doc;
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) doc += "\n";
    doc += out[i];
  }
  return doc;
}

// The two reads are guarded separately: without the order the list is still shown, but without the
// list `apply` is not called at all.
kit::Task<void> reloadSidebarPlaylists(std::function<void(OrderedPlaylists)> apply,
                                       PlaylistsRead how) {
  const PlaylistBackend& b = playlistBackend();
  std::vector<std::string> order;
  try {
    if (b.tileOrder) order = co_await b.tileOrder();
  } catch (...) {
    order.clear();  // an unreadable tile order orders nothing
  }
  SharedPlaylistList lists;
  try {
    lists = co_await readPlaylists(how);
  } catch (...) {
    co_return;
  }
  apply(sidebarPlaylistsInOrder(std::move(lists), order));
}

kit::Task<void> playPlaylist(PlaylistActionHost host,
                             std::shared_ptr<const core::Playlist> playlist) {
  if (!playlist) co_return;
  ShellPlayback* p = playerControllerOrNull();
  if (!playlist->tracks.empty() && p) {
    try {
      // This shared pointer points at the tracks but owns the whole playlist, so the list is not
      // copied and stays alive as long as the queue holds it.
      co_await p->playSharedQueue(ShellPlayback::SharedTracks(playlist, &playlist->tracks), 0);
    } catch (...) {
    }
    // Also reached after a failed start, so a playback error neither opens the playlist page nor
    // shows a notice. Only an empty playlist or a missing controller leads to the page below.
    co_return;
  }
  if (host.mounted() && host.openPlaylist) host.openPlaylist(playlist->id);
}

kit::Task<void> promptRenamePlaylist(PlaylistActionHost host, core::Playlist playlist) {
  kit::BuildContext* ctx = host.context();
  if (!ctx) co_return;
  NameDialogRequest opts;
  opts.title = "Переименовать";
  opts.submitLabel = "Сохранить";
  opts.initial = playlist.name;
  opts.maxLength = 120;
  opts.trimResult = false;
  const PlaylistBackend& b = playlistBackend();
  std::optional<std::string> typed = co_await b.askName(*ctx, opts);
  // The shell may have gone while the dialog was open; stopping here means nothing has been
  // written yet. Once the export and import start, an unmount no longer stops them, and only the
  // notice is skipped.
  if (!typed || !host.mounted()) co_return;
  const std::string name = sanitizePlaylistName(*typed);
  // Compared after cleaning, so adding spaces around the old name is no change and causes no
  // write.
  if (name.empty() || name == playlist.name) co_return;
  bool failed = false;
  std::string failure;
  try {
    const std::string doc = co_await b.syncExport("playlists");
    std::optional<std::string> renamed = renameInPlaylistsDocument(doc, playlist.id, name);
    // The id is not in the exported document, so the action ends quietly, with no import and no
    // notice.
    if (!renamed) co_return;
    co_await b.syncImport("playlists", *renamed);
    // Bumped only after the import has finished, so that whoever reloads on a revision finds the
    // new name.
    bump(libraryRevision());
    bump(profileRevision());
    if (b.scheduleSync) b.scheduleSync();
  } catch (...) {
    failed = true;
    // The text must be built inside the handler, because std::current_exception is null once it
    // has been left.
    failure = libraryWriteFailureText("rename playlist", std::current_exception(), "Не получилось");
  }
  notify(host, failed ? failure : "Сохранено");
}

kit::Task<void> confirmDeletePlaylist(PlaylistActionHost host, core::Playlist playlist) {
  kit::BuildContext* ctx = host.context();
  if (!ctx) co_return;
  std::string message = translate("Плейлист «{name}» будет удалён без возможности восстановления.");
  // The template is translated with its placeholder still in it, as the lookup could not match a
  // text containing the name. 6 is the length of "{name}"; a translation without the placeholder
  // is shown unchanged.
  if (auto at = message.find("{name}"); at != std::string::npos)
    message.replace(at, 6, playlist.name);
  const PlaylistBackend& b = playlistBackend();
  const bool yes = co_await b.confirmDelete(*ctx, translate("Удалить плейлист?"), message);
  if (!yes || !host.mounted()) co_return;
  bool failed = false;
  std::string failure;
  try {
    // Comes before the tile and navigation changes, so a failed delete throws past them and leaves
    // both as they were.
    co_await b.deletePlaylist(playlist.id);
    if (b.removeTile) b.removeTile(playlist.id);
    // The navigation state is fetched after the waits because it is null once the shell is
    // unmounted. It is changed only when the library tab is on the deleted playlist; another tab
    // or collection stays as it is.
    if (DesktopNavState* nav = host.nav();
        nav && nav->tab == DesktopNavTab::library && nav->collectionId == playlist.id) {
      nav->select(DesktopNavTab::library);
    }
    bump(libraryRevision());
    bump(profileRevision());
    if (b.scheduleSync) b.scheduleSync();
  } catch (...) {
    failed = true;
    failure = libraryWriteFailureText("delete playlist", std::current_exception(), "Не получилось");
  }
  // Success shows no notice, unlike rename.
  if (failed) notify(host, failure);
}

kit::Task<void> promptCreatePlaylist(PlaylistActionHost host) {
  kit::BuildContext* ctx = host.context();
  if (!ctx) co_return;
  NameDialogRequest opts;
  opts.title = "Новый плейлист";
  opts.submitLabel = "Создать";
  opts.maxLength = 80;
  opts.trimResult = true;
  const PlaylistBackend& b = playlistBackend();
  std::optional<std::string> typed = co_await b.askName(*ctx, opts);
  // Trims again although the request asks for it, since askName can be replaced by one that does
  // not.
  if (!typed || trim(*typed).empty() || !host.mounted()) co_return;
  std::optional<core::Playlist> created;
  try {
    created = co_await b.createPlaylist(trim(*typed));
    bump(libraryRevision());
    if (b.scheduleSync) b.scheduleSync();
  } catch (...) {
    notify(host, libraryWriteFailureText("create playlist", std::current_exception(),
                                         "Не получилось создать плейлист"));
    co_return;
  }
  // `created` has a value here because the failure path has already returned. Mounting is checked
  // once more, as the create call was another wait; the playlist exists even if its page is not
  // opened.
  if (host.mounted() && host.openPlaylist) host.openPlaylist(created->id);
}

void sharePlaylist(kit::BuildContext& ctx, const core::Playlist& playlist) {
  if (const auto& share = playlistBackend().share) share(ctx, playlist);
}

std::function<void(kit::BuildContext&)>& roomDialogOpener() {
  // Allocated once and never deleted, so the reference stays valid even while other statics are
  // destroyed at exit.
  static auto* opener = new std::function<void(kit::BuildContext&)>();
  return *opener;
}

void showRoomDialog(kit::BuildContext& ctx) {
  if (const auto& open = roomDialogOpener()) {
    open(ctx);
    return;
  }
  frameDialog(ctx, "Слушать вместе", 460);
}

std::function<void(kit::BuildContext&)>& roomSheetOpener() {
  static auto* opener = new std::function<void(kit::BuildContext&)>();
  return *opener;
}

// Falls back in steps: the sheet's opener, then the room dialog's opener, then the bare titled
// frame.
void showRoomSheet(kit::BuildContext& ctx) {
  if (const auto& open = roomSheetOpener()) {
    open(ctx);
    return;
  }
  showRoomDialog(ctx);
}

std::function<void(kit::BuildContext&)>& feedbackOpener() {
  static std::function<void(kit::BuildContext&)> opener;
  return opener;
}

std::function<void(kit::BuildContext&, std::optional<long long>)>& feedbackTicketsOpener() {
  static auto* opener = new std::function<void(kit::BuildContext&, std::optional<long long>)>();
  return *opener;
}

// The fallback has no place for the ticket: with both openers empty, a call with ticket 7 ends in
// the titled sheet and the 7 is dropped.
void showFeedbackTickets(kit::BuildContext& ctx, std::optional<long long> ticket) {
  if (const auto& open = feedbackTicketsOpener()) {
    open(ctx, ticket);
    return;
  }
  showFeedbackSheet(ctx);
}

void showFeedbackSheet(kit::BuildContext& ctx) {
  if (feedbackOpener()) {
    feedbackOpener()(ctx);
    return;
  }
  const std::string title = translate("Обратная связь");
  kit::showBottomSheet(ctx, [title](kit::BuildContext& at) -> ViewPtr {
    const ShellColors& c = shellColorsOf(at);
    return dialogCard(at, kit::text(title, dialogTitleStyle(c)));
  });
}

}  // namespace zevo::ui
