/*
 * Builds the library state in an order that lets each failure be reported for what it is. The
 * folders are made first and the access rights checked, then player.db is created if it is missing
 * and opened, and only then are the providers made and the device id read or created. Any failed
 * step returns an error and no state. The device id outlives the session in the settings table,
 * while the session id is new on each call.
 */
#include "core/components/db/core_state.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/components/db/stamps.h"
#include "core/components/shared/private_dir.h"

namespace zevo::core::db {

namespace fs = std::filesystem;

std::string library_dir_for(const std::string& data_dir) {
  if (data_dir.empty()) return "library";
  if (data_dir.back() == '/') return data_dir + "library";
  return data_dir + "/library";
}

// Does not look for a stored id: build_core_state calls it only when get_setting found none, and
// any other call would replace the id. If the store fails, the new id still serves this session.
std::string get_or_create_device_id(Database& db) {
  std::string id = new_uuid_v4();
  if (db.set_setting("device_id_v1", id)) (void)db.settle();
  return id;
}

namespace {
Status make_dirs(const std::string& dir) {
  const std::error_code ec = create_private_dirs(fs::path(dir));
  if (ec)
    return std::unexpected(
        error_from_db(CoreError::io(WrappedFailure{error_from_io(ec).display(), {}})));
  return {};
}
// What this user may do with the folder and the file, checked before SQLite
// opens anything: SQLite's own "unable to open database file" says neither
// which nor why.
Status check_access(const std::string& path, int mode, const char* text) {
  // AT_EACCESS asks for the effective user, the one that opening the file is judged by. A missing
  // file passes, since it may be created next.
  if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 || errno == ENOENT) return {};
  // Taken at once, before another call can change errno.
  const std::string why = std::strerror(errno);
  return std::unexpected(
      error_from_db(CoreError::db(WrappedFailure{fmt::format("{} ({})", text, why), {}})));
}
}  // namespace

Result<std::unique_ptr<CoreState>> build_core_state(
    const std::string& data_dir, const std::string& library_dir,
    const std::function<ProviderList()>& make_providers) {
  if (auto r = make_dirs(data_dir.empty() ? std::string(".") : data_dir); !r)
    return std::unexpected(std::move(r.error()));
  if (auto r = make_dirs(library_dir); !r) return std::unexpected(std::move(r.error()));
  const std::string db_path = (fs::path(data_dir) / "player.db").string();
  if (auto r = check_access(data_dir.empty() ? std::string(".") : data_dir, W_OK | X_OK,
                            kLibraryFolderReadOnly);
      !r)
    return std::unexpected(std::move(r.error()));
  if (auto r = check_access(db_path, R_OK | W_OK, kLibraryNoAccess); !r)
    return std::unexpected(std::move(r.error()));
  // lstat does not follow links, so a link whose target is missing counts as present and no new
  // library is created over it.
  if (struct stat st{}; ::lstat(db_path.c_str(), &st) != 0 && errno == ENOENT)
    if (auto made = Database::create(db_path); !made) {
      std::fprintf(stderr, "Failed to create DB at %s: %s\n", db_path.c_str(),
                   made.error().diagnostic().c_str());
      return std::unexpected(
          error_from_db(CoreError::db(WrappedFailure{made.error().message, {}})));
    }
  auto db = Database::open(db_path);
  if (!db) {
    std::fprintf(stderr, "Failed to open DB at %s: %s\n", db_path.c_str(),
                 db.error().diagnostic().c_str());
    return std::unexpected(error_from_db(CoreError::db(WrappedFailure{db.error().message, {}})));
  }
  ProviderList providers = make_providers ? make_providers() : ProviderList{};
  auto stored = db->get_setting("device_id_v1");
  // A failed read is not a missing id. Going on here would give the device a new identity because
  // of a passing error.
  if (!stored) return std::unexpected(to_boxed(stored.error()));
  std::string device = *stored ? **stored : get_or_create_device_id(*db);
  return std::make_unique<CoreState>(CoreState{data_dir, library_dir, std::move(providers),
                                               new_uuid_v4(), std::move(device), std::move(*db)});
}

}  // namespace zevo::core::db
