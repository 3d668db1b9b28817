/*
 * Loads the PEM file named by the environment into a GIO TLS database, treating an empty variable
 * like an unset one.
 */
#include "toolkit/net/test_ca.h"

#include <gio/gio.h>

#include <cstdlib>

namespace zevo::kit::net {

GRef<GTlsDatabase> test_ca_database() {
  const char* path = std::getenv("ZEVO_TEST_CA_FILE");
  if (!path || !*path) return {};
  GErrorOwner err;
  GTlsDatabase* db = g_tls_file_database_new(path, err.out());
  if (!db) {
    g_warning("net: ZEVO_TEST_CA_FILE %s not loaded: %s", path, err.message().c_str());
    return {};
  }
  return GRef<GTlsDatabase>::adopt(db);
}

}  // namespace zevo::kit::net
