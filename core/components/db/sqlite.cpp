/*
 * Turns SQLite result codes into expected values: on failure a wrapper reads code and message from
 * the connection handle at once, before a later call replaces them. A Connection owns its handle
 * and produces Statements, which own their compiled statement but only borrow the connection
 * handle for error reports. A caller goes from open to prepare, bind, step and the column reads,
 * with reset before a statement is used again.
 */
#include "core/components/db/sqlite.h"

#include <fmt/format.h>

namespace zevo::core::db {

std::string SqliteError::diagnostic() const {
  return fmt::format("kind: sqlite, code {} ({}): {}", code, sqlite3_errstr(code), message);
}

// Only the message crosses over; a caller that needs the numeric code must read it from the
// SqliteError first.
BoxedError to_boxed(const SqliteError& e) {
  return error_from_db(CoreError::sqlite(WrappedFailure{e.message, {}}));
}

namespace {
// Without a handle there is no connection state to ask, so the text comes from rc alone. With one,
// rc is ignored in favour of the handle's latest error.
SqliteError error_of(sqlite3* db, int rc) {
  if (db == nullptr) return {rc, sqlite3_errstr(rc)};
  return {sqlite3_extended_errcode(db), sqlite3_errmsg(db)};
}
}  // namespace

Connection::~Connection() {
  // The v2 close waits for unfinalised statements, so a Statement destroyed after its Connection
  // still finalises a valid handle.
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

Connection& Connection::operator=(Connection&& o) noexcept {
  // On self-assignment the code below would close the handle and then store it again.
  if (this != &o) {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = std::exchange(o.db_, nullptr);
  }
  return *this;
}

SqlResult<Connection> Connection::open(const std::string& path) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection c(raw);  // closes the handle on every failure below
  if (rc != SQLITE_OK) return std::unexpected(error_of(raw, rc));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, 5000);
  return c;
}

SqlResult<void> Connection::exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  return {};
}

SqlResult<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  // The length is passed because a view need not end in a zero byte. With no tail pointer
  // requested, SQL after the first statement is ignored.
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s, nullptr);
  Statement st(db_, s);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  // Empty or comment-only SQL compiles with SQLITE_OK and no statement; refusing it means a
  // returned Statement holds a real one.
  if (s == nullptr) return std::unexpected(SqliteError{SQLITE_MISUSE, "empty statement"});
  return st;
}

SqlResult<Statement> Connection::prepare_kept(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  Statement st(db_, s);
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  if (s == nullptr) return std::unexpected(SqliteError{SQLITE_MISUSE, "empty statement"});
  return st;
}

int64_t Connection::changes() const { return sqlite3_changes64(db_); }

SqliteError Connection::last_error() const { return error_of(db_, sqlite3_errcode(db_)); }

Statement::~Statement() {
  if (stmt_ != nullptr) sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    if (stmt_ != nullptr) sqlite3_finalize(stmt_);
    // Only stmt_ is owned, so the borrowed db_ is copied and o keeps its own.
    db_ = o.db_;
    stmt_ = std::exchange(o.stmt_, nullptr);
  }
  return *this;
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

SqlResult<void> Statement::check_bind(int rc) {
  if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
  return {};
}

SqlResult<void> Statement::bind(int i, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may go
  // away before step.
  return check_bind(sqlite3_bind_text64(stmt_, i, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
SqlResult<void> Statement::bind(int i, double v) { return check_bind(sqlite3_bind_double(stmt_, i, v)); }
SqlResult<void> Statement::bind_null(int i) { return check_bind(sqlite3_bind_null(stmt_, i)); }
SqlResult<void> Statement::bind(int i, const std::optional<std::string>& v) {
  // The explicit view picks the text overload; a plain std::string would convert equally well to
  // the optional one and be ambiguous.
  return v ? bind(i, std::string_view(*v)) : bind_null(i);
}
SqlResult<void> Statement::bind(int i, const std::optional<double>& v) { return v ? bind(i, *v) : bind_null(i); }

SqlResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(error_of(db_, rc));
}

SqlResult<void> Statement::run() {
  for (;;) {
    auto r = step();
    if (!r) return std::unexpected(std::move(r.error()));
    if (!*r) return {};
  }
}

void Statement::reset() noexcept {
  if (stmt_ == nullptr) return;
  // sqlite3_reset repeats the error of the last step, already reported there, so its result is
  // dropped. It keeps bound values, hence the separate clearing.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_type(int i) const { return sqlite3_column_type(stmt_, i); }

std::string Statement::column_text(int i) const {
  return std::string(column_view(i));
}

std::string_view Statement::column_view(int i) const {
  // The text call comes first because it may convert the value, and the byte count must describe
  // the converted form. NULL and '' both give an empty view; column_type tells them apart.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  const int n = sqlite3_column_bytes(stmt_, i);
  return p ? std::string_view(p, static_cast<size_t>(n)) : std::string_view();
}

double Statement::column_double(int i) const { return sqlite3_column_double(stmt_, i); }
int64_t Statement::column_int(int i) const { return sqlite3_column_int64(stmt_, i); }

}  // namespace zevo::core::db
