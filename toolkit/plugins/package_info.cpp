/*
 * Joins the version macros, the application id and a fixed name into one record, built on the
 * first call.
 */
#include "toolkit/plugins/package_info.h"

#include "toolkit/plugins/app_dirs.h"

#ifndef ZEVO_VERSION
#error "ZEVO_VERSION comes from the build"
#endif
#ifndef ZEVO_BUILD_NUMBER
#error "ZEVO_BUILD_NUMBER comes from the build"
#endif

namespace zevo::kit {

const PackageInfo& package_info() {
  static const PackageInfo info{"Zevo Music", kAppId, ZEVO_VERSION, ZEVO_BUILD_NUMBER};
  return info;
}

}  // namespace zevo::kit
