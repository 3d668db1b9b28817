#pragma once
// The library state that init_library installs: the data folders, the
// music-source providers, the session and device ids and the one database
// connection.

#include <functional>
#include <memory>
#include <string>

#include "core/components/db/database.h"
#include "core/components/shared/error.h"
#include "core/components/shared/provider.h"

namespace zevo::core::db {

struct CoreState {
  std::string data_dir;
  std::string library_dir;
  ProviderList providers;  // SoundCloud, Bandcamp, YouTube
  std::string session_id;
  std::string device_id;
  Database db;

  EventMarks marks() const { return {session_id, device_id}; }
};

// data_dir joined with "library" ("/" inserted unless data_dir ends with
// one; an empty data_dir gives "library").
std::string library_dir_for(const std::string& data_dir);

// Creates both folders, opens data_dir/player.db (writing one
// "Failed to open DB at ..." line to stderr on failure), takes the providers
// from `make_providers` (none when it is empty), makes a new session id and
// reads or creates the device id.
Result<std::unique_ptr<CoreState>> build_core_state(
    const std::string& data_dir, const std::string& library_dir,
    const std::function<ProviderList()>& make_providers = {});

// A new device id stored under "device_id_v1"; a failed store is ignored.
std::string get_or_create_device_id(Database& db);

}  // namespace zevo::core::db
