/*
 * Hands out one string, made on first use and never destroyed.
 */
#include "ui/base/startup_summary.h"

namespace zevo::ui {

std::string& startupSummary() {
  static auto* summary = new std::string();
  return *summary;
}

}  // namespace zevo::ui
