#pragma once
// Text values by key in a secure store. The program uses the desktop
// keyring; tests give their own. Every operation may fail (no keyring, a
// locked collection): callers fall back. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/plugins/secure_storage.h"

namespace zevo::ui {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual kit::Task<std::optional<std::string>> read(std::string key) = 0;
  virtual kit::Task<void> write(std::string key, std::string value) = 0;
  virtual kit::Task<void> remove(std::string key) = 0;
};

class KeyringSecretStore final : public SecretStore {
 public:
  kit::Task<std::optional<std::string>> read(std::string key) override {
    return storage_.read(std::move(key));
  }
  kit::Task<void> write(std::string key, std::string value) override {
    return storage_.write(std::move(key), std::move(value));
  }
  kit::Task<void> remove(std::string key) override { return storage_.remove(std::move(key)); }

 private:
  kit::SecureStorage storage_;
};

}  // namespace zevo::ui
