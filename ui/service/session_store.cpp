/*
 * Keeps key and value pairs in two places, a secure store and a fallback file, and decides which
 * of them holds a key. A write tries the secure store first, then queues one file change: success
 * there removes the key's file entry, failure puts the value into the file. Reads and removals
 * follow the same order. Each file access goes through the chain, while the secure store is called
 * directly from the coroutines. Exceptions end here and turn into false, no value or a plain
 * return.
 */
#include "ui/service/session_store.h"

#include "toolkit/async/combinators.h"
#include "toolkit/plugins/session_fallback_file.h"

namespace zevo::ui {
namespace {

using Path = std::optional<std::filesystem::path>;

enum class FileOp { put, remove };

// One fallback-file change; errors stay here. True when it was made.
kit::Task<bool> change_fallback(Path fallback, FileOp op, std::string key, std::string value) {
  // Without a location nothing can be changed, so queuePut reports that the value was not kept.
  if (!fallback) co_return false;
  try {
    kit::SessionFallbackFile file(*fallback);
    if (op == FileOp::remove)
      file.remove(key);
    else
      file.put(key, value);  // the file is created 0600 before a byte is written
    co_return true;
  } catch (...) {
  }
  co_return false;
}

kit::Task<std::optional<std::string>> read_fallback(Path fallback, std::string key) {
  if (!fallback) co_return std::nullopt;
  try {
    co_return kit::SessionFallbackFile(*fallback).get(key);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace

SessionStore::SessionStore(std::shared_ptr<SecretStore> secrets,
                           std::optional<std::filesystem::path> fallback)
    : secrets_(std::move(secrets)), fallback_(std::move(fallback)) {}

// The chain tasks are queued from plain functions: the lambdas hold copies
// of their arguments for as long as the chain keeps them.
kit::Future<bool> SessionStore::queuePut(std::string key, std::string value) {
  return chain_.run([fallback = fallback_, key = std::move(key), value = std::move(value)] {
    return change_fallback(fallback, FileOp::put, key, value);
  });
}

kit::Future<bool> SessionStore::queueRemove(std::string key) {
  return chain_.run([fallback = fallback_, key = std::move(key)] {
    return change_fallback(fallback, FileOp::remove, key, std::string());
  });
}

kit::Future<std::optional<std::string>> SessionStore::queueRead(std::string key) {
  return chain_.run(
      [fallback = fallback_, key = std::move(key)] { return read_fallback(fallback, key); });
}

kit::Future<bool> SessionStore::writeSecure(std::string key, std::string value) {
  return kit::start(writeTask(std::move(key), std::move(value)));
}

kit::Task<bool> SessionStore::writeTask(std::string key, std::string value) {
  bool stored = false;
  try {
    // A null secure store leaves `stored` false, so the value goes straight to the file.
    if (secrets_) {
      co_await kit::timeout(secrets_->write(key, value), kSecureWriteLimit);
      stored = true;
    }
  } catch (...) {
  }
  try {
    // An older value left in the file would come back from readSecure whenever the secure store
    // could not answer. The removal's own result is ignored, because the value is already stored.
    if (stored) {
      (void)co_await queueRemove(key);
      co_return true;
    }
    co_return co_await queuePut(key, value);
  } catch (...) {
  }
  // Reached only when the queued file step threw; a secure write that succeeded before it still
  // counts.
  co_return stored;
}

kit::Task<std::optional<std::string>> SessionStore::readSecure(std::string key) {
  std::optional<std::string> value;
  try {
    if (secrets_) value = co_await secrets_->read(key);
  } catch (...) {
    value.reset();
  }
  // An empty secure value is treated like a missing one, so the file is asked next.
  if (value && !value->empty()) co_return value;
  try {
    co_return co_await queueRead(key);
  } catch (...) {
    co_return std::nullopt;
  }
}

kit::Future<void> SessionStore::remove(std::string key) {
  return kit::start(removeTask(std::move(key)));
}

kit::Task<void> SessionStore::removeTask(std::string key) {
  try {
    if (secrets_) co_await kit::timeout(secrets_->remove(key), kSecureWriteLimit);
  } catch (...) {
  }
  try {
    (void)co_await queueRemove(key);
  } catch (...) {
  }
}

}  // namespace zevo::ui
