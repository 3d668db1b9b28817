#pragma once
// Sync documents: one line text per kind of user data, exported from,
// imported into and merged for the local store.

#include <optional>
#include <string>
#include <string_view>

#include "core/components/shared/error.h"

namespace zevo::core::lists {

// Sizes past which a document stored as text cannot be one of its kind.
inline constexpr size_t kHistoryDocumentCap = 256 * 1024;
inline constexpr size_t kListDocumentCap = 1024 * 1024;

// Why `document` is not a whole document of `kind` (a line that does not
// decode as the kind's format, or a size the kind cannot need), or nothing.
std::optional<std::string> document_fault(std::string_view kind, std::string_view document);

Result<std::string> sync_export(std::string_view kind);
// Refuses a document with a fault whole, changing nothing.
Status sync_import(std::string_view kind, std::string_view document);
// A pure function of its texts; never fails. Lines that do not decode are
// left out, so the result always imports.
std::string sync_merge(std::string_view kind, std::string_view local, std::string_view remote);

}  // namespace zevo::core::lists
