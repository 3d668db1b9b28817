// API bodies of the playlist import: preview, transfer start, status, stop,
// and the single-entry match. The transfer itself and its status cell live
// in core/components/import.
#include "core/components/import/import_preview.h"
#include "core/components/import/import_resolution.h"
#include "core/components/import/import_transfer.h"
#include "core/src/api/bodies.h"

namespace zevo::core::api {

namespace I = zevo::core::import;

Result<ImportPreview> import_preview(Text link) { return I::preview_link(link); }

// Blocks this executor thread for the searches; provider failures answer no
// track.
Result<std::optional<Track>> import_resolve_track(Text title, Text artist, double duration_sec) {
  return I::resolve_imported_track(title, artist, duration_sec);
}

Result<void> import_start(ImportPreview preview, Text playlist_name, bool also_to_favorites) {
  return I::start_import(preview, playlist_name, also_to_favorites);
}

Result<std::optional<ImportStatus>> import_status() { return I::current_import_status(); }

Result<void> import_cancel() {
  I::request_import_cancel();
  return {};
}

Result<void> import_clear_status() {
  I::clear_import_status();
  return {};
}

// A fixed empty record; touches no state.
Result<ImportStatus> import_report() { return ImportStatus{}; }

}  // namespace zevo::core::api
