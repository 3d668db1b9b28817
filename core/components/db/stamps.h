#pragma once
// Times and identifiers the database writes: UTC RFC 3339 timestamps with
// "+00:00" and version-4 UUIDs.

#include <chrono>
#include <string>

namespace zevo::core::db {

// "2026-01-01T10:20:30.120+00:00": the fraction appears only when it is not
// zero, with the fewest of 3, 6 or 9 digits that hold it exactly.
std::string format_timestamp(std::chrono::sys_time<std::chrono::nanoseconds> t);
std::string timestamp_now();

// 36 characters, lower-case hex, 8-4-4-4-12, from getrandom(2).
std::string new_uuid_v4();

}  // namespace zevo::core::db
