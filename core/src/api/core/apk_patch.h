#pragma once
// Rebuilding a file from an old copy and a zstd patch made in patch-from
// mode (the old file is the raw-content prefix of the patch).

#include <cstdint>
#include <string>

#include "core/components/shared/error.h"

namespace zevo::core {

inline constexpr uint64_t kPatchedSizeLimit = 180ull * 1024 * 1024;  // 188743680 bytes
inline constexpr int kPatchWindowLogMax = 27;                         // windows up to 128 MiB

// Writes out_path + ".part" and renames it over out_path. On any failure
// while writing (the size limit included) the ".part" file is removed and
// out_path is left as it was.
Status apply_patch_file(const std::string& old_path, const std::string& patch_path, const std::string& out_path);

}  // namespace zevo::core
