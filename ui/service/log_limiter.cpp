/*
 * Holds back log lines that differ only in digits and reports their number when the window closes.
 * line() records each shape and starts one main-context timer, whose callback calls closeWindow().
 */
#include "ui/service/log_limiter.h"

#include <fmt/format.h>
#include <glib.h>

#include <cctype>

#include "toolkit/async/main_context.h"

namespace zevo::ui {
namespace {

// Keeps the table small when every line is new.
constexpr std::size_t kMaxShapes = 256;

}  // namespace

std::string foldDigits(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    if (std::isdigit(static_cast<unsigned char>(line[i]))) {
      out.push_back('#');
      while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    } else {
      out.push_back(line[i++]);
    }
  }
  return out;
}

LogLimiter::~LogLimiter() {
  // The timer holds a bare pointer to this object, so it must not outlive it. Counts still held
  // are dropped.
  if (source_) {
    if (GSource* s = g_main_context_find_source_by_id(kit::main_context(), source_))
      g_source_destroy(s);
  }
}

void LogLimiter::line(std::string_view line, const Write& write) {
  write_ = write;
  std::string shape = foldDigits(line);
  if (auto it = seen_.find(shape); it != seen_.end()) {
    ++it->second;
    return;
  }
  // A full table is flushed early; a running timer is kept, so the next window is shorter.
  if (seen_.size() >= kMaxShapes) closeWindow();
  seen_.emplace(std::move(shape), 0);
  write(std::string(line));
  if (source_) return;
  GSource* timeout = g_timeout_source_new(static_cast<guint>(window_.count()));
  g_source_set_callback(
      timeout,
      [](gpointer self) -> gboolean {
        auto* limiter = static_cast<LogLimiter*>(self);
        // Cleared first, so a line logged during the flush can start a new timer.
        limiter->source_ = 0;
        limiter->closeWindow();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  source_ = g_source_attach(timeout, kit::main_context());
  g_source_unref(timeout);
}

// Writes the counts held back and forgets the lines of the window.
void LogLimiter::closeWindow() {
  // Moved out because write_ may log again and change seen_ during the loop. Three lines "rev=12"
  // to "rev=14" end as "rev=# (and 2 more like it)".
  auto seen = std::move(seen_);
  seen_.clear();
  for (const auto& [shape, held] : seen)
    if (held > 0 && write_) write_(fmt::format("{} (and {} more like it)", shape, held));
}

}  // namespace zevo::ui
