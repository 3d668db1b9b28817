#pragma once
// The trust store the UI's TLS connections use. When ZEVO_TEST_CA_FILE names
// a PEM bundle (tests only) its CAs are trusted instead of the system's, as
// the core's client does; when it is unset, or the file cannot be read (a
// warning is logged), the system's store applies, which trusts no test CA.
// The variable is read at each call. Thread: any.

#include "toolkit/async/gobject_ref.h"

typedef struct _GTlsDatabase GTlsDatabase;

namespace zevo::kit::net {

// Null means "the system's store".
GRef<GTlsDatabase> test_ca_database();

}  // namespace zevo::kit::net
