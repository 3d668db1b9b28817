#pragma once
// The start-up summary ("core 41 · library 63 · …"), set by the app's
// start-up and read by feedback reports. Main thread only.
#include <string>

namespace zevo::ui {

// The process-wide start-up summary; empty until start-up set it.
std::string& startupSummary();

}  // namespace zevo::ui
