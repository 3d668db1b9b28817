#pragma once
// Move-only RAII wrappers over the SQLite C API. A failure becomes a
// SqliteError carrying SQLite's own message and its extended result code.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/components/shared/error.h"

namespace zevo::core::db {

struct SqliteError {
  int code = SQLITE_ERROR;  // extended result code
  std::string message;      // sqlite3_errmsg text, or our own for misuse
  // "kind: sqlite, code N (name): message" for diagnostics on stderr.
  std::string diagnostic() const;
};

template <class T>
using SqlResult = std::expected<T, SqliteError>;

// Turns a database failure into the core's error value (kind Sqlite).
BoxedError to_boxed(const SqliteError& e);

class Statement;

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(Connection&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
  Connection& operator=(Connection&& o) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens (creating when missing) read-write, URI names accepted, without
  // SQLite's per-connection mutex (callers serialise all use), extended
  // result codes on, busy timeout 5000 ms.
  static SqlResult<Connection> open(const std::string& path);

  // Runs a batch of statements without parameters.
  SqlResult<void> exec(const char* sql);
  SqlResult<Statement> prepare(std::string_view sql);
  // For a statement kept and run many times (SQLite plans its memory so).
  SqlResult<Statement> prepare_kept(std::string_view sql);
  int64_t changes() const;
  SqliteError last_error() const;

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// One prepared statement; finalised by its destructor on every path,
// including a failed bind.
class Statement {
 public:
  Statement() = default;
  ~Statement();
  Statement(Statement&& o) noexcept : db_(o.db_), stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int parameter_count() const;
  // Parameters are numbered from 1.
  SqlResult<void> bind(int i, std::string_view text);
  SqlResult<void> bind(int i, double v);
  SqlResult<void> bind_null(int i);
  SqlResult<void> bind(int i, const std::optional<std::string>& v);
  SqlResult<void> bind(int i, const std::optional<double>& v);

  // Advances: true when a row is ready, false when done.
  SqlResult<bool> step();
  // Runs to completion, ignoring rows.
  SqlResult<void> run();
  // Back to before the first step, with no values bound: a kept statement
  // is reset after each use, so no read stays open on the connection.
  void reset() noexcept;

  int column_type(int i) const;  // SQLITE_TEXT, SQLITE_NULL, ...
  std::string column_text(int i) const;
  // The text of column i, valid until the next step or reset.
  std::string_view column_view(int i) const;
  double column_double(int i) const;
  int64_t column_int(int i) const;

  // Column i read with one call into SQLite (each column_* call above makes
  // its own), for scans of many rows; valid until the next step or reset.
  struct Cell {
    int type;  // SQLITE_TEXT, SQLITE_NULL, ...
    sqlite3_value* value;
    std::string_view text() const {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
      return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(value)))
               : std::string_view();
    }
    double real() const { return sqlite3_value_double(value); }
    int64_t integer() const { return sqlite3_value_int64(value); }
  };
  Cell cell(int i) const {
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    return {sqlite3_value_type(v), v};
  }

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* s) : db_(db), stmt_(s) {}
  SqlResult<void> check_bind(int rc);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace zevo::core::db
