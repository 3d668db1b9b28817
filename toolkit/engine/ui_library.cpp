#include "toolkit/engine/ui_library.h"

#include <fmt/format.h>
#include <gmodule.h>

#include <system_error>
#include <thread>

namespace zevo::kit {

std::optional<std::filesystem::path> executable_dir() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

std::filesystem::path default_ui_library_path() {
  auto dir = executable_dir();
  if (!dir) return {};
  return *dir / kUiLibraryName;
}

void preload_libraries(std::vector<std::filesystem::path> paths) {
  std::thread([paths = std::move(paths)] {
    for (const auto& p : paths) {
      std::error_code ec;
      if (!p.is_absolute() || !std::filesystem::is_regular_file(p, ec)) continue;
      // Through GModule, not dlopen: a dependency's constructor (libsoup's)
      // opens modules with GModule while the loader's lock is held, and the
      // main thread may at that moment hold GModule's lock waiting for the
      // loader's. Taken in this order here, the two never wait on each other.
      // Never closed: the reference only keeps what was loaded here loaded.
      (void)g_module_open(p.c_str(), G_MODULE_BIND_LOCAL);
    }
  }).detach();
}

std::expected<UiLibrary, std::string> UiLibrary::open(const std::filesystem::path& path) {
  if (path.empty() || !path.is_absolute()) {
    return std::unexpected(fmt::format("UI library path is not absolute: \"{}\"", path.string()));
  }
  // Through GModule, as the preload does, so both take GModule's lock before
  // the loader's. A plain dlopen here, while the preload thread held GModule's
  // lock waiting for the loader's, would run libsoup's constructor under the
  // loader's lock, and its module open would wait for the preload thread: a
  // start-up that never goes on.
  GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (!module) {
    const char* why = g_module_error();
    return std::unexpected(fmt::format("cannot open {}: {}", path.string(), why ? why : "unknown"));
  }
  gpointer symbol = nullptr;
  if (!g_module_symbol(module, kUiEntrySymbol, &symbol) || !symbol) {
    g_module_close(module);
    return std::unexpected(fmt::format("{} has no entry point {}", path.string(), kUiEntrySymbol));
  }
  // Callbacks the UI handed out stay valid after the handle is closed.
  g_module_make_resident(module);
  return UiLibrary(module, reinterpret_cast<UiEntryFunction>(symbol));
}

UiLibrary::UiLibrary(UiLibrary&& other) noexcept : handle_(other.handle_), entry_(other.entry_) {
  other.handle_ = nullptr;
  other.entry_ = nullptr;
}

UiLibrary& UiLibrary::operator=(UiLibrary&& other) noexcept {
  if (this != &other) {
    if (handle_) g_module_close(static_cast<GModule*>(handle_));
    handle_ = other.handle_;
    entry_ = other.entry_;
    other.handle_ = nullptr;
    other.entry_ = nullptr;
  }
  return *this;
}

UiLibrary::~UiLibrary() {
  if (handle_) g_module_close(static_cast<GModule*>(handle_));
}

}  // namespace zevo::kit
