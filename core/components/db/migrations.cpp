/*
 * Brings a database's schema up to date by running a fixed, ordered list of steps, each recorded
 * by its id in the _migrations table. run_migrations looks up every id in turn, skips the recorded
 * ones, and applies and records each of the others in one transaction. Most steps are plain SQL
 * passed to batch; two are functions that add and remove a row. Later steps build on tables and
 * columns made by earlier ones, so the list order is part of the schema.
 */
#include "core/components/db/migrations.h"

#include <array>

#include "core/components/db/database.h"
#include "core/components/db/stamps.h"

namespace zevo::core::db {
namespace {

// tracks_fts is an external-content index: it stores search terms, while the column texts are read
// from tracks by rowid. Nothing but the three triggers keeps the two in step. The 'delete' command
// must receive the old values exactly as they were indexed, or stale terms stay behind; that is
// why an update deletes with old.* first and then inserts new.*. A column added to the index has
// to be added to every trigger as well.
constexpr const char* kInit = R"sql(
CREATE TABLE tracks (
  id TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  artist TEXT NOT NULL,
  album TEXT,
  year INTEGER,
  track_no INTEGER,
  duration_sec REAL NOT NULL,
  file_path TEXT,
  file_hash TEXT,
  codec TEXT,
  bitrate_kbps INTEGER,
  cover_path TEXT,
  added_at TEXT NOT NULL,
  provider_id TEXT,
  external_id TEXT,
  source_url TEXT
);
CREATE TABLE tags (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  color TEXT,
  pinned INTEGER NOT NULL DEFAULT 0,
  is_auto INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE track_tags (
  track_id TEXT NOT NULL REFERENCES tracks(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  is_auto INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (track_id, tag_id)
);
CREATE TABLE playlists (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  is_favorites INTEGER NOT NULL DEFAULT 0,
  is_smart INTEGER NOT NULL DEFAULT 0,
  smart_query TEXT,
  created_at TEXT NOT NULL
);
CREATE TABLE playlist_tracks (
  playlist_id TEXT NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
  track_id TEXT NOT NULL REFERENCES tracks(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (playlist_id, track_id)
);
CREATE TABLE play_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  type TEXT NOT NULL,
  track_id TEXT NOT NULL REFERENCES tracks(id) ON DELETE CASCADE,
  position_sec REAL,
  at_iso TEXT NOT NULL,
  session_id TEXT NOT NULL,
  device_id TEXT NOT NULL
);
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE VIRTUAL TABLE tracks_fts USING fts5(title, artist, album, content='tracks', content_rowid='rowid');
CREATE TRIGGER tracks_ai AFTER INSERT ON tracks BEGIN
  INSERT INTO tracks_fts(rowid, title, artist, album) VALUES (new.rowid, new.title, new.artist, new.album);
END;
CREATE TRIGGER tracks_ad AFTER DELETE ON tracks BEGIN
  INSERT INTO tracks_fts(tracks_fts, rowid, title, artist, album)
    VALUES ('delete', old.rowid, old.title, old.artist, old.album);
END;
CREATE TRIGGER tracks_au AFTER UPDATE ON tracks BEGIN
  INSERT INTO tracks_fts(tracks_fts, rowid, title, artist, album)
    VALUES ('delete', old.rowid, old.title, old.artist, old.album);
  INSERT INTO tracks_fts(rowid, title, artist, album) VALUES (new.rowid, new.title, new.artist, new.album);
END;
)sql";

// SQLite treats NULLs as distinct in a unique index, so any number of tracks may have no
// file_path, while two rows with the same path are refused.
constexpr const char* kFilePathUnique = "CREATE UNIQUE INDEX tracks_file_path_unique ON tracks(file_path);";

// The UNIQUE pair is the conflict target that kFavoriteInsert names, and its index serves the
// lookups by provider and external id.
constexpr const char* kFavorites = R"sql(
CREATE TABLE favorites (
  id TEXT PRIMARY KEY,
  provider_id TEXT NOT NULL,
  external_id TEXT NOT NULL,
  title TEXT NOT NULL,
  artist TEXT,
  duration_sec REAL,
  added_at TEXT NOT NULL,
  UNIQUE (provider_id, external_id)
);
)sql";

// The favourites are listed newest first: read in this index's order, no
// sort holds every row (some 2 MB with 20,000, in a core thread's malloc
// arena, which keeps it resident after).
constexpr const char* kFavoritesAddedAt = "CREATE INDEX favorites_added_at ON favorites(added_at);";

// Rows that already exist read NULL in an added column. ADD COLUMN fails if the column is there
// already, so these two steps rely on being recorded to run only once.
constexpr const char* kTrackGain = "ALTER TABLE tracks ADD COLUMN gain_db REAL;";
constexpr const char* kFavoritesThumbnail = "ALTER TABLE favorites ADD COLUMN thumbnail_url TEXT;";

// The built-in favourite that migration 6 adds and migration 7 removes again.
constexpr const char* kDefaultFavoriteId = "default-fav-4f1d2c7e-0b9a-4c1e-9d3a-2e6b8f0a1c55";

SqlResult<void> batch(Connection& c, const char* sql) { return c.exec(sql); }

// Shares kFavoriteInsert with the live code, so it needs the thumbnail_url column from step 005.
// On a new library it runs before any step placed after it: a column added to that statement by a
// later migration would make this one fail. If the track is already a favourite, the insert does
// nothing and the existing row keeps its own id.
SqlResult<void> default_favorite(Connection& c) {
  auto st = c.prepare(kFavoriteInsert);
  if (!st) return std::unexpected(st.error());
  const std::string_view values[] = {kDefaultFavoriteId,
                                     "youtube",
                                     "dQw4w9WgXcQ",
                                     "Never Gonna Give You Up",
                                     "Rick Astley"};
  // SQLite numbers parameters from 1: i = 0 binds the id as ?1 and i = 4 the artist as ?5.
  for (int i = 0; i < 5; ++i)
    if (auto b = st->bind(i + 1, values[i]); !b) return b;
  if (auto b = st->bind(6, 132.0); !b) return b;
  if (auto b = st->bind(7, std::string_view("2026-01-01T00:00:00Z")); !b) return b;
  if (auto b = st->bind(8, std::string_view("https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg")); !b) return b;
  return st->run();
}

// Deletes by id, not by track, so a favourite the user added for the same track survives. The
// literal must stay equal to kDefaultFavoriteId. When no such row exists, the statement still
// succeeds.
SqlResult<void> drop_default_favorite(Connection& c) {
  return c.exec("DELETE FROM favorites WHERE id = 'default-fav-4f1d2c7e-0b9a-4c1e-9d3a-2e6b8f0a1c55'");
}

// New steps go at the end. The id string is what marks a step as done, so a released id must not
// change: a renamed 001_init would run again on an existing library and fail at CREATE TABLE
// tracks.
const std::array<Migration, 8> kMigrations = {{
    {"001_init", [](Connection& c) { return batch(c, kInit); }},
    {"002_tracks_file_path_unique", [](Connection& c) { return batch(c, kFilePathUnique); }},
    {"003_favorites", [](Connection& c) { return batch(c, kFavorites); }},
    {"004_track_gain", [](Connection& c) { return batch(c, kTrackGain); }},
    {"005_favorites_thumbnail", [](Connection& c) { return batch(c, kFavoritesThumbnail); }},
    {"006_default_favorite", default_favorite},
    {"007_drop_default_favorite", drop_default_favorite},
    {"008_favorites_added_at", [](Connection& c) { return batch(c, kFavoritesAddedAt); }},
}};

// EXISTS yields exactly one row holding 0 or 1, so the answer is in the column's value and not in
// whether a row came back.
SqlResult<bool> recorded(Connection& c, std::string_view id) {
  auto st = c.prepare("SELECT EXISTS(SELECT 1 FROM _migrations WHERE id = ?1)");
  if (!st) return std::unexpected(st.error());
  if (auto b = st->bind(1, id); !b) return std::unexpected(b.error());
  auto row = st->step();
  if (!row) return std::unexpected(row.error());
  return *row && st->column_int(0) != 0;
}

SqlResult<void> record(Connection& c, std::string_view id) {
  auto st = c.prepare("INSERT INTO _migrations (id, applied_at) VALUES (?1, ?2)");
  if (!st) return std::unexpected(st.error());
  if (auto b = st->bind(1, id); !b) return b;
  if (auto b = st->bind(2, std::string_view(timestamp_now())); !b) return b;
  return st->run();
}

}  // namespace

std::span<const Migration> migrations() { return kMigrations; }

// Stops at the first failure. Earlier steps stay committed: if 004 fails, 001 to 003 remain
// recorded and the next run resumes at 004. The connection must not be inside a transaction,
// because SQLite does not nest BEGIN; for the same reason a step must not begin or commit one
// itself.
SqlResult<void> run_migrations(Connection& c, std::span<const Migration> list) {
  if (auto r = c.exec("CREATE TABLE IF NOT EXISTS _migrations (id TEXT PRIMARY KEY, applied_at TEXT NOT NULL)"); !r)
    return r;
  for (const Migration& m : list) {
    auto done = recorded(c, m.id);
    if (!done) return std::unexpected(done.error());
    if (*done) continue;
    if (auto r = c.exec("BEGIN"); !r) return r;
    auto step = m.apply(c);
    // SQLite's schema changes are transactional, so the step and its record take effect together;
    // a crash between them leaves neither, and the step runs afresh next time.
    if (step) step = record(c, m.id);
    if (!step) {
      // When the rollback fails too, its error is the one returned, in place of the step's.
      if (auto rb = c.exec("ROLLBACK"); !rb) return rb;
      return step;
    }
    if (auto r = c.exec("COMMIT"); !r) return r;
  }
  return {};
}

}  // namespace zevo::core::db
