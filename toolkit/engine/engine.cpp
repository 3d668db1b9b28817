#include "toolkit/engine/engine.h"

#include <fmt/format.h>

#include <exception>

#include "toolkit/channel/local_messenger.h"
#include "toolkit/engine/ui_entry.h"
#include "toolkit/engine/view_host.h"

namespace zevo::kit {

// The ViewHost the UI keeps: forwards to the widget while it lives, and does
// nothing once the window (and the view with it) is destroyed.
class StableViewHost : public ViewHost {
 public:
  explicit StableViewHost(KitView* view) : view_(view) {
    g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  ~StableViewHost() override {
    if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }

  void set_delegate(ViewDelegate* delegate) override {
    if (view_) kit_view_host(view_)->set_delegate(delegate);
  }
  void schedule_frame() override {
    if (view_) kit_view_host(view_)->schedule_frame();
  }
  void add_post_frame_callback(std::function<void()> callback) override {
    if (view_) kit_view_host(view_)->add_post_frame_callback(std::move(callback));
  }
  int width() const override { return view_ ? kit_view_host(view_)->width() : 0; }
  int height() const override { return view_ ? kit_view_host(view_)->height() : 0; }
  int scale_factor() const override { return view_ ? kit_view_host(view_)->scale_factor() : 1; }
  long frame_count() const override { return view_ ? kit_view_host(view_)->frame_count() : 0; }
  GdkFrameClock* frame_clock() const override { return view_ ? kit_view_host(view_)->frame_clock() : nullptr; }

 private:
  KitView* view_;
};

Engine::Engine(EngineProject project)
    : project_(std::move(project)),
      messengers_(std::make_unique<LocalMessengerPair>()),
      view_(kit_view_new()),
      view_host_(std::make_unique<StableViewHost>(view_)),
      plugins_(std::make_unique<PluginRegistry>(PluginRegistrar{messengers_->host(), *view_host_})) {
}

Engine::~Engine() {
  // Plugins and channels hold on to the messengers; they go first, the view
  // host after, so nothing the UI kept points at freed memory while it may
  // still run (the UI library itself stays mapped).
  plugins_.reset();
  view_host_.reset();
  messengers_.reset();
}

BinaryMessenger& Engine::messenger() { return messengers_->host(); }

std::expected<void, std::string> Engine::run() {
  if (ran_) return std::unexpected(std::string("the UI was started already"));
  ran_ = true;

  UiEntry entry;
  entry.messenger = &messengers_->ui();
  entry.view = view_host_.get();
  entry.plugins = plugins_.get();
  entry.entry_arguments = &project_.entry_arguments();
  entry.enable_impeller = project_.enable_impeller();
  entry.ui_thread_policy = static_cast<int>(project_.ui_thread_policy());

  int status = 0;
  if (project_.entry_point()) {
    try {
      status = project_.entry_point()(entry);
    } catch (const std::exception& e) {
      return std::unexpected(fmt::format("UI entry point failed: {}", e.what()));
    }
  } else {
    std::filesystem::path path = project_.ui_library_path();
    if (path.empty()) path = default_ui_library_path();
    auto library = UiLibrary::open(path);
    if (!library) return std::unexpected(library.error());
    library_.emplace(std::move(*library));
    status = library_->entry()(&entry);
  }
  if (status != 0) return std::unexpected(fmt::format("the UI did not start (status {})", status));
  return {};
}

}  // namespace zevo::kit
