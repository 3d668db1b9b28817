#pragma once
// Platform plugins the host registers on the engine before the UI starts.
// A plugin gets the host end of the messenger and the view when it is
// registered, and may install channel handlers there. Main thread only.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zevo::kit {

class BinaryMessenger;
class ViewHost;

struct PluginRegistrar {
  BinaryMessenger& messenger;
  ViewHost& view;
};

class PluginRegistry {
 public:
  using Registration = std::function<void(PluginRegistrar& registrar)>;

  explicit PluginRegistry(PluginRegistrar registrar) : registrar_(registrar) {}

  // Runs the registration now. A name registered twice keeps the first.
  // Inline, so the UI library can query the registry without linking the
  // engine.
  void add(std::string name, const Registration& registration) {
    if (has(name)) return;
    if (registration) registration(registrar_);
    names_.push_back(std::move(name));
  }
  bool has(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
  }
  const std::vector<std::string>& names() const { return names_; }

 private:
  PluginRegistrar registrar_;
  std::vector<std::string> names_;
};

}  // namespace zevo::kit
