#include "toolkit/engine/ui_library.h"

#include <fmt/format.h>
#include <gmodule.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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

namespace {

// The opened UI library, whose end hook is looked up only at the end: a
// symbol lookup takes the loader's lock, which the preload may hold while the
// open runs (the open must not wait for it).
std::atomic<GModule*> g_ui_module{nullptr};

void remember_end_hook(GModule* module) { g_ui_module.store(module, std::memory_order_release); }

// A library the preload thread opened, for UiLibrary::open to take over
// instead of opening it again: an open of its own would wait for the
// loader's lock while the preload goes on to load the next library.
struct Preloaded {
  std::filesystem::path path;
  bool done = false;
  bool taken = false;
  GModule* module = nullptr;  // when it has the entry point
  UiEntryFunction entry = nullptr;
};

struct PreloadBoard {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::shared_ptr<Preloaded>> libraries;
};

PreloadBoard& preloadBoard() {
  static auto* board = new PreloadBoard();  // the detached thread may outlive main
  return *board;
}

void preload_one(Preloaded& p) {
  GModule* module = nullptr;
  UiEntryFunction entry = nullptr;
  std::error_code ec;
  if (p.path.is_absolute() && std::filesystem::is_regular_file(p.path, ec)) {
    // Through GModule, not dlopen: a dependency's constructor (libsoup's)
    // opens modules with GModule while the loader's lock is held, and the
    // main thread may at that moment hold GModule's lock waiting for the
    // loader's. Taken in this order here, the two never wait on each other.
    // Bound lazily, as the executable's own libraries are: binding now every
    // function slot of the libraries they bring (13,500 for the core's curl
    // and TLS stack alone) kept the loader's locks, which every new thread
    // of the process waits for, held for most of the load.
    // Never closed unless handed over: the reference keeps it loaded.
    module = g_module_open(p.path.c_str(), GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
    gpointer symbol = nullptr;
    if (module && g_module_symbol(module, kUiEntrySymbol, &symbol) && symbol) {
      entry = reinterpret_cast<UiEntryFunction>(symbol);
      gpointer early = nullptr;
      if (g_module_symbol(module, kUiPreloadSymbol, &early) && early)
        reinterpret_cast<UiPreloadFunction>(early)();
    }
  }
  PreloadBoard& board = preloadBoard();
  std::lock_guard lock(board.mutex);
  p.done = true;
  if (entry) {
    p.module = module;
    p.entry = entry;
  }
  board.changed.notify_all();
}

}  // namespace

void preload_libraries(std::vector<std::filesystem::path> paths) {
  // On the board before the thread starts, so an open that comes first
  // waits for the preload instead of loading the library beside it.
  std::vector<std::shared_ptr<Preloaded>> mine;
  {
    PreloadBoard& board = preloadBoard();
    std::lock_guard lock(board.mutex);
    for (auto& path : paths) {
      auto p = std::make_shared<Preloaded>();
      p->path = std::move(path);
      board.libraries.push_back(p);
      mine.push_back(std::move(p));
    }
  }
  std::thread([mine = std::move(mine)] {
    for (const auto& p : mine) preload_one(*p);
  }).detach();
}

void wait_for_preloads(std::chrono::milliseconds limit) {
  PreloadBoard& board = preloadBoard();
  std::unique_lock lock(board.mutex);
  board.changed.wait_for(lock, limit, [&] {
    for (const auto& p : board.libraries)
      if (!p->done) return false;
    return true;
  });
}

namespace {

// The preloaded module and entry point of `path`, once its preload is
// done; nothing when no preload has it or it has no entry point (the open
// then goes the ordinary way and says why).
std::optional<std::pair<GModule*, UiEntryFunction>> take_preloaded(
    const std::filesystem::path& path) {
  PreloadBoard& board = preloadBoard();
  std::unique_lock lock(board.mutex);
  for (auto& p : board.libraries) {
    if (p->path != path || p->taken) continue;
    board.changed.wait(lock, [&] { return p->done; });
    if (!p->entry) return std::nullopt;
    p->taken = true;
    return std::pair{std::exchange(p->module, nullptr), p->entry};
  }
  return std::nullopt;
}

}  // namespace

std::expected<UiLibrary, std::string> UiLibrary::open(const std::filesystem::path& path) {
  if (path.empty() || !path.is_absolute()) {
    return std::unexpected(fmt::format("UI library path is not absolute: \"{}\"", path.string()));
  }
  // Through GModule, as the preload does, so both take GModule's lock before
  // the loader's. A plain dlopen here, while the preload thread held GModule's
  // lock waiting for the loader's, would run libsoup's constructor under the
  // loader's lock, and its module open would wait for the preload thread: a
  // start-up that never goes on.
  if (auto preloaded = take_preloaded(path)) {
    g_module_make_resident(preloaded->first);
    remember_end_hook(preloaded->first);
    return UiLibrary(preloaded->first, preloaded->second);
  }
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
  remember_end_hook(module);
  return UiLibrary(module, reinterpret_cast<UiEntryFunction>(symbol));
}

void end_ui_library() {
  GModule* module = g_ui_module.exchange(nullptr, std::memory_order_acq_rel);
  gpointer symbol = nullptr;
  if (module && g_module_symbol(module, kUiEndSymbol, &symbol) && symbol)
    reinterpret_cast<UiEndFunction>(symbol)();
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
