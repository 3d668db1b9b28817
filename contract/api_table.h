/*
 * Turns one macro list of API rows into compile-time types and checks the list during compilation.
 * A user of the table passes its own macro as X, and each row calls it with the same seven
 * arguments. Here one expansion makes an ApiRow specialization per row, and two more fill the id
 * and mode arrays that the static_asserts read. The table macro stays defined for files that
 * include this header. The rows use unqualified names such as Text and Track, so an expansion that
 * uses those types must stand where the names of zevo::core are visible.
 */
#pragma once
// The native API: 82 numbered functions. This one table generates the core's
// wire functions and body declarations and the UI's binding functions, so the
// two sides cannot drift. Adding, removing or reordering a row changes the API
// contract: change the content hash with it.
//
// Row: X(id, name, camelName, mode, fallible, Result, (parameters in wire order))
//   mode     pool: a job on the bridge thread pool; async: a task on the async
//            executor; sync: served only by core_ffi_dispatch_sync.
//   fallible yes: the body may answer an error (code 1); no: it never does.
//   Result   the value type (void for none); the body returns Result<Result>.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"

namespace zevo::core {

using Text = std::string;
using OptText = std::optional<std::string>;
using TextList = std::vector<std::string>;
using TrackList = std::vector<Track>;
using TrackInputList = std::vector<TrackInput>;

// A plain literal that nothing in this header computes from the rows. The checks at the end cover
// only ids, the row count and the mode totals, so changing a parameter type or the order of
// parameters still compiles with the old value. It has to be changed by hand in the same edit.
inline constexpr int32_t kApiContentHash = -658656941;
// Tied to the table by ids_are_dense. If a row 83 is added and this stays 82, the size comparison
// there is false and the build stops; the totals per mode in the last static_assert must be
// updated as well.
inline constexpr int kApiFunctionCount = 82;

// The enumerator names are the exact words of the table's mode column, because the macros below
// put that word straight after ApiMode::. Renaming one here means renaming it in the rows, and a
// misspelt mode in a row does not compile.
enum class ApiMode { pool, async, sync };

}  // namespace zevo::core

// clang-format off
#define ZEVO_API_TABLE(X) \
  X(1,  add_track_to_playlist, addTrackToPlaylist, pool,  yes, void, (Text playlist_id, TrackInput track)) \
  X(2,  add_tracks_to_playlist, addTracksToPlaylist, pool, yes, void, (Text playlist_id, TrackInputList tracks)) \
  X(3,  apply_apk_patch,       applyApkPatch,       pool,  yes, void, (Text old_path, Text patch_path, Text out_path)) \
  X(4,  artist_info,           artistInfo,          async, yes, ArtistInfo, (Text provider, Text name, OptText artist_id)) \
  X(5,  audio_cache_stats,     audioCacheStats,     pool,  no,  FileTotals, ()) \
  X(6,  cached_wave_tracks,    cachedWaveTracks,    pool,  no,  TrackList, ()) \
  X(7,  clear_audio_cache,     clearAudioCache,     pool,  no,  void, ()) \
  X(8,  clear_downloads,       clearDownloads,      pool,  no,  void, ()) \
  X(9,  create_playlist,       createPlaylist,      pool,  yes, Playlist, (Text name)) \
  X(10, delete_imported_track, deleteImportedTrack, pool,  yes, void, (Text id)) \
  X(11, delete_playlist,       deletePlaylist,      pool,  yes, void, (Text id)) \
  X(12, download_track,        downloadTrack,       async, yes, void, (Text source, Text id)) \
  X(13, downloads_index,       downloadsIndex,      pool,  no,  Text, ()) \
  X(14, downloads_stats,       downloadsStats,      pool,  no,  FileTotals, ()) \
  X(15, favorite_tracks,       favoriteTracks,      pool,  yes, TrackList, ()) \
  X(16, favorites_order,       favoritesOrder,      pool,  yes, TextList, ()) \
  X(17, follow_artist,         followArtist,        pool,  yes, bool, (Text source, Text name, OptText avatar)) \
  X(18, followed_artists,      followedArtists,     pool,  yes, std::vector<FollowedArtist>, ()) \
  X(19, forget_download,       forgetDownload,      pool,  yes, void, (Text source, Text id)) \
  X(20, forget_search_query,   forgetSearchQuery,   pool,  yes, void, (Text query)) \
  X(21, get_setting,           getSetting,          pool,  no,  OptText, (Text key)) \
  X(22, greet,                 greet,               sync,  no,  Text, (Text name)) \
  X(23, import_cancel,         importCancel,        pool,  no,  void, ()) \
  X(24, import_clear_status,   importClearStatus,   pool,  no,  void, ()) \
  X(25, import_preview,        importPreview,       async, yes, ImportPreview, (Text link)) \
  X(26, import_register_file,  importRegisterFile,  pool,  yes, Track, (Text path, Text name)) \
  X(27, import_report,         importReport,        pool,  no,  ImportStatus, ()) \
  X(28, import_resolve_track,  importResolveTrack,  async, no,  std::optional<Track>, (Text title, Text artist, double duration_sec)) \
  X(29, import_start,          importStart,         pool,  yes, void, (ImportPreview preview, Text playlist_name, bool also_to_favorites)) \
  X(30, import_status,         importStatus,        pool,  no,  std::optional<ImportStatus>, ()) \
  X(31, imported_tracks,       importedTracks,      pool,  no,  TrackList, ()) \
  X(32, init_app,              initApp,             pool,  no,  void, ()) \
  X(33, init_library,          initLibrary,         pool,  yes, void, (Text data_dir)) \
  X(34, is_downloaded,         isDownloaded,        pool,  no,  bool, (Text source, Text id)) \
  X(35, is_favorite,           isFavorite,          pool,  yes, bool, (Text provider, Text id)) \
  X(36, like_tracks,           likeTracks,          pool,  yes, void, (TrackInputList tracks)) \
  X(37, lyrics_lookup,         lyricsLookup,        async, yes, std::optional<Lyrics>, (Text title, Text artist, double duration_sec)) \
  X(38, make_wave,             makeWave,            async, yes, TrackList, ()) \
  X(39, mark_not_interested,   markNotInterested,   pool,  yes, void, (Text source, Text id)) \
  X(40, my_playlists,          myPlaylists,         pool,  yes, std::vector<Playlist>, ()) \
  X(41, record_listen,         recordListen,        pool,  yes, void, (Text artist, double seconds)) \
  X(42, related_tracks,        relatedTracks,       async, yes, TrackList, (Text source, Text id)) \
  X(43, remember_download,     rememberDownload,    pool,  yes, void, (TrackInput track)) \
  X(44, remember_search_query, rememberSearchQuery, pool,  yes, void, (Text query)) \
  X(45, remove_download_file,  removeDownloadFile,  pool,  no,  void, (Text source, Text id)) \
  X(46, remove_from_playlist,  removeFromPlaylist,  pool,  yes, void, (Text playlist_id, Text source, Text id)) \
  X(47, save_favorites_order,  saveFavoritesOrder,  pool,  yes, void, (TrackInputList tracks)) \
  X(48, save_playlist_tracks,  savePlaylistTracks,  pool,  yes, void, (Text playlist_id, TrackInputList tracks)) \
  X(49, search_all,            searchAll,           async, yes, TrackList, (Text query)) \
  X(50, search_history,        searchHistory,       pool,  no,  TextList, ()) \
  X(51, search_provider,       searchProvider,      async, yes, TrackList, (Text provider, Text query)) \
  X(52, set_cache_enabled,     setCacheEnabled,     pool,  no,  void, (bool enabled)) \
  X(53, set_cache_limit_mb,    setCacheLimitMb,     pool,  no,  void, (uint64_t limit_mb)) \
  X(54, set_favorites_order,   setFavoritesOrder,   pool,  yes, void, (TextList order)) \
  X(55, set_offline_dir,       setOfflineDir,       pool,  yes, void, (Text dir)) \
  X(56, set_setting,           setSetting,          pool,  yes, void, (Text key, Text value)) \
  X(57, set_stream_kbps,       setStreamKbps,       pool,  no,  void, (uint32_t kbps)) \
  X(58, song_heatmap,          songHeatmap,         async, no,  std::optional<TrackHeatmap>, (Text source, Text id, double duration_sec)) \
  X(59, start_engine,          startEngine,         pool,  yes, uint16_t, ()) \
  X(60, stats_summary,         statsSummary,        pool,  yes, ListenTotals, ()) \
  X(61, suggestions,           suggestions,         async, yes, TextList, (Text query)) \
  X(62, sync_export,           syncExport,          pool,  yes, Text, (Text kind)) \
  X(63, sync_import,           syncImport,          pool,  yes, void, (Text kind, Text document)) \
  X(64, sync_merge,            syncMerge,           pool,  no,  Text, (Text kind, Text local, Text remote)) \
  X(65, toggle_favorite,       toggleFavorite,      pool,  yes, bool, (TrackInput track)) \
  X(66, top_artists,           topArtists,          pool,  no,  std::vector<ArtistCount>, (uint32_t limit)) \
  X(67, track_from_link,       trackFromLink,       pool,  yes, Track, (Text source, Text id, Text title, Text artist, OptText artwork)) \
  X(68, trending_tracks,       trendingTracks,      async, yes, TrackList, ()) \
  X(69, unfollow_artist,       unfollowArtist,      pool,  yes, bool, (Text source, Text name)) \
  X(70, unlike_tracks,         unlikeTracks,        pool,  yes, void, (TrackInputList tracks)) \
  X(71, win_audio_devices,     winAudioDevices,     pool,  no,  TextList, ()) \
  X(72, win_audio_load,        winAudioLoad,        pool,  yes, double, (int32_t handle, Text url, double start_sec)) \
  X(73, win_audio_pause,       winAudioPause,       pool,  yes, void, (int32_t handle)) \
  X(74, win_audio_play,        winAudioPlay,        pool,  yes, void, (int32_t handle)) \
  X(75, win_audio_poll,        winAudioPoll,        pool,  no,  PlayerStatus, (int32_t handle)) \
  X(76, win_audio_seek,        winAudioSeek,        pool,  yes, void, (int32_t handle, double position_sec)) \
  X(77, win_audio_set_device,  winAudioSetDevice,   pool,  yes, void, (OptText device)) \
  X(78, win_audio_set_eq,      winAudioSetEq,       pool,  yes, void, (int32_t handle, double low_db, double mid_db, double high_db)) \
  X(79, win_audio_set_speed,   winAudioSetSpeed,    pool,  yes, void, (int32_t handle, double speed)) \
  X(80, win_audio_set_volume,  winAudioSetVolume,   pool,  yes, void, (int32_t handle, double volume)) \
  X(81, win_audio_stop,        winAudioStop,        pool,  yes, void, (int32_t handle)) \
  X(82, win_audio_stub_status, winAudioStubStatus,  pool,  no,  PlayerStatus, ())
// clang-format on

namespace zevo::core {

// Compile-time facts of one row: ApiRow<id>::Fn is the function type
// Result(parameters...), with the parameter names of the table.
template <int Id>
struct ApiRow;

// The parameters arrive in their own parentheses, so their commas do not split the macro arguments
// and R params reads as a function type: row 9 gives Playlist (Text name). A result type with a
// comma outside parentheses, such as a two-argument template, would be split, so it needs an alias
// first. The underscores in name_, mode_ and fallible_ keep the preprocessor from replacing the
// members name, mode and fallible. The primary template has no definition, so an id without a row
// is an incomplete type.
#define ZEVO_API_ROW(id, name_, camel, mode_, fallible_, R, params) \
  template <>                                                        \
  struct ApiRow<id> {                                                \
    using Fn = R params;                                             \
    using Value = R;                                                 \
    static constexpr std::string_view name = #name_;                 \
    static constexpr std::string_view camel_name = #camel;           \
    static constexpr ApiMode mode = ApiMode::mode_;                  \
    static constexpr bool fallible = ZEVO_API_FALLIBLE_##fallible_;  \
  };
// The yes or no of a row is pasted onto this prefix, which turns the table's word into a bool
// constant. Other words leave an undeclared name and fail to compile. Defining these after
// ZEVO_API_ROW works because macros are expanded only where the table is used, on the line below.
#define ZEVO_API_FALLIBLE_yes true
#define ZEVO_API_FALLIBLE_no false
// Makes the specializations, which must stand in a namespace that encloses ApiRow. Two rows with
// the same id would define the same specialization twice, which is a compile error. Row 22, for
// example, gives mode sync, fallible false and camel_name "greet".
ZEVO_API_TABLE(ZEVO_API_ROW)
#undef ZEVO_API_ROW

namespace api_table_checks {
// Keeps the id and drops the other six arguments. The comma after the last id is allowed in a
// braced initializer.
#define ZEVO_API_ROW_ID(id, ...) id,
#define ZEVO_API_ROW_MODE(id, name, camel, mode, ...) ApiMode::mode,
// The array length comes from the rows themselves and not from kApiFunctionCount, which is what
// lets ids_are_dense compare the two.
inline constexpr int kIds[] = {ZEVO_API_TABLE(ZEVO_API_ROW_ID)};
// Filled in the same row order as kIds, so with dense ids kModes[i] belongs to row i + 1.
inline constexpr ApiMode kModes[] = {ZEVO_API_TABLE(ZEVO_API_ROW_MODE)};
#undef ZEVO_API_ROW_ID
#undef ZEVO_API_ROW_MODE
// Being consteval, it runs only in the compiler and leaves no code in the program. It proves two
// things: the ids follow the row order, and the number of rows equals kApiFunctionCount.
consteval bool ids_are_dense() {
  // With fewer rows than the constant, the loop would index past kIds. That is not allowed in a
  // constant expression, so the build stops there too: with 81 rows, i = 81 has no element.
  for (int i = 0; i < kApiFunctionCount; ++i)
    if (kIds[i] != i + 1) return false;
  // Catches surplus rows, which the loop never reaches.
  return sizeof(kIds) / sizeof(kIds[0]) == kApiFunctionCount;
}
// Walks the whole kModes array, so its result follows the real number of rows even when
// kApiFunctionCount differs.
consteval int count(ApiMode m) {
  int n = 0;
  // The comparison is evaluated first and its bool adds 1 or 0.
  for (ApiMode x : kModes) n += x == m;
  return n;
}
// Swapping rows 4 and 5 without renumbering fails here: at i = 3 the array holds 5 where 4 is
// expected.
static_assert(ids_are_dense(), "rows are numbered 1..82 in order");
// The totals add up to the table, 69 + 12 + 1 = 82. Moving one row from pool to async needs 68 and
// 13 here, so a change of mode has to be made in two places.
static_assert(count(ApiMode::pool) == 69 && count(ApiMode::async) == 12 && count(ApiMode::sync) == 1);
}  // namespace api_table_checks

}  // namespace zevo::core
