/*
 * Reads and changes the SQLite library player.db and reads the session file, both under
 * program_support_dir. Each call opens its own connection and closes it before returning, so no
 * state is held between calls. The two database readers share first_column and differ in what they
 * make of an empty result.
 */
#include "tests/support/program_store.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "tests/support/program_session.h"

namespace zevo::test {

namespace fs = std::filesystem;

namespace {

// The first column of the first row of `sql` with `binding` as ?1 when
// given: "" for no row when `noRow` is "", none when unreadable.
std::optional<std::string> first_column(const fs::path& home, const std::string& sql,
                                        const std::optional<std::string>& binding,
                                        const std::optional<std::string>& noRow) {
  sqlite3* db = nullptr;
  const std::string path = (program_support_dir(home) / "player.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when the open fails, so it is closed here too;
    // closing null does nothing.
    sqlite3_close(db);
    return std::nullopt;
  }
  // Waits up to 2 s for a lock another connection holds instead of failing at once.
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* st = nullptr;
  std::optional<std::string> out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    if (binding) sqlite3_bind_text(st, 1, binding->c_str(), int(binding->size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st, 0);
      // A NULL column comes out as "", so program_query cannot tell it from no row.
      out = text ? reinterpret_cast<const char*>(text) : "";
    } else if (rc == SQLITE_DONE) {
      out = noRow;
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

}  // namespace

std::optional<std::string> program_query(const fs::path& home, const std::string& sql) {
  return first_column(home, sql, std::nullopt, std::string());
}

// With nullopt for noRow a missing key reads as none, while a stored empty value still gives "".
std::optional<std::string> program_setting(const fs::path& home, const std::string& key) {
  return first_column(home, "SELECT value FROM settings WHERE key = ?1", key, std::nullopt);
}

bool program_exec(const fs::path& home, const std::string& sql) {
  sqlite3* db = nullptr;
  const std::string path = (program_support_dir(home) / "player.db").string();
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, 2000);
    ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  sqlite3_close(db);
  return ok;
}

std::string program_session_file(const fs::path& home) {
  std::ifstream in(program_support_dir(home) / "zevo_session_fallback.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zevo::test
