#pragma once
// The one connection to player.db and the operations on its rows. A Database
// has no lock of its own: every caller holds the open library's lock (see
// library.h) for the duration of its work.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/components/db/sqlite.h"
#include "core/components/db/wal_sync.h"

namespace zevo::core::db {

// A liked track as stored; the fields fill the favourites columns in order.
struct FavoriteRow {
  std::string provider_id;
  std::string external_id;
  std::string title;
  std::optional<std::string> artist;
  std::optional<double> duration_sec;
  std::optional<std::string> thumbnail_url;
  bool operator==(const FavoriteRow&) const = default;
};

// A favourite as a scan reads it, its texts in SQLite's memory.
struct FavoriteView {
  std::string_view provider_id;
  std::string_view external_id;
  std::string_view title;
  std::optional<std::string_view> artist;
  std::optional<double> duration_sec;
  std::optional<std::string_view> thumbnail_url;
};

enum class PlayEventType { Play, Skip, Repeat, Like, Download, Seek };
std::string_view play_event_text(PlayEventType t);

// The answer of open for a file SQLite finds damaged or not a database at all;
// SQLite's own finding follows in brackets.
inline constexpr const char* kLibraryDamaged =
    "база данных библиотеки повреждена, открыть её нельзя";
// Start-up's answers for a library file this user may not read and write,
// and for a folder it may not write to (SQLite keeps its journal beside the
// file); the system's reason follows in brackets.
inline constexpr const char* kLibraryNoAccess =
    "нет доступа к файлу библиотеки: его нельзя прочитать или изменить";
inline constexpr const char* kLibraryFolderReadOnly =
    "в папку библиотеки нельзя записывать: база и её журнал не могут быть созданы";
// The answer of open for a library file of no bytes at all: whatever it held
// is gone (a new library is never left empty), and opening it as a new one
// would hide that.
inline constexpr const char* kLibraryEmpty =
    "файл библиотеки пуст (0 байт): записи библиотеки из него пропали";

class Database;

// The identity that marks play events (session and device ids).
struct EventMarks {
  std::string session_id;
  std::string device_id;
};

class Database {
 public:
  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;

  // Opens or creates the file, checks it (a damaged file answers
  // kLibraryDamaged, an empty one kLibraryEmpty, and neither is written to),
  // switches to WAL, turns foreign keys on and runs the migrations; on
  // failure the connection is closed. Then commits go to the WAL's group
  // commit (wal_sync.h); where the WAL cannot be opened for it, every commit
  // syncs the WAL itself as before.
  static SqlResult<Database> open(const std::string& path, WalSync::SyncFn sync = nullptr);
  // Makes a new library at `path`, which must not exist: it is built whole
  // under a scratch name (0600) and linked into place, so no crash leaves an
  // empty or half-made file under `path`. A file that took the name
  // meanwhile is left as it is.
  static SqlResult<void> create(const std::string& path);
  static SqlResult<void> migrate(Connection& c);

  SqlResult<std::optional<std::string>> get_setting(std::string_view key);
  // get_setting's answer handed to `fn` as SQLite holds it, without a copy
  // (a long playlist's value runs to megabytes): valid only while `fn`
  // runs, which must not use this connection.
  SqlResult<void> read_setting(std::string_view key,
                               const std::function<void(std::optional<std::string_view>)>& fn);
  // get_setting's answer, from memory after the first read of the key. Every
  // setting is written through set_setting on this one connection, which
  // keeps the copy current (inside a transaction, from its commit on).
  // Values over kMaxCachedSetting bytes are read from the file each time.
  SqlResult<std::optional<std::string>> get_setting_cached(std::string_view key);
  // Prepares `sql`, which must have exactly two parameters, binds a and b as
  // ?1 and ?2, runs it and answers the number of changed rows.
  SqlResult<int64_t> execute(std::string_view sql, std::string_view a, std::string_view b);
  SqlResult<void> set_setting(std::string_view key, std::string_view value);

  SqlResult<void> insert_favorite(const FavoriteRow& row);
  SqlResult<std::vector<FavoriteRow>> list_favorites();
  // Calls row_fn with each favourite, newest first, as list_favorites reads
  // them (a value of the wrong type ends the scan with its error); the
  // texts live until row_fn returns.
  SqlResult<void> scan_favorites(const std::function<void(const FavoriteView&)>& row_fn);
  SqlResult<void> remove_favorite(std::string_view provider_id, std::string_view external_id);
  // Whether a favourite names the track: one lookup in the favourites'
  // unique key, whatever their number.
  SqlResult<bool> has_favorite(std::string_view provider_id, std::string_view external_id);
  // The title and artist ("" when none) the favourite naming the track
  // stores, by the same lookup; none when no favourite names it.
  SqlResult<std::optional<std::pair<std::string, std::string>>> favorite_names(
      std::string_view provider_id, std::string_view external_id);
  // Inserts the favourite, then tries to record its "like" event; a failure
  // of the event is dropped.
  SqlResult<void> add_favorite(const EventMarks& marks, const FavoriteRow& row);
  SqlResult<void> record_play_event(const EventMarks& marks, PlayEventType type,
                                    std::string_view track_id, std::optional<double> position_sec);

  // Runs fn inside BEGIN IMMEDIATE ... COMMIT; any failure rolls back.
  template <class Fn>
  auto in_transaction(Fn&& fn) -> decltype(fn());

  Connection& connection() { return conn_; }

  // Group commit: whether anything was committed since the last call (never
  // with no WalSync, as each commit was synced then). The holder of the
  // library joins the WAL's next sync after its last commit and waits for it
  // once it has let go.
  bool take_commits();
  const std::shared_ptr<WalSync>& wal_sync() const { return wal_sync_; }
  // After commits, before their sync: lengthens the WAL where they left it
  // short of room (WalSync::make_room). For the holder of the library.
  void make_wal_room();
  // For the one owner of a connection no lock guards (start-up, tests):
  // returns once what it committed is on disk.
  SqlResult<void> settle();

  // A statement of a hot path, prepared on first use and kept; the caller
  // resets it when done (KeptUse does).
  enum class Kept { settings_read, settings_upsert, favorites_list, favorite_find, favorite_names, count };
  SqlResult<Statement*> kept(Kept which, std::string_view sql);
  struct KeptUse {
    Statement* statement;
    ~KeptUse() { statement->reset(); }
  };

 private:
  explicit Database(Connection c) : conn_(std::move(c)) {}
  SqlResult<void> begin();
  SqlResult<void> commit();
  void rollback();
  void remember_setting(std::string_view key, const std::optional<std::string>& value);

  struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct SettingsCopy {
    std::unordered_map<std::string, std::optional<std::string>, TransparentHash, std::equal_to<>>
        values;
    // Written by the open transaction; they count from its commit.
    std::vector<std::pair<std::string, std::string>> pending;
    bool in_transaction = false;
  };

  // SQLite's WAL layout, and its default checkpoint point.
  static constexpr int64_t kWalHeader = 32, kWalFrameHeader = 24;
  static constexpr int kAutoCheckpointFrames = 1000;
  // Where the last commit's frames end in the WAL (-1: no commit since the
  // last make_wal_room), kept by the WAL hook.
  struct WalRoom {
    int64_t frame_size = 0;
    int64_t frames_end = -1;
  };

  // Before conn_: the commit hook's flag and the WAL hook's room outlive the
  // connection.
  std::unique_ptr<bool> committed_ = std::make_unique<bool>(false);
  std::unique_ptr<WalRoom> wal_room_ = std::make_unique<WalRoom>();
  std::shared_ptr<WalSync> wal_sync_;
  Connection conn_;
  // After conn_: finalised before the connection closes.
  std::array<std::optional<Statement>, static_cast<size_t>(Kept::count)> kept_;
  SettingsCopy settings_;
};

inline constexpr size_t kMaxCachedSetting = 64 * 1024;
inline constexpr size_t kMaxCachedSettingKeys = 4096;

inline constexpr std::string_view kSettingsRead = "SELECT value FROM settings WHERE key = ?1";
inline constexpr std::string_view kSettingsUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
    "excluded.value";
inline constexpr std::string_view kFavoritesList =
    "SELECT provider_id, external_id, title, artist, duration_sec, thumbnail_url FROM favorites "
    "ORDER BY added_at DESC";
inline constexpr std::string_view kFavoriteFind =
    "SELECT 1 FROM favorites WHERE provider_id = ?1 AND external_id = ?2";
inline constexpr std::string_view kFavoriteNames =
    "SELECT title, artist FROM favorites WHERE provider_id = ?1 AND external_id = ?2";
inline constexpr std::string_view kFavoriteDelete =
    "DELETE FROM favorites WHERE provider_id = ?1 AND external_id = ?2";
inline constexpr std::string_view kFavoriteInsert =
    "INSERT INTO favorites (id, provider_id, external_id, title, artist, duration_sec, added_at, "
    "thumbnail_url) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(provider_id, external_id) DO NOTHING";

template <class Fn>
auto Database::in_transaction(Fn&& fn) -> decltype(fn()) {
  if (auto b = begin(); !b) return std::unexpected(to_boxed(b.error()));
  auto r = fn();
  if (!r) {
    rollback();
    return r;
  }
  if (auto c = commit(); !c) {
    rollback();
    return std::unexpected(to_boxed(c.error()));
  }
  return r;
}

}  // namespace zevo::core::db
