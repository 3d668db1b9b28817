// API bodies that set the core up (init_app, init_library) and serve single
// outside requests (apply_apk_patch, track_from_link).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "core/components/db/library.h"
#include "core/components/shared/provider.h"
#include "core/components/shared/tools.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/core/apk_patch.h"
#include "core/src/api/core/link_rules.h"

namespace zevo::core::api {

namespace {
std::terminate_handler g_previous_terminate = nullptr;

// Reports an escaping failure on stderr, then hands over to the handler that
// was installed before.
[[noreturn]] void report_terminate() {
  std::fputs("zevo core: fatal failure", stderr);
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      std::fprintf(stderr, ": %s", ex.what());
    } catch (...) {
    }
  }
  std::fputc('\n', stderr);
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}
}  // namespace

// The failure hook is installed once. The backtrace switch is read from the
// environment but never written: setenv while other threads may call getenv
// is a data race, and the bridge's workers are running by now.
Result<void> init_app() {
  static std::once_flag once;
  std::call_once(once, [] { g_previous_terminate = std::set_terminate(report_terminate); });
  return {};
}

Result<void> init_library(Text data_dir) {
  if (db::library_is_open()) return {};
  // The state holds the registry's providers, made now for the data folder
  // where they look for their tools: every lookup answers the same handles.
  const std::string folder = db::library_folder().value_or(data_dir);
  auto state = db::build_core_state(data_dir, db::library_dir_for(data_dir), [&folder] {
    set_provider_base_dir(folder);
    return *providers();
  });
  if (!state) return fail(std::move(state.error()));
  db::set_library_folder(data_dir);
  db::install_library(std::move(*state));  // a state that lost the race is closed
  // The YouTube provider's probe of the local music service goes now, in
  // the background: the library's opening never waits for it.
  let_local_music_api_probe_run();
  return {};
}

Result<void> apply_apk_patch(Text old_path, Text patch_path, Text out_path) {
  return apply_patch_file(old_path, patch_path, out_path);
}

Result<Track> track_from_link(Text source, Text id, Text title, Text artist, OptText artwork) {
  if (!track_link_accepted(source, id)) return fail("bad track link");
  RawTrack raw{std::move(source), std::move(id), clean_text_field(title), std::nullopt, std::nullopt, std::nullopt};
  if (artwork) {
    auto host = url_host(*artwork);
    bool allowed = false;
    if (host)
      for (std::string_view d : kArtworkDomains) allowed = allowed || host_is(*host, d);
    if (allowed) raw.artwork = std::move(*artwork);
  }
  if (std::string a = clean_text_field(artist); !a.empty()) raw.artist = std::move(a);
  return normalize_track(std::move(raw));
}

}  // namespace zevo::core::api
