#pragma once
// The root navigator of a settings test: records the pages pushed over the
// shell and the profiles the root was asked to open.

#include <functional>
#include <string>
#include <vector>

#include "ui/base/app_ports.h"

namespace zevo::ui {

class PushedPages : public NavigatorPort {
 public:
  PushedPages() : was_(appPorts().navigator) { appPorts().navigator = this; }
  ~PushedPages() override { appPorts().navigator = was_; }
  bool ready() const override { return true; }
  void openSharedPlaylist(const std::string&) override {}
  void openProfileByHandle(const std::string& handle) override { profiles.push_back(handle); }
  void pushPage(std::function<kit::ViewPtr()> makePage) override {
    pages.push_back(makePage ? makePage() : nullptr);
  }
  std::vector<kit::ViewPtr> pages;
  std::vector<std::string> profiles;

 private:
  NavigatorPort* was_;
};

}  // namespace zevo::ui
