/*
 * Loads the album for a request, finds a saved playlist that matches it and saves the album as a
 * new playlist. A request is answered from the cache or by a lookup, and an album that arrives
 * leads on to the search for its saved copy. State changes go through the owner's update function,
 * so they have no effect while none is attached. The coroutines hold the loader weakly and check
 * it again after waiting, and a request counter lets lookups and saved-copy searches recognise
 * that they are outdated.
 */
#include "ui/catalogue/pages/album_loader.h"

#include <utility>

#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/catalogue/pages/catalogue_texts.h"

namespace zevo::ui {

// A request with a release never equals one without, even for the same track, because none differs
// from any string.
bool sameAlbumRequest(const AlbumRequest& a, const AlbumRequest& b) {
  const std::optional<std::string> ka =
      a.release ? std::optional(a.release->key + a.release->id) : std::nullopt;
  const std::optional<std::string> kb =
      b.release ? std::optional(b.release->key + b.release->id) : std::nullopt;
  return ka == kb && a.track.source == b.track.source && a.track.id == b.track.id &&
         a.track.title == b.track.title;
}

void AlbumLoader::start(AlbumRequest request) {
  request_ = std::move(request);
  AlbumAnswer cached;
  if (request_.release && sources_->cachedAlbum) {
    cached = sources_->cachedAlbum(*request_.release);
  } else if (!request_.release && sources_->cachedAlbumFor) {
    cached = sources_->cachedAlbumFor(request_.track);
  }
  if (!cached) {
    load(false);
    return;
  }
  // A cached answer also takes a new number, so a lookup still running for the previous request
  // cannot overwrite it.
  ++requests_;
  apply([&] {
    album = std::move(cached);
    loading = false;
  });
  findSavedCopy();
}

void AlbumLoader::change(AlbumRequest request) {
  if (sameAlbumRequest(request, request_)) return;
  apply([&] { savedPlaylist.reset(); });
  start(std::move(request));
}

void AlbumLoader::load(bool force) {
  // The latest number wins: if two retries take 5 and 6, the answer to 5 is dropped whenever it
  // arrives.
  const int n = ++requests_;
  apply([&] {
    loading = true;
    if (force) {
      album.reset();
      savedPlaylist.reset();
    }
  });
  kit::Future<AlbumAnswer> answer;
  if (request_.release && sources_->resolveAlbum) {
    answer = sources_->resolveAlbum(*request_.release, force);
  } else if (!request_.release && sources_->lookupAlbum) {
    answer = sources_->lookupAlbum(request_.track, force);
  } else {
    apply([&] { loading = false; });
    return;
  }
  kit::spawn(fetch(weak_from_this(), std::move(answer), n));
}

kit::Task<void> AlbumLoader::fetch(std::weak_ptr<AlbumLoader> weak, kit::Future<AlbumAnswer> answer,
                                   int n) {
  AlbumAnswer found;
  try {
    found = co_await std::move(answer);
  } catch (...) {
    // A failed lookup is treated as an empty answer, so loading ends and the page can offer a
    // retry.
    found.reset();
  }
  auto self = weak.lock();
  if (!self || !self->attached() || n != self->requests_) co_return;
  self->apply([&] {
    self->album = std::move(found);
    self->loading = false;
  });
  self->findSavedCopy();
}

void AlbumLoader::findSavedCopy() {
  if (!album || album->tracks.empty() || !sources_->myPlaylists) return;
  // Passes a copy of the album, so the search can later tell whether the same album is still
  // shown.
  kit::spawn(matchSaved(weak_from_this(), sources_, *album, requests_));
}

kit::Task<void> AlbumLoader::matchSaved(std::weak_ptr<AlbumLoader> weak, PageSources* sources,
                                        AlbumInfo shown, int n) {
  std::optional<std::string> found;
  try {
    found = savedCopyOf(shown, co_await sources->myPlaylists());
  } catch (...) {
    // When the playlists cannot be read, the saved copy stays as it was and the user is told
    // nothing.
    co_return;
  }
  auto self = weak.lock();
  if (!self || !self->attached() || n != self->requests_ || !self->album || *self->album != shown)
    co_return;
  // An unchanged result skips the update and with it a needless rebuild.
  if (found != self->savedPlaylist) self->apply([&] { self->savedPlaylist = found; });
}

void AlbumLoader::saveOrOpen(std::function<void(const std::string&)> open) {
  if (savedPlaylist) {
    if (open) open(*savedPlaylist);
    return;
  }
  if (saving || !album || album->tracks.empty() || !sources_->createPlaylist) return;
  // Set before the task starts, so a second press during the save stops at the check above and
  // creates no second playlist.
  apply([&] { saving = true; });
  kit::spawn(save(weak_from_this(), sources_, *album, std::move(open)));
}

// Works on its own copy of the album and on the sources, so the save and its notice run to the end
// even if the page closes meanwhile. The sources must therefore outlive the task.
kit::Task<void> AlbumLoader::save(std::weak_ptr<AlbumLoader> weak, PageSources* sources,
                                  AlbumInfo album, std::function<void(const std::string&)> open) {
  std::optional<std::string> id;
  try {
    core::Playlist created = co_await sources->createPlaylist(album.title);
    id = created.id;
    co_await sources->addTracksToPlaylist(created.id, album.tracks);
    if (sources->libraryChanged) sources->libraryChanged();
    if (sources->scheduleSync) sources->scheduleSync();
    std::string text = i18n::translate("Плейлист «{name}» сохранён в медиатеку");
    // The title goes in after translation, so the lookup text stays constant; 6 is the length of
    // "{name}".
    if (auto at = text.find("{name}"); at != std::string::npos) text.replace(at, 6, album.title);
    if (sources->noticeWithAction) {
      const std::string newId = *id;
      sources->noticeWithAction(text, "Открыть", [open, newId] {
        if (open) open(newId);
      });
    } else if (sources->notice) {
      sources->notice(text);
    }
  } catch (...) {
    const std::string why =
        libraryWriteFailureText("save album", std::current_exception(), "Не получилось сохранить");
    if (sources->notice) sources->notice(i18n::translate(why));
    // The id is already set when adding tracks fails, so it is cleared to keep the button from
    // showing the album as saved.
    id.reset();
  }
  auto self = weak.lock();
  if (!self || !self->attached()) co_return;
  self->apply([&] {
    if (id) self->savedPlaylist = id;
    self->saving = false;
  });
}

}  // namespace zevo::ui
