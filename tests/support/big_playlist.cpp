/*
 * Computes a track from its index by fixed arithmetic, so equal indexes give equal tracks.
 */
#include "tests/support/big_playlist.h"

#include <string>

namespace zevo::test {

core::Track big_playlist_track(int i) {
  static constexpr char kIdLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  core::Track t;
  t.source = "youtube";
  // The product wraps modulo 2^32, which spreads neighbouring indexes apart.
  unsigned n = 2654435761u * unsigned(i + 1);
  for (int k = 0; k < 11; ++k) {
    t.id += kIdLetters[n % 64];
    n = n / 64 + 7919u * unsigned(k + i);
  }
  t.title = "Song " + std::to_string(i);
  t.artist = "Band " + std::to_string(i % 389);
  t.duration_sec = 120 + i % 240;
  return t;
}

}  // namespace zevo::test
