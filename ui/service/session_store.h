#pragma once
// The session's keys across runs: the secure store first, an owner-only
// (0600) fallback file for the keys whose last secure write failed. All
// fallback-file work runs on one write chain, so a removal never overtakes
// the write before it. Main thread only.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/serial_chain.h"
#include "ui/service/secret_store.h"

namespace zevo::ui {

inline constexpr const char* kSessionTokenKey = "zevo_session_v1";
inline constexpr const char* kSessionUserKey = "zevo_session_v1.user";
inline constexpr const char* kSessionFallbackName = "zevo_session_fallback.json";
// How long a secure write may take before the fallback file takes the key:
// a keyring stuck on a prompt that can never show must not hold a sign-in.
inline constexpr std::chrono::seconds kSecureWriteLimit{4};

class SessionStore {
 public:
  // `fallback`: the fallback file's location, none when there is no place
  // for it (then a failed secure write lives in memory only).
  SessionStore(std::shared_ptr<SecretStore> secrets, std::optional<std::filesystem::path> fallback);

  // Completes when the fallback-file task of this write has run, with
  // whether the value is kept for the next run (in the secure store or the
  // fallback file). Never fails. A secure store that has not answered
  // within kSecureWriteLimit counts as failed.
  kit::Future<bool> writeSecure(std::string key, std::string value);
  // A non-empty value, from the secure store or else the fallback file.
  kit::Task<std::optional<std::string>> readSecure(std::string key);
  // Removes the key from both places (the secure store given at most
  // kSecureWriteLimit). Never fails.
  kit::Future<void> remove(std::string key);

  const std::optional<std::filesystem::path>& fallbackFile() const { return fallback_; }

 private:
  kit::Task<bool> writeTask(std::string key, std::string value);
  kit::Task<void> removeTask(std::string key);
  kit::Future<bool> queuePut(std::string key, std::string value);
  kit::Future<bool> queueRemove(std::string key);
  kit::Future<std::optional<std::string>> queueRead(std::string key);

  std::shared_ptr<SecretStore> secrets_;
  std::optional<std::filesystem::path> fallback_;
  kit::SerialChain chain_;
};

}  // namespace zevo::ui
