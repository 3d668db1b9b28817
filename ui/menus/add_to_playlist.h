#pragma once
// Adding tracks to a local playlist: the desktop dialog (a searchable list
// of playlists that turns into a short creation form) and the bottom-sheet
// picker used where no desktop shell is shown. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/downloads/action_scope.h"

namespace zevo::ui {

// The playlists a query lists (trimmed, lower-cased, contained in the
// lower-cased name), in their order.
std::vector<core::Playlist> playlistsMatching(const std::vector<core::Playlist>& playlists,
                                              const std::string& query);
// The address a playlist row shows: its custom cover, else its first
// track's artwork; none when neither is set.
std::optional<std::string> playlistRowCover(const core::Playlist& p,
                                            const std::optional<std::string>& customCover);

// The two steps of the dialog that change data; a step ignores a press
// while another runs (a double tap adds once).
class AddToPlaylistSteps {
 public:
  AddToPlaylistSteps(std::vector<core::Track> tracks, ActionScope scope,
                     std::function<void(bool)> close)
      : tracks_(std::move(tracks)), scope_(std::move(scope)), close_(std::move(close)) {}
  bool busy() const { return busy_; }
  const std::vector<core::Track>& tracks() const { return tracks_; }
  kit::Task<void> addTo(core::Playlist playlist);
  kit::Task<void> createAndAdd(std::string name);
  // Closes the dialog with `added`.
  void closeWith(bool added);
  // Runs when busy changes (the dialog redraws).
  std::function<void()> onChanged;

 private:
  std::vector<core::Track> tracks_;
  ActionScope scope_;
  std::function<void(bool)> close_;
  bool busy_ = false;
};

// The dialog over the scope's navigator; true when tracks were added.
kit::Task<bool> showAddToPlaylistDialog(ActionScope scope, std::vector<core::Track> tracks);
// The picker sheet; true when tracks were added.
kit::Task<bool> showPlaylistPickerSheet(ActionScope scope, std::vector<core::Track> tracks);

// The dialog's content for its playlists and tracks (exposed for goldens).
kit::ViewPtr addToPlaylistSheet(std::vector<core::Playlist> playlists,
                                std::shared_ptr<AddToPlaylistSteps> steps, bool creating = false);
kit::ViewPtr playlistPickerSheet(std::vector<core::Playlist> playlists,
                                 std::function<void(core::Playlist)> pick,
                                 std::function<void()> create);

}  // namespace zevo::ui
