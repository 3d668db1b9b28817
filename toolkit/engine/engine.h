#pragma once
// The engine: owns the messenger pair between host and UI, the view, the
// plugin registry and the UI library, and starts the UI. GTK main thread only.
//
//   kit::Engine engine(std::move(project));
//   GtkWidget* view = engine.view();        // add it to the window
//   ... register plugins, create channels on engine.messenger() ...
//   if (auto started = engine.run(); !started) report(started.error());

#include <gtk/gtk.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/channel/binary_messenger.h"
#include "toolkit/engine/engine_project.h"
#include "toolkit/engine/kit_view.h"
#include "toolkit/engine/plugin_registry.h"
#include "toolkit/engine/ui_library.h"

namespace zevo::kit {

class LocalMessengerPair;
class StableViewHost;

class Engine {
 public:
  explicit Engine(EngineProject project);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The view widget; a floating reference until it is added to a container.
  // The engine keeps a weak pointer only: the widget dies with its window.
  KitView* view() const { return view_; }

  // The host's end of the messenger.
  BinaryMessenger& messenger();
  PluginRegistry& plugins() { return *plugins_; }
  const EngineProject& project() const { return project_; }

  // Runs the UI's entry point once: the project's entry point when set, else
  // the library at the project's path (default: beside the executable).
  std::expected<void, std::string> run();

 private:
  EngineProject project_;
  std::unique_ptr<LocalMessengerPair> messengers_;
  KitView* view_ = nullptr;
  std::unique_ptr<StableViewHost> view_host_;
  std::unique_ptr<PluginRegistry> plugins_;
  std::optional<UiLibrary> library_;
  bool ran_ = false;
};

}  // namespace zevo::kit
