/*
 * Keeps settings, favorites and play events in one SQLite file. Opening refuses an empty or
 * damaged file, then switches to WAL and runs the migrations. When a WalSync is available, commits
 * stop syncing for themselves: a commit hook raises a flag, and settle() lowers it and waits for
 * the sync. Frequent queries run on statements kept in slots and borrowed through KeptUse, while
 * others are prepared for each call. The settings cache takes over a transaction's writes only
 * after its commit.
 */
#include "core/components/db/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/components/db/migrations.h"
#include "core/components/db/stamps.h"

namespace zevo::core::db {

namespace {
// Moves the error out of r so that a function with another result type can return it. r must hold
// an error and is spent afterwards.
template <class T>
std::unexpected<SqliteError> err(SqlResult<T>& r) {
  return std::unexpected(std::move(r.error()));
}
SqliteError type_error(const char* column) {
  return {SQLITE_MISMATCH, std::string("unexpected value type in column ") + column};
}
}  // namespace

// These words are stored in play_events.type, so changing one splits new rows from those already
// written.
std::string_view play_event_text(PlayEventType t) {
  switch (t) {
    case PlayEventType::Play: return "play";
    case PlayEventType::Skip: return "skip";
    case PlayEventType::Repeat: return "repeat";
    case PlayEventType::Like: return "like";
    case PlayEventType::Download: return "download";
    case PlayEventType::Seek: return "seek";
  }
  return "play";
}

namespace {
bool damaged_code(int code) {
  // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
  // 267 & 0xFF is 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqliteError damaged(std::string_view detail) {
  return {SQLITE_CORRUPT, std::string(kLibraryDamaged) + " (" + std::string(detail) + ")"};
}

// SQLite's quick check of every page before anything writes to the file: a
// damaged library is refused whole, left as it was, instead of opening and
// taking writes on top of what is broken.
SqlResult<void> check_integrity(Connection& c) {
  // A WAL left beside a damaged file stays out of it when the refused
  // connection closes.
  sqlite3_db_config(c.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The argument 1 ends the check at the first problem, since one is enough to refuse the file.
  auto st = c.prepare("PRAGMA quick_check(1)");
  if (!st)
    return std::unexpected(damaged_code(st.error().code) ? damaged(st.error().message)
                                                         : st.error());
  auto row = st->step();
  if (!row)
    return std::unexpected(damaged_code(row.error().code) ? damaged(row.error().message)
                                                          : row.error());
  // A check that returns no row counts as damage too, because the text is then not "ok".
  std::string verdict = *row ? st->column_text(0) : std::string("no answer");
  std::replace(verdict.begin(), verdict.end(), '\n', ' ');
  if (verdict != "ok") return std::unexpected(damaged(verdict));
  // Reached only with a good verdict, so a refused connection closes with the checkpoint still
  // switched off.
  sqlite3_db_config(c.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

SqliteError cannot_create(const std::string& path, int error) {
  return {SQLITE_CANTOPEN, path + ": " + std::strerror(error)};
}
}  // namespace

SqlResult<Database> Database::open(const std::string& path, WalSync::SyncFn sync) {
  // SQLite takes a file of no bytes for a new database; an existing library
  // that lost its content must say so instead of opening empty. (A WAL with
  // pages beside it still holds the library: SQLite reads it.)
  struct stat st {
  }, wal{};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
      !(::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0))
    return std::unexpected(SqliteError{SQLITE_CORRUPT, kLibraryEmpty});
  auto c = Connection::open(path);
  if (!c) return err(c);
  if (auto r = check_integrity(*c); !r) return err(r);
  if (auto r = c->exec("PRAGMA journal_mode = WAL"); !r) return err(r);
  if (auto r = c->exec("PRAGMA foreign_keys = ON"); !r) return err(r);
  if (auto r = migrate(*c); !r) return err(r);
  // sqlite3_filename_wal accepts only a name that came from SQLite itself, hence the detour
  // through sqlite3_db_filename instead of path.
  auto wal_sync = WalSync::open(sqlite3_filename_wal(sqlite3_db_filename(c->get(), "main")), sync);
  // Without its own hold on the WAL, each commit keeps syncing for itself.
  if (wal_sync)
    if (auto r = c->exec("PRAGMA synchronous = NORMAL"); !r) return err(r);
  Database db(std::move(*c));
  if (wal_sync) {
    db.wal_sync_ = std::move(wal_sync);
    // The hooks get pointers to what committed_ and wal_room_ point to, not to db, so they stay
    // valid when db is moved out to the caller.
    sqlite3_commit_hook(
        db.conn_.get(),
        [](void* flag) {
          *static_cast<bool*>(flag) = true;
          // Zero lets the commit go on. Any other value would turn it into a rollback.
          return 0;
        },
        db.committed_.get());
    auto page = db.conn_.prepare("PRAGMA page_size");
    // If the page size cannot be read, the hook below is not installed and SQLite's own automatic
    // checkpoint stays in force.
    auto row = page ? page->step() : SqlResult<bool>(false);
    if (row && *row) {
      db.wal_room_->frame_size = page->column_int(0) + kWalFrameHeader;
      // Takes the place of SQLite's own hook (sqlite3_wal_autocheckpoint),
      // and checkpoints as it does.
      sqlite3_wal_hook(
          db.conn_.get(),
          [](void* room, sqlite3* c, const char* name, int frames) {
            // The commit has already happened when this hook runs. The checkpoint's result is
            // dropped because returning it would make the committed statement look failed. This
            // path leaves frames_end as it was.
            if (frames >= kAutoCheckpointFrames) {
              (void)sqlite3_wal_checkpoint(c, name);
              return SQLITE_OK;
            }
            auto* r = static_cast<WalRoom*>(room);
            // The byte offset just past the last frame. With 4096-byte pages a frame takes 4120
            // bytes, so ten frames end at 32 + 41200 = 41232.
            r->frames_end = kWalHeader + int64_t{frames} * r->frame_size;
            return SQLITE_OK;
          },
          db.wal_room_.get());
    }
  }
  return db;
}

// Reads and lowers the flag in one step, so a second call gives false until another commit raises
// it.
bool Database::take_commits() { return std::exchange(*committed_, false); }

void Database::make_wal_room() {
  // Takes the offset and leaves -1, so the same commit is not handled twice. The hook that sets it
  // is installed only together with wal_sync_, so the test for a negative end must come before
  // wal_sync_ is used.
  const int64_t end = std::exchange(wal_room_->frames_end, -1);
  if (end < 0 || !wal_sync_->needs_room(end)) return;
  // BEGIN IMMEDIATE holds SQLite's write lock: no other connection, here or
  // in another process, writes a frame while the file is lengthened.
  if (!conn_.exec("BEGIN IMMEDIATE")) return;
  // The transaction around this writes nothing. Ending it with ROLLBACK frees the lock without
  // running the commit hook, so settle() has nothing extra to wait for.
  wal_sync_->make_room();
  (void)conn_.exec("ROLLBACK");
}

SqlResult<void> Database::settle() {
  // Without a WalSync no commit hook raises the flag, so this returns before wal_sync_ is touched.
  // The flag is down before the wait: a sync error goes to this caller, and a further call with no
  // new commit returns success.
  if (!take_commits()) return {};
  WalSync::Waiter w;
  wal_sync_->join(w);
  return wal_sync_->wait(w);
}

SqlResult<void> Database::create(const std::string& path) {
  // Beside the final path and so in the same file system, which link() needs.
  const std::string scratch = path + ".new";
  // A scratch file left by a creation that never finished held nothing yet.
  ::unlink(scratch.c_str());
  ::unlink((scratch + "-journal").c_str());
  // O_EXCL refuses a name that has come back since the unlink, and mode 0600 makes the file
  // private from the start. SQLite then takes the empty file for a new database.
  const int fd =
      ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(cannot_create(scratch, errno));
  ::close(fd);
  // Removes the scratch name on every way out from here. After a successful link the content lives
  // on under path, because both names belong to the same file.
  struct Cleanup {
    const std::string& file;
    ~Cleanup() { ::unlink(file.c_str()); }
  } cleanup{scratch};
  {
    // The rollback journal, not WAL, while it is built: nothing is left
    // beside the scratch file once the connection closes.
    auto c = Connection::open(scratch);
    if (!c) return err(c);
    if (auto r = c->exec("PRAGMA foreign_keys = ON"); !r) return err(r);
    if (auto r = migrate(*c); !r) return err(r);
  }
  // link(2) never replaces: a library that appeared meanwhile stays, and
  // is what the caller opens.
  if (::link(scratch.c_str(), path.c_str()) != 0 && errno != EEXIST)
    return std::unexpected(cannot_create(path, errno));
  return {};
}

SqlResult<void> Database::migrate(Connection& c) { return run_migrations(c, migrations()); }

// Prepares the statement on the first request and returns the same one afterwards. sql is ignored
// once the slot is filled, so a slot must always be asked for with the same text. The pointer
// leads into kept_.
SqlResult<Statement*> Database::kept(Kept which, std::string_view sql) {
  auto& slot = kept_[static_cast<size_t>(which)];
  if (!slot) {
    auto st = conn_.prepare_kept(sql);
    if (!st) return err(st);
    slot = std::move(*st);
  }
  return &*slot;
}

SqlResult<std::optional<std::string>> Database::get_setting(std::string_view key) {
  std::optional<std::string> value;
  // Copied inside the callback, since the view is only good while the statement stands on its row.
  auto copy = [&value](std::optional<std::string_view> text) {
    if (text) value.emplace(*text);
  };
  if (auto r = read_setting(key, copy); !r) return std::unexpected(std::move(r.error()));
  return value;
}

SqlResult<void> Database::read_setting(
    std::string_view key, const std::function<void(std::optional<std::string_view>)>& fn) {
  auto st = kept(Kept::settings_read, kSettingsRead);
  if (!st) return err(st);
  KeptUse use{*st};
  if (auto b = use.statement->bind(1, key); !b) return err(b);
  auto row = use.statement->step();
  if (!row) return err(row);
  // A missing key is not an error: fn gets nullopt. When the read fails, fn is not called at all.
  if (!*row) {
    fn(std::nullopt);
    return {};
  }
  if (use.statement->column_type(0) != SQLITE_TEXT) return std::unexpected(type_error("value"));
  fn(use.statement->column_view(0));
  return {};
}

SqlResult<std::optional<std::string>> Database::get_setting_cached(std::string_view key) {
  // Inside a transaction the cache is passed over in both directions: it lacks the values still
  // pending, and a value read now may yet be rolled back. A key found missing is remembered as
  // well, as nullopt.
  if (!settings_.in_transaction)
    if (auto it = settings_.values.find(key); it != settings_.values.end()) return it->second;
  auto r = get_setting(key);
  if (r && !settings_.in_transaction) remember_setting(key, *r);
  return r;
}

void Database::remember_setting(std::string_view key, const std::optional<std::string>& value) {
  auto it = settings_.values.find(key);
  // A value too long to keep must also push out the older copy, or later cached reads would return
  // the outdated text.
  if (value && value->size() > kMaxCachedSetting) {
    if (it != settings_.values.end()) settings_.values.erase(it);
    return;
  }
  if (it != settings_.values.end()) {
    it->second = value;
    return;
  }
  // A full cache is emptied whole before a new key goes in. Updates of keys already held return
  // above and do not trigger this.
  if (settings_.values.size() >= kMaxCachedSettingKeys) settings_.values.clear();
  settings_.values.emplace(std::string(key), value);
}

SqlResult<int64_t> Database::execute(std::string_view sql, std::string_view a, std::string_view b) {
  auto st = conn_.prepare(sql);
  if (!st) return err(st);
  if (st->parameter_count() != 2)
    return std::unexpected(SqliteError{SQLITE_RANGE, "statement must take exactly two parameters"});
  if (auto r = st->bind(1, a); !r) return err(r);
  if (auto r = st->bind(2, b); !r) return err(r);
  if (auto r = st->run(); !r) return err(r);
  // The number of rows the statement changed: 0 when a delete matched nothing.
  return conn_.changes();
}

SqlResult<void> Database::set_setting(std::string_view key, std::string_view value) {
  auto st = kept(Kept::settings_upsert, kSettingsUpsert);
  if (!st) return err(st);
  {
    KeptUse use{*st};
    if (auto r = use.statement->bind(1, key); !r) return err(r);
    if (auto r = use.statement->bind(2, value); !r) return err(r);
    if (auto r = use.statement->run(); !r) return err(r);
  }
  // Runs only after the write succeeded. Within a transaction the value waits in pending, so that
  // a rollback leaves the cache as it was.
  if (settings_.in_transaction)
    settings_.pending.emplace_back(key, value);
  else
    remember_setting(key, std::string(value));
  return {};
}

SqlResult<void> Database::insert_favorite(const FavoriteRow& row) {
  auto st = conn_.prepare(kFavoriteInsert);
  if (!st) return err(st);
  const std::string id = new_uuid_v4();
  const std::string added = timestamp_now();
  // Each bind runs only if the ones before it succeeded, so b ends up holding the first error.
  SqlResult<void> b = st->bind(1, std::string_view(id));
  if (b) b = st->bind(2, std::string_view(row.provider_id));
  if (b) b = st->bind(3, std::string_view(row.external_id));
  if (b) b = st->bind(4, std::string_view(row.title));
  if (b) b = st->bind(5, row.artist);
  if (b) b = st->bind(6, row.duration_sec);
  if (b) b = st->bind(7, std::string_view(added));
  if (b) b = st->bind(8, row.thumbnail_url);
  if (!b) return b;
  return st->run();
}

// The views passed to row_fn point into the current row, so it must copy what it keeps. It must
// not start another scan either, which would step the same kept statement. An error partway comes
// after earlier rows have already been handed out.
SqlResult<void> Database::scan_favorites(const std::function<void(const FavoriteView&)>& row_fn) {
  auto st = kept(Kept::favorites_list, kFavoritesList);
  if (!st) return err(st);
  KeptUse use{*st};
  Statement& q = *use.statement;
  for (;;) {
    auto row = q.step();
    if (!row) return err(row);
    if (!*row) return {};
    // One read of each column: the scan reads thousands of rows.
    const Statement::Cell cells[] = {q.cell(0), q.cell(1), q.cell(2),
                                     q.cell(3), q.cell(4), q.cell(5)};
    const char* names[] = {"provider_id", "external_id", "title"};
    for (int i = 0; i < 3; ++i)
      if (cells[i].type != SQLITE_TEXT) return std::unexpected(type_error(names[i]));
    FavoriteView f{cells[0].text(), cells[1].text(), cells[2].text(), {}, {}, {}};
    switch (cells[3].type) {
      case SQLITE_NULL: break;
      case SQLITE_TEXT:
        f.artist = cells[3].text();
        break;
      default: return std::unexpected(type_error("artist"));
    }
    switch (cells[4].type) {
      case SQLITE_NULL: break;
      case SQLITE_INTEGER:
        // SQLite stores the type per value, so a duration may come back as an integer: 180 becomes
        // 180.0.
        f.duration_sec = static_cast<double>(cells[4].integer());
        break;
      case SQLITE_FLOAT:
        f.duration_sec = cells[4].real();
        break;
      default: return std::unexpected(type_error("duration_sec"));
    }
    switch (cells[5].type) {
      case SQLITE_NULL: break;
      case SQLITE_TEXT:
        f.thumbnail_url = cells[5].text();
        break;
      default: return std::unexpected(type_error("thumbnail_url"));
    }
    row_fn(f);
  }
}

SqlResult<std::vector<FavoriteRow>> Database::list_favorites() {
  std::vector<FavoriteRow> out;
  auto r = scan_favorites([&](const FavoriteView& f) {
    auto text = [](std::optional<std::string_view> v) {
      return v ? std::optional<std::string>(*v) : std::nullopt;
    };
    out.push_back({std::string(f.provider_id), std::string(f.external_id), std::string(f.title),
                   text(f.artist), f.duration_sec, text(f.thumbnail_url)});
  });
  // Rows gathered before an error are dropped, so a caller gets the full list or none.
  if (!r) return err(r);
  return out;
}

SqlResult<bool> Database::has_favorite(std::string_view provider_id,
                                       std::string_view external_id) {
  auto st = kept(Kept::favorite_find, kFavoriteFind);
  if (!st) return err(st);
  KeptUse use{*st};
  if (auto b = use.statement->bind(1, provider_id); !b) return err(b);
  if (auto b = use.statement->bind(2, external_id); !b) return err(b);
  auto row = use.statement->step();
  if (!row) return err(row);
  return *row;
}

// An empty optional means no such favorite. A favorite without an artist gives an empty string as
// the second name.
SqlResult<std::optional<std::pair<std::string, std::string>>> Database::favorite_names(
    std::string_view provider_id, std::string_view external_id) {
  auto st = kept(Kept::favorite_names, kFavoriteNames);
  if (!st) return err(st);
  KeptUse use{*st};
  Statement& q = *use.statement;
  if (auto b = q.bind(1, provider_id); !b) return err(b);
  if (auto b = q.bind(2, external_id); !b) return err(b);
  auto row = q.step();
  if (!row) return err(row);
  if (!*row) return std::optional<std::pair<std::string, std::string>>();
  if (q.column_type(0) != SQLITE_TEXT) return std::unexpected(type_error("title"));
  const int artist = q.column_type(1);
  if (artist != SQLITE_TEXT && artist != SQLITE_NULL) return std::unexpected(type_error("artist"));
  return std::pair(q.column_text(0), artist == SQLITE_TEXT ? q.column_text(1) : std::string());
}

SqlResult<void> Database::remove_favorite(std::string_view provider_id, std::string_view external_id) {
  // The count is dropped, so removing a favorite that is not there succeeds.
  auto r = execute(kFavoriteDelete, provider_id, external_id);
  if (!r) return err(r);
  return {};
}

namespace {
// The newest tracks row naming this provider and external id, if the scan
// reads cleanly to that row.
std::optional<std::string> local_track_for(Connection& c, const FavoriteRow& row) {
  // The order makes the first match the newest. SELECT * ties the numbers below to the table's
  // column order, so a migration that moves columns must change them too.
  auto st = c.prepare("SELECT * FROM tracks ORDER BY added_at DESC");
  if (!st) return std::nullopt;
  for (;;) {
    auto r = st->step();
    if (!r || !*r) return std::nullopt;
    // Columns in table order: id 0, title 1, artist 2, ..., added_at 12,
    // provider_id 13, external_id 14.
    const int not_null[] = {0, 1, 2, 6, 12};
    for (int i : not_null)
      if (st->column_type(i) == SQLITE_NULL) return std::nullopt;
    if (st->column_type(0) != SQLITE_TEXT) return std::nullopt;
    // A track with no provider or external id is passed over, whereas a NULL in a required column
    // above ends the whole search.
    if (st->column_type(13) != SQLITE_TEXT || st->column_type(14) != SQLITE_TEXT) continue;
    if (st->column_text(13) == row.provider_id && st->column_text(14) == row.external_id) return st->column_text(0);
  }
}
}  // namespace

SqlResult<void> Database::add_favorite(const EventMarks& marks, const FavoriteRow& row) {
  if (auto r = insert_favorite(row); !r) return r;
  std::optional<std::string> track_id;
  // For the "local" provider the external id is the track id itself, so no search is needed.
  if (row.provider_id == "local")
    track_id = row.external_id;
  else
    track_id = local_track_for(conn_, row);
  // The favorite is already stored, so a failed event does not fail the call. Without a matching
  // track no like is recorded.
  if (track_id) (void)record_play_event(marks, PlayEventType::Like, *track_id, std::nullopt);
  return {};
}

SqlResult<void> Database::record_play_event(const EventMarks& marks, PlayEventType type, std::string_view track_id,
                                            std::optional<double> position_sec) {
  auto st = conn_.prepare(
      "INSERT INTO play_events (type, track_id, position_sec, at_iso, session_id, device_id) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  if (!st) return err(st);
  const std::string at = timestamp_now();
  SqlResult<void> b = st->bind(1, play_event_text(type));
  if (b) b = st->bind(2, track_id);
  if (b) b = st->bind(3, position_sec);
  if (b) b = st->bind(4, std::string_view(at));
  if (b) b = st->bind(5, std::string_view(marks.session_id));
  if (b) b = st->bind(6, std::string_view(marks.device_id));
  if (!b) return b;
  return st->run();
}

SqlResult<void> Database::begin() {
  // IMMEDIATE takes the write lock now, so a busy database shows here and not at the first write.
  // If it fails, as it does inside an open transaction, pending and the flag stay untouched.
  auto r = conn_.exec("BEGIN IMMEDIATE");
  if (r) {
    settings_.pending.clear();
    settings_.in_transaction = true;
  }
  return r;
}

SqlResult<void> Database::commit() {
  auto r = conn_.exec("COMMIT");
  // A failed COMMIT keeps the flag and the pending values, so the caller must retry or call
  // rollback().
  if (r) {
    settings_.in_transaction = false;
    // Applied in the order written, so the last value set for a key wins.
    for (auto& [key, value] : settings_.pending) remember_setting(key, std::move(value));
    settings_.pending.clear();
  }
  return r;
}

void Database::rollback() {
  // What the transaction wrote is gone from the file: the copy forgets it too.
  settings_.in_transaction = false;
  settings_.pending.clear();
  // SQLite ends a transaction by itself on some errors, such as a full disk. Autocommit is then
  // back on, and a ROLLBACK would only fail.
  if (!sqlite3_get_autocommit(conn_.get())) (void)conn_.exec("ROLLBACK");
}

}  // namespace zevo::core::db
