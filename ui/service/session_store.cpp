#include "ui/service/session_store.h"

#include "toolkit/plugins/session_fallback_file.h"

namespace zevo::ui {

SessionStore::SessionStore(std::shared_ptr<SecretStore> secrets, std::optional<std::filesystem::path> fallback)
    : secrets_(std::move(secrets)), fallback_(std::move(fallback)) {}

kit::Future<void> SessionStore::writeSecure(std::string key, std::string value) {
  return kit::start(writeTask(std::move(key), std::move(value)));
}

kit::Task<void> SessionStore::writeTask(std::string key, std::string value) {
  bool stored = false;
  try {
    if (secrets_) {
      co_await secrets_->write(key, value);
      stored = true;
    }
  } catch (...) {
  }
  auto fallback = fallback_;
  try {
    co_await chain_.run([fallback, key, value, stored]() -> kit::Task<void> {
      if (!fallback) co_return;
      try {
        kit::SessionFallbackFile file(*fallback);
        if (stored)
          file.remove(key);
        else
          file.put(key, value);  // created 0600 before a byte is written
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

kit::Task<std::optional<std::string>> SessionStore::readFallback(std::string key) {
  auto fallback = fallback_;
  co_return co_await chain_.run([fallback, key]() -> kit::Task<std::optional<std::string>> {
    if (!fallback) co_return std::nullopt;
    try {
      co_return kit::SessionFallbackFile(*fallback).get(key);
    } catch (...) {
      co_return std::nullopt;
    }
  });
}

kit::Task<std::optional<std::string>> SessionStore::readSecure(std::string key) {
  std::optional<std::string> value;
  try {
    if (secrets_) value = co_await secrets_->read(key);
  } catch (...) {
    value.reset();
  }
  if (value && !value->empty()) co_return value;
  try {
    co_return co_await readFallback(key);
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Future<void> SessionStore::remove(std::string key) { return kit::start(removeTask(std::move(key))); }

kit::Task<void> SessionStore::removeTask(std::string key) {
  try {
    if (secrets_) co_await secrets_->remove(key);
  } catch (...) {
  }
  auto fallback = fallback_;
  try {
    co_await chain_.run([fallback, key]() -> kit::Task<void> {
      if (!fallback) co_return;
      try {
        kit::SessionFallbackFile(*fallback).remove(key);
      } catch (...) {
      }
    });
  } catch (...) {
  }
}

}  // namespace zevo::ui
