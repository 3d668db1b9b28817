#include "ui/common/records/lyrics_result.h"

#include "ui/common/records/record_hash.h"

namespace zevo::ui {

std::size_t hashValue(const LyricsResult& r) {
  std::size_t h = hashValue(r.plain);
  h = hashCombine(h, hashValue(r.synced));
  h = hashCombine(h, hashValue(r.instrumental));
  h = hashCombine(h, hashValue(r.duration));
  h = hashCombine(h, hashValue(r.source));
  h = hashCombine(h, hashValue(r.speedScaled));
  return hashCombine(h, hashValue(r.aligned));
}

}  // namespace zevo::ui
