#pragma once
// Child processes from an argument vector (never a shell): run to the end
// with captured output, optional input and a time limit, or start detached.
// argv[0] without a slash is looked up in PATH.

#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/task.h"

namespace zevo::kit {

struct ProcessOptions {
  std::optional<std::string> stdin_data;  // none: the child's input is closed
  std::optional<Duration> time_limit;     // past it the child is killed
  std::string working_dir;                // empty: ours
  // Where argv[0] without a slash is looked up (a PATH-style list); none:
  // the process's PATH.
  std::optional<std::string> search_path;
};

struct ProcessResult {
  int exit_code = -1;  // the exit status; -signal when killed by a signal
  std::string out;
  std::string err;
  bool timed_out = false;
};

// Throws PluginError when the program cannot be started.
Task<ProcessResult> run_process(std::vector<std::string> argv, ProcessOptions options = {});

// Starts the program with no pipes and does not wait for it; returns its pid.
// Throws PluginError when it cannot be started.
int start_detached(const std::vector<std::string>& argv, const std::string& working_dir = {},
                   const std::optional<std::string>& search_path = std::nullopt);

// The program argv[0] names: itself when it holds a slash, else the first
// executable regular file of that name in `search_path` (the process's
// PATH when none). Throws PluginError when there is none.
std::string find_program(const std::string& name, const std::optional<std::string>& search_path);

}  // namespace zevo::kit
