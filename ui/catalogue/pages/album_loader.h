#pragma once
// What the album page and the pushed album sheet share: the album shown for
// a track (or for a release of an artist), its loading and the saved copy
// among the local playlists, and saving it as a playlist.
//
// An album already in the resolver's memory shows at once; otherwise it is
// looked up and only the latest lookup applies (two quick retries show the
// second's answer). The saved copy is looked for once an album is shown and
// applies only while that very album is still shown. Every answer that
// arrives after detach() is dropped. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "contract/track.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/catalogue/readers/artist_albums_readers.h"

namespace zevo::ui {

// What is shown: the album of `track`, or `release` when given (its track
// is then the release's placeholder track).
struct AlbumRequest {
  core::Track track;
  std::optional<ArtistAlbum> release;
};
// The same release key and the same track source, id and title.
bool sameAlbumRequest(const AlbumRequest& a, const AlbumRequest& b);

class AlbumLoader : public std::enable_shared_from_this<AlbumLoader> {
 public:
  // Applies a change inside the owner's state update.
  using Update = std::function<void(std::function<void()> change)>;
  explicit AlbumLoader(PageSources& sources) : sources_(&sources) {}

  AlbumAnswer album;
  bool loading = true;
  bool saving = false;
  std::optional<std::string> savedPlaylist;

  void attach(Update update) { update_ = std::move(update); }
  void detach() { update_ = nullptr; }
  const AlbumRequest& request() const { return request_; }

  // Shows the cached album at once, else loads it.
  void start(AlbumRequest request);
  // A request that differs from the shown one forgets the saved copy and
  // starts again; the same one does nothing.
  void change(AlbumRequest request);
  // A forced load clears the shown album and its saved copy first and asks
  // past the resolver's memory.
  void load(bool force);
  // With a saved copy, `open` opens it and nothing is created. Otherwise,
  // unless a save runs or the album has no tracks: creates the playlist,
  // adds the tracks in order, raises the library revision, asks for a sync
  // and tells "Плейлист «…» сохранён в медиатеку" with "Открыть" (which
  // runs `open` with the new id), or "Не получилось сохранить" when any
  // step failed (a playlist already created stays).
  void saveOrOpen(std::function<void(const std::string& playlistId)> open);

 private:
  void apply(const std::function<void()>& change) {
    if (update_) update_(change);
  }
  bool attached() const { return static_cast<bool>(update_); }
  void findSavedCopy();
  static kit::Task<void> fetch(std::weak_ptr<AlbumLoader> weak, kit::Future<AlbumAnswer> answer,
                               int n);
  static kit::Task<void> matchSaved(std::weak_ptr<AlbumLoader> weak, PageSources* sources,
                                    AlbumInfo album, int n);
  static kit::Task<void> save(std::weak_ptr<AlbumLoader> weak, PageSources* sources,
                              AlbumInfo album,
                              std::function<void(const std::string& playlistId)> open);

  PageSources* sources_;
  Update update_;
  AlbumRequest request_;
  int requests_ = 0;
};

}  // namespace zevo::ui
