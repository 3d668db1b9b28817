#pragma once
// Sync documents: one line text per kind of user data, exported from,
// imported into and merged for the local store.

#include <string>
#include <string_view>

#include "core/components/shared/error.h"

namespace zevo::core::lists {

Result<std::string> sync_export(std::string_view kind);
Status sync_import(std::string_view kind, std::string_view document);
// A pure function of its texts; never fails.
std::string sync_merge(std::string_view kind, std::string_view local, std::string_view remote);

}  // namespace zevo::core::lists
