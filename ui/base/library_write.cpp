/*
 * Reduces a refused write to one stderr line and, for a full disk only, a text the user can act
 * on. Both other functions go through libraryWriteFailure, so a caller picks one of the three;
 * calling two would log the same failure twice.
 */
#include "ui/base/library_write.h"

#include <fmt/format.h>

#include "ui/base/app_ports.h"
#include "ui/base/native/native_errors.h"

namespace zevo::ui {
namespace {

// `failure` must hold an exception, since rethrowing a null pointer is undefined.
std::string failureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown failure";
}

}  // namespace

std::optional<std::string> libraryWriteFailure(std::string_view action,
                                               std::exception_ptr failure) {
  fmt::print(stderr, "[library] {} failed: {}\n", action, failureText(failure));
  if (native::isDiskFull(failure)) return std::string(kDiskFullText);
  return std::nullopt;
}

std::string libraryWriteFailureText(std::string_view action, std::exception_ptr failure,
                                    std::string fallback) {
  return libraryWriteFailure(action, failure).value_or(std::move(fallback));
}

void noticeLibraryWriteFailure(std::string_view action, std::exception_ptr failure) {
  auto why = libraryWriteFailure(action, failure);
  if (!why) return;
  // Without a notice port the log line is all that remains.
  if (NoticePort* notices = appPorts().notices) notices->showNotice(*why, 4);
}

}  // namespace zevo::ui
