#pragma once
// The numbered schema migrations of player.db and their runner.

#include <span>
#include <string_view>

#include "core/components/db/sqlite.h"

namespace zevo::core::db {

struct Migration {
  std::string_view id;
  // Runs the migration's statements inside the runner's transaction.
  SqlResult<void> (*apply)(Connection&);
};

// All migrations in the order they are applied.
std::span<const Migration> migrations();

// Creates _migrations when missing, then applies every listed migration not
// yet recorded there, each in its own transaction together with its
// bookkeeping row. Stops at the first failure; a failed migration leaves no
// change and no row behind.
SqlResult<void> run_migrations(Connection& c, std::span<const Migration> list);

}  // namespace zevo::core::db
