#pragma once
// An in-process pair of messengers: what one end sends arrives at the other's
// handler in a later iteration of the default GLib main context, and replies
// travel back the same way.
//
// Ownership: both ends share one state block. A message or reply still queued
// when the pair is destroyed is dropped; a sender's callback is then never
// called.

#include <memory>

#include "toolkit/channel/binary_messenger.h"

namespace zevo::kit {

class LocalMessengerPair {
 public:
  LocalMessengerPair();
  ~LocalMessengerPair();
  LocalMessengerPair(const LocalMessengerPair&) = delete;
  LocalMessengerPair& operator=(const LocalMessengerPair&) = delete;

  BinaryMessenger& host() { return *host_; }
  BinaryMessenger& ui() { return *ui_; }

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<BinaryMessenger> host_;
  std::unique_ptr<BinaryMessenger> ui_;
};

}  // namespace zevo::kit
