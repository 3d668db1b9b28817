#pragma once
// How many CPUs this process may use: the cgroup CPU quota when one is set,
// bounded by the affinity mask (else the online processors); at least 1.

#include <cstddef>
#include <optional>
#include <string_view>

namespace zevo::kit::bridge {

std::size_t usable_cpu_count();

// The CPUs a cgroup v2 "cpu.max" text allows ("max 100000" gives nullopt,
// "150000 100000" gives 2: a partial CPU counts as one). nullopt when unset
// or unreadable.
std::optional<std::size_t> cpus_from_cpu_max(std::string_view cpu_max);

}  // namespace zevo::kit::bridge
