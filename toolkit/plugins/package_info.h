#pragma once
// The program's name and version, fixed when it was built.

#include <string>

namespace zevo::kit {

struct PackageInfo {
  std::string app_name;      // "Zevo Music"
  std::string package_name;  // the application id
  std::string version;       // the project version, e.g. "0.1.0"
  std::string build_number;  // the build's number, "1" unless the build set one
};

const PackageInfo& package_info();

}  // namespace zevo::kit
