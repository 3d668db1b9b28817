/*
 * Runs each action as a coroutine: the native calls come first, in the order file, listing, index,
 * and the interface hears of the outcome afterwards. Exceptions from those calls are caught within
 * the action and become a message, a false result or nothing at all. The running keys live in one
 * static set, so startTrackDownload() claims its key before the first wait and gives it back on
 * success and failure alike.
 */
#include "ui/downloads/track_downloads.h"

#include "ui/base/i18n/translate.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_names.h"
#include "ui/downloads/offline_store.h"

namespace zevo::ui {
using i18n::fillPlaceholder;
using i18n::translate;

namespace {

std::set<std::string>& keys() {
  static std::set<std::string> k;
  return k;
}

std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
  }
  return "";
}

}  // namespace

const std::set<std::string>& downloadingKeys() {
  return keys();
}

kit::Task<void> startTrackDownload(ActionScope scope, core::Track track) {
  const std::string key = track.key();
  // insert() reports false for a key already present: the second call ends without a message or a
  // bump.
  if (!keys().insert(key).second) co_return;
  OfflineStore& store = OfflineStore::instance();
  bump(downloadsRevision());
  scope.show(fillPlaceholder(translate("Скачиваю «{t}»…"), "t", track.title));
  std::exception_ptr failure;
  try {
    co_await store.native().downloadTrack(track.source, track.id);
    co_await store.native().rememberDownload(track);
    recordDownloadInBackground(track);
    scope.show(translate("Скачано в папку Music — играет и без интернета"));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    scope.show(fillPlaceholder(translate("Не удалось скачать: {e}"), "e",
                               describeLookupError(errorText(failure))));
  // Erased before the bump, so views that follow the revision find the key gone.
  keys().erase(key);
  bump(downloadsRevision());
}

kit::Task<bool> redownloadTrack(OfflineStore& store, ActionScope scope, core::Track track) {
  if (track.source == "local") co_return false;
  // Read once, so the opening message and the closing one are shown or withheld together.
  const bool messages = scope.shown();
  if (messages) scope.show(fillPlaceholder(translate("Перекачиваю «{t}»…"), "t", track.title));
  bool ok = true;
  try {
    co_await store.refetch(track);
    co_await store.native().rememberDownload(track);
    recordDownloadInBackground(track);
    store.markDownloaded(track.source, track.id);
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    bump(downloadsRevision());
    if (messages)
      scope.show(fillPlaceholder(translate("Не удалось перекачать «{t}»"), "t", track.title));
    co_return false;
  }
  if (messages) scope.show(fillPlaceholder(translate("Трек «{t}» перекачан"), "t", track.title));
  co_return true;
}

kit::Task<void> deleteDownload(core::Track track) {
  OfflineStore& store = OfflineStore::instance();
  std::vector<std::string> copies;
  // Read before anything is removed, since removeFromOfflineIndex() below takes away the entry
  // that names the copies.
  if (auto e = offlineEntry(readOfflineIndex(), track.key())) copies = e->musicFiles;
  bool ok = true;
  try {
    co_await store.native().removeDownloadFile(track.source, track.id);
    co_await store.native().forgetDownload(track.source, track.id);
    co_await removeFromOfflineIndex(track.source, track.id);
  } catch (...) {
    ok = false;
  }
  // The copies stay when a step above failed, and for a local track in either case.
  if (ok && track.source != "local") deleteMusicFolderFiles(copies);
  bump(downloadsRevision());
}

kit::Task<void> confirmDeleteDownload(ActionScope scope, core::Track track) {
  const bool yes = co_await scope.confirm(
      translate("Удалить загрузку?"),
      fillPlaceholder(
          translate("Трек «{t}» останется в медиатеке, но без интернета играть не будет."), "t",
          track.title));
  if (yes) co_await deleteDownload(std::move(track));
}

}  // namespace zevo::ui
