#pragma once
// Finding and opening the UI library. The library is looked up only beside
// the running executable (its real path, from /proc/self/exe): never in the
// current directory, never through the loader's search path.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/engine/ui_entry.h"

namespace zevo::kit {

// The directory holding the running executable; nullopt when /proc/self/exe
// cannot be read.
std::optional<std::filesystem::path> executable_dir();

// executable_dir() / "libzevo_ui.so"; empty when the directory is unknown.
std::filesystem::path default_ui_library_path();

// Opens `paths` (absolute; missing ones are skipped) on a thread of its own,
// in order, and keeps them open, so that mapping and relocating them
// overlaps with the toolkit's start on the main thread. Returns at once.
// A library with the UI entry point has its preload hook (kUiPreloadSymbol)
// run on that thread as soon as it is loaded, and UiLibrary::open of its
// path takes it over once it is loaded: the open waits for that library
// only, not for the ones after it. GModule's lock is held while each one
// loads, so the main thread's own module loads (GTK's start, GIO's modules)
// wait for it: start this after them.
void preload_libraries(std::vector<std::filesystem::path> paths);

// Waits, at most `limit`, until every library preload_libraries was given
// is loaded: a process that ends while the preload thread runs a library's
// constructors runs them beside exit's destructors (a second launch, which
// only hands its command line over, ends within the preload).
void wait_for_preloads(std::chrono::milliseconds limit);

// Runs the end hook (kUiEndSymbol) of the UI library UiLibrary::open opened,
// once; nothing when none was opened or it has none. Main thread, after the
// main loop, right before the process ends without its destructors.
void end_ui_library();

// An opened library, opened through GModule (as the preload opens it, so the
// two take GModule's and the loader's locks in one order). Move-only; the
// handle is closed on destruction, but the code stays mapped (the module is
// resident): callbacks the UI handed out stay valid.
class UiLibrary {
 public:
  // Fails with a readable reason: relative path, open error, no entry symbol.
  static std::expected<UiLibrary, std::string> open(const std::filesystem::path& path);

  UiLibrary(UiLibrary&& other) noexcept;
  UiLibrary& operator=(UiLibrary&& other) noexcept;
  UiLibrary(const UiLibrary&) = delete;
  UiLibrary& operator=(const UiLibrary&) = delete;
  ~UiLibrary();

  UiEntryFunction entry() const { return entry_; }

 private:
  UiLibrary(void* handle, UiEntryFunction entry) : handle_(handle), entry_(entry) {}
  void* handle_ = nullptr;
  UiEntryFunction entry_ = nullptr;
};

}  // namespace zevo::kit
