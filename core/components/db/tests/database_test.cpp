/*
 * Exercises the database layer on real files in temporary folders, from schema migrations through
 * row operations to start-up state and survival of a killed writer. Tests commonly open a
 * Database, act through its methods or raw SQL on its connection, and then read the tables back
 * with the two query helpers. Where a file must be prepared or inspected without the full
 * migration run, a bare Connection is used instead.
 */
#include "core/components/db/database.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/components/db/core_state.h"
#include "core/components/db/migrations.h"
#include "core/components/db/stamps.h"
#include "tests/support/temp_dir.h"

namespace zevo::core::db {
namespace {

using zevo::test::TempDir;

// Gives the first column of the rows as text, in result order. A failed prepare marks the test
// failed and yields an empty list.
std::vector<std::string> column_texts(Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.has_value()) << (st ? "" : st.error().message);
  std::vector<std::string> out;
  while (st && *st->step()) out.push_back(st->column_text(0));
  return out;
}

// Reads one integer from the first row; -1 stands for a failed prepare or no row, a value COUNT(*)
// cannot give, so comparisons with a real count fail.
int64_t count(Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.has_value()) << (st ? "" : st.error().message);
  if (!st || !*st->step()) return -1;
  return st->column_int(0);
}

// The ids in applied order. Tests compare the whole list, so a migration added to the schema needs
// its id here too.
const std::vector<std::string> kAllIds = {"001_init",
                                          "002_tracks_file_path_unique",
                                          "003_favorites",
                                          "004_track_gain",
                                          "005_favorites_thumbnail",
                                          "006_default_favorite",
                                          "007_drop_default_favorite",
                                          "008_favorites_added_at"};

TEST(Migrations, NewFileGetsEveryOneAndNoBuiltInFavourite) {
  TempDir dir;
  auto db = Database::open((dir / "player.db").string());
  ASSERT_TRUE(db.has_value()) << db.error().message;
  auto& c = db->connection();
  // Ordering by rowid gives the order of insertion, so this checks the sequence as well as the
  // set.
  EXPECT_EQ(column_texts(c, "SELECT id FROM _migrations ORDER BY rowid"), kAllIds);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM favorites"), 0);
  // Columns added later stand last in their tables.
  EXPECT_EQ(column_texts(c, "SELECT name FROM pragma_table_info('tracks') ORDER BY cid DESC LIMIT 1"),
            std::vector<std::string>{"gain_db"});
  EXPECT_EQ(column_texts(c, "SELECT name FROM pragma_table_info('favorites') ORDER BY cid DESC LIMIT 1"),
            std::vector<std::string>{"thumbnail_url"});
  EXPECT_EQ(column_texts(c, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // foreign_keys belongs to a connection, not to the file, so this must be asked on the connection
  // that Database itself opened.
  EXPECT_EQ(count(c, "PRAGMA foreign_keys"), 1);
}

TEST(Migrations, ReopenRunsNothing) {
  TempDir dir;
  const auto path = (dir / "player.db").string();
  std::vector<std::string> first;
  {
    auto db = Database::open(path);
    ASSERT_TRUE(db);
    // applied_at is part of the compared text, so a migration run and recorded a second time would
    // show even with the same ids.
    first = column_texts(db->connection(), "SELECT id || ' ' || applied_at FROM _migrations ORDER BY rowid");
  }
  auto db = Database::open(path);
  ASSERT_TRUE(db);
  EXPECT_EQ(column_texts(db->connection(), "SELECT id || ' ' || applied_at FROM _migrations ORDER BY rowid"), first);
}

// Starts from a file with five recorded migrations and expects the remaining three of kAllIds to
// be added, with the user's favourite untouched.
TEST(Migrations, DatabaseAtFiveIsBroughtToSevenAndKeepsTheUsersRow) {
  TempDir dir;
  const auto path = (dir / "player.db").string();
  {
    auto c = Connection::open(path);
    ASSERT_TRUE(c);
    // Records 001 to 005 only, so Database::open below has 006, 007 and 008 left to apply.
    ASSERT_TRUE(run_migrations(*c, migrations().first(5)));
    // The user already liked the same video the built-in row names.
    ASSERT_TRUE(c->exec("INSERT INTO favorites (id, provider_id, external_id, title, added_at) VALUES "
                        "('mine', 'youtube', 'dQw4w9WgXcQ', 'My title', '2025-05-05T00:00:00+00:00')"));
    EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM _migrations"), 5);
  }
  auto db = Database::open(path);
  ASSERT_TRUE(db) << db.error().message;
  auto& c = db->connection();
  EXPECT_EQ(column_texts(c, "SELECT id FROM _migrations ORDER BY rowid"), kAllIds);
  EXPECT_EQ(column_texts(c, "SELECT id || '|' || title FROM favorites"), std::vector<std::string>{"mine|My title"});
  // The row with id 'mine' is the only favourite left: the migrations neither replaced it nor left
  // a built-in one beside it.
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM favorites WHERE id LIKE 'default-fav-%'"), 0);
}

TEST(Migrations, FailingMigrationLeavesNoTrace) {
  TempDir dir;
  const auto path = (dir / "player.db").string();
  {
    // A stray table makes the first migration fail after it created tracks.
    auto c = Connection::open(path);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->exec("CREATE TABLE tags (x INTEGER)"));
  }
  auto db = Database::open(path);
  ASSERT_FALSE(db.has_value());
  // The message must name the table in the way, which shows that the failure came from the planted
  // conflict.
  EXPECT_NE(db.error().message.find("tags"), std::string::npos) << db.error().message;

  // A bare Connection runs no migrations, so the file is seen just as the failed open left it.
  auto c = Connection::open(path);
  ASSERT_TRUE(c);
  // Zero rather than -1: the bookkeeping table exists, since it is created before the first
  // migration's transaction, but holds no row.
  EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM _migrations"), 0);
  EXPECT_EQ(count(*c, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tracks'"), 0);
}

TEST(Migrations, LaterFailureKeepsEarlierMigrations) {
  TempDir dir;
  const auto path = (dir / "player.db").string();
  {
    auto c = Connection::open(path);
    ASSERT_TRUE(c);
    ASSERT_TRUE(run_migrations(*c, migrations().first(2)));
    // Occupies the name that 003 needs, so the next open fails there, after 001 and 002 were
    // committed in their own transactions.
    ASSERT_TRUE(c->exec("CREATE TABLE favorites (x INTEGER)"));
  }
  EXPECT_FALSE(Database::open(path).has_value());
  auto c = Connection::open(path);
  ASSERT_TRUE(c);
  EXPECT_EQ(column_texts(*c, "SELECT id FROM _migrations ORDER BY rowid"),
            (std::vector<std::string>{"001_init", "002_tracks_file_path_unique"}));
}

TEST(Migrations, NotADatabase) {
  TempDir dir;
  const auto path = dir / "player.db";
  // A full page of 'x' has no SQLite header, so the file is refused on its content, not for being
  // empty. The expected text is the library's own wording followed by SQLite's in brackets.
  zevo::test::write_file(path, std::string(4096, 'x'));
  auto db = Database::open(path.string());
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().message, std::string(kLibraryDamaged) + " (file is not a database)");
}

TEST(Schema, ForeignKeysRejectEventForUnknownTrackAndNullPathsAreNotUnique) {
  TempDir dir;
  auto db = Database::open((dir / "player.db").string());
  ASSERT_TRUE(db);
  auto r = db->record_play_event({"s", "d"}, PlayEventType::Like, "nope", std::nullopt);
  ASSERT_FALSE(r);
  // The extended code separates a missing track from other constraint failures, which share the
  // plain SQLITE_CONSTRAINT.
  EXPECT_EQ(r.error().code, SQLITE_CONSTRAINT_FOREIGNKEY);
  auto& c = db->connection();
  // Both rows leave file_path NULL, and a unique index treats NULLs as distinct, so they are
  // accepted together.
  ASSERT_TRUE(c.exec("INSERT INTO tracks (id, title, artist, duration_sec, added_at) VALUES "
                     "('a','t','x',1,'2020'), ('b','t','x',1,'2020')"));
  // Two equal non-null paths clash. The failed INSERT is undone as a whole, so 'c' does not stay
  // either and the index count below is still 2.
  EXPECT_FALSE(c.exec("INSERT INTO tracks (id, title, artist, duration_sec, added_at, file_path) VALUES "
                      "('c','t','x',1,'2020','/f'), ('d','t','x',1,'2020','/f')"));
  // The full-text index follows the table through its triggers.
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM tracks_fts WHERE tracks_fts MATCH 't'"), 2);
  ASSERT_TRUE(c.exec("DELETE FROM tracks WHERE id = 'a'"));
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM tracks_fts WHERE tracks_fts MATCH 't'"), 1);
}

// One case for each fraction width: none, 3, 6 and 9 digits. 120500us needs six because its last
// three digits are not all zero in milliseconds.
TEST(Stamps, FractionDigits) {
  using namespace std::chrono;
  const sys_days day = 2026y / 1 / 2;
  const auto base = time_point_cast<nanoseconds>(day) + 3h + 4min + 5s;
  struct Case {
    nanoseconds sub;
    const char* text;
  } cases[] = {
      {0ns, "2026-01-02T03:04:05+00:00"},
      {120ms, "2026-01-02T03:04:05.120+00:00"},
      {120500us, "2026-01-02T03:04:05.120500+00:00"},
      {nanoseconds(120500100), "2026-01-02T03:04:05.120500100+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_timestamp(base + c.sub), c.text);
}

TEST(Stamps, UuidForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string u = new_uuid_v4();
    ASSERT_EQ(u.size(), 36u);
    EXPECT_EQ(u[8], '-');
    // With groups of 8-4-4-4-12, index 14 opens the third group and holds the version digit; index
    // 19 opens the fourth and holds the variant, one of 8, 9, a or b.
    EXPECT_EQ(u[14], '4');
    EXPECT_NE(std::string("89ab").find(u[19]), std::string::npos);
    for (char ch : u) EXPECT_TRUE(ch == '-' || (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'));
    seen.insert(u);
  }
  // A repeated value would leave the set smaller than 100.
  EXPECT_EQ(seen.size(), 100u);
}

// Gives a test a freshly migrated database. db_ is declared after dir_ and so is destroyed first,
// closing the file before its folder object goes. It is optional because the database is opened in
// SetUp, where a failed ASSERT also keeps the test body from running.
class Rows : public ::testing::Test {
 protected:
  void SetUp() override {
    auto d = Database::open((dir_ / "player.db").string());
    ASSERT_TRUE(d);
    db_.emplace(std::move(*d));
  }
  TempDir dir_;
  std::optional<Database> db_;
};

TEST_F(Rows, SettingsAbsentEmptyAndReplaced) {
  EXPECT_EQ(*db_->get_setting("k"), std::nullopt);
  ASSERT_TRUE(db_->set_setting("k", ""));
  // A stored empty string must stay distinct from an absent key, which reads as nullopt.
  EXPECT_EQ(*db_->get_setting("k"), std::optional<std::string>(""));
  ASSERT_TRUE(db_->set_setting("k", "two"));
  EXPECT_EQ(*db_->get_setting("k"), std::optional<std::string>("two"));
  // Keys are case-sensitive: 'K' does not find 'k'.
  EXPECT_EQ(*db_->get_setting("K"), std::nullopt);
  EXPECT_EQ(count(db_->connection(), "SELECT COUNT(*) FROM settings"), 1);
}

TEST_F(Rows, ExecuteNeedsExactlyTwoParameters) {
  // The statement has one parameter but two values are given, so it is refused. The upsert takes
  // both and answers the number of changed rows, 1.
  EXPECT_FALSE(db_->execute("DELETE FROM settings WHERE key = ?1", "a", "b"));
  auto n = db_->execute(kSettingsUpsert, "a", "b");
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 1);
}

TEST_F(Rows, FavouriteInsertKeepsExistingRowAndListsNewestFirst) {
  ASSERT_TRUE(db_->insert_favorite({"youtube", "a", "First", "Art", 200.0, std::nullopt}));
  // The same provider and external id again: the call succeeds but changes nothing, so the list
  // below still shows "First" with its artist and duration.
  ASSERT_TRUE(db_->insert_favorite({"youtube", "a", "Changed", std::nullopt, std::nullopt, std::nullopt}));
  ASSERT_TRUE(db_->insert_favorite({"soundcloud", "b", "Second", std::nullopt, std::nullopt, "https://x"}));
  auto rows = db_->list_favorites();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0], (FavoriteRow{"soundcloud", "b", "Second", std::nullopt, std::nullopt, "https://x"}));
  EXPECT_EQ((*rows)[1], (FavoriteRow{"youtube", "a", "First", "Art", 200.0, std::nullopt}));
  // An integer duration lists as the equal real number.
  ASSERT_TRUE(db_->connection().exec("UPDATE favorites SET duration_sec = 200 WHERE external_id = 'a'"));
  EXPECT_EQ((*db_->list_favorites())[1].duration_sec, std::optional<double>(200.0));
  ASSERT_TRUE(db_->remove_favorite("youtube", "a"));
  EXPECT_EQ(db_->list_favorites()->size(), 1u);
}

TEST_F(Rows, FavouriteOfWrongTypeFailsTheList) {
  // X'0102' is a blob, which SQLite stores unconverted even in a text column. The list must then
  // fail as a whole instead of skipping the row or returning odd text.
  ASSERT_TRUE(db_->connection().exec("INSERT INTO favorites (id, provider_id, external_id, title, added_at) "
                                     "VALUES ('x', 'youtube', 'a', X'0102', '2020')"));
  EXPECT_FALSE(db_->list_favorites());
}

TEST_F(Rows, LikeEventsFollowTheTracksTable) {
  // Distinct values, so the final query would show the two marks swapped or missing.
  const EventMarks marks{"session", "device"};
  // A local favourite's event is refused by the foreign key; the favourite stays.
  ASSERT_TRUE(db_->add_favorite(marks, {"local", "/music/a.mp3", "A", std::nullopt, std::nullopt, std::nullopt}));
  // A remote favourite with no tracks row writes no event.
  ASSERT_TRUE(db_->add_favorite(marks, {"youtube", "v1", "B", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(db_->list_favorites()->size(), 2u);
  EXPECT_EQ(count(db_->connection(), "SELECT COUNT(*) FROM play_events"), 0);
  // With a tracks row that names it, the event is written with that row's id.
  ASSERT_TRUE(db_->connection().exec(
      "INSERT INTO tracks (id, title, artist, duration_sec, added_at, provider_id, external_id) VALUES "
      "('row1', 't', 'a', 1, '2020', 'youtube', 'v2')"));
  ASSERT_TRUE(db_->add_favorite(marks, {"youtube", "v2", "C", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(column_texts(db_->connection(), "SELECT type || ' ' || track_id || ' ' || session_id || ' ' || device_id "
                                            "FROM play_events"),
            std::vector<std::string>{"like row1 session device"});
}

TEST(CoreStateBuild, DeviceIdIsKeptAndSessionIsNew) {
  TempDir dir;
  // Neither folder exists yet, so the build has to create the whole path as well as the library
  // folder.
  const std::string data = (dir / "data" / "nested").string();
  auto a = build_core_state(data, library_dir_for(data));
  ASSERT_TRUE(a) << a.error().display();
  EXPECT_TRUE(std::filesystem::is_directory(data + "/library"));
  EXPECT_TRUE(std::filesystem::exists(data + "/player.db"));
  EXPECT_EQ((*a)->device_id.size(), 36u);
  EXPECT_EQ(*(*a)->db.get_setting("device_id_v1"), std::optional<std::string>((*a)->device_id));
  // Copied out because the reset below destroys the state that holds them.
  const std::string device = (*a)->device_id, session = (*a)->session_id;
  // Lets go of the first state before the second is built on the same folder, as a restart would.
  a->reset();
  auto b = build_core_state(data, library_dir_for(data));
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)->device_id, device);
  EXPECT_NE((*b)->session_id, session);
}

// An empty folder name gives a relative path, and a trailing slash is not doubled.
TEST(CoreStateBuild, LibraryDirJoin) {
  EXPECT_EQ(library_dir_for(""), "library");
  EXPECT_EQ(library_dir_for("/d/"), "/d/library");
  EXPECT_EQ(library_dir_for("/d"), "/d/library");
}

TEST(CoreStateBuild, FolderThatCannotBeCreatedIsAnIoError) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, so creating "sub" under it fails at the
  // system call, even for root.
  zevo::test::write_file(dir / "file", "x");
  const std::string data = (dir / "file" / "sub").string();
  auto r = build_core_state(data, library_dir_for(data));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().display().find("os error"), std::string::npos) << r.error().display();
}

// A writer killed by SIGKILL in the middle of its writes leaves a database
// that opens and holds every write it had committed.
TEST(Durability, KilledWriterKeepsCommittedSettings) {
  TempDir dir;
  const std::string path = (dir / "player.db").string();
  { ASSERT_TRUE(Database::open(path)); }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The parent holds no open database here, as the one created above is already closed: a SQLite
  // connection must not be carried across fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto db = Database::open(path);
    // _exit leaves without running the test framework's exit work in the child. Codes 2, 3 and 4
    // mark the failing step, and any of them fails the WIFSIGNALED check below.
    if (!db) _exit(2);
    for (int i = 0; i < 1000; ++i) {
      if (!db->set_setting("k" + std::to_string(i), "v" + std::to_string(i))) _exit(3);
      // Report each committed write; the parent kills us part way.
      const int32_t n = i;
      // Sent only after set_setting succeeded, so a number that reaches the parent stands for a
      // finished write. Four bytes go into a pipe in one piece, so the parent does not read half a
      // number.
      if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
    }
    // Keeps a child that finishes all 1000 writes alive, so that it still ends by the signal.
    for (;;) pause();
  }
  // The parent's copy of the write end must go, or the reads below would wait forever instead of
  // seeing end of file once the child is dead.
  close(fds[1]);
  int32_t last = -1, n = 0;
  while (read(fds[0], &n, sizeof n) == sizeof n) {
    last = n;
    // Stops after k0 to k400, while the child is normally still writing.
    if (n == 400) break;
  }
  kill(child, SIGKILL);
  // Drain what the child reported before it died.
  while (read(fds[0], &n, sizeof n) == sizeof n) last = n;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Shows that the signal ended the child, not one of its own error exits.
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(last, 400);

  auto db = Database::open(path);
  ASSERT_TRUE(db) << db.error().message;
  // Checks up to the last reported number only: the child may have committed one more write and
  // died before reporting it.
  for (int i = 0; i <= last; ++i)
    ASSERT_EQ(*db->get_setting("k" + std::to_string(i)), std::optional<std::string>("v" + std::to_string(i))) << i;
  // integrity_check answers the single row "ok" when it finds no damage, and otherwise rows
  // describing the problems.
  auto check = column_texts(db->connection(), "PRAGMA integrity_check");
  EXPECT_EQ(check, std::vector<std::string>{"ok"});
}

}  // namespace
}  // namespace zevo::core::db
