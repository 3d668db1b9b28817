// The proxy's readers of client and upstream bytes on arbitrary input: a
// request target, a Range value, a Content-Range value. They never crash,
// an accepted range always resolves inside the body, and an accepted target
// only names a track when its token matched.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/components/proxy/byte_range.h"
#include "core/components/proxy/proxy_request.h"
#include "core/components/proxy/upstream_fetch.h"

using namespace zevo::core;

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}
constexpr std::string_view kToken = "0123456789abcdef0123456789abcdef";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);

  auto target = parse_proxy_target(in, kToken);
  if (target.check == TargetCheck::Ok) {
    check(in.substr(3).starts_with(kToken));
    check(!target.target.source.empty() && !target.target.id.empty());
  }

  auto range = parse_range_header(in);
  if (range.status == RangeParse::Ok) {
    for (uint64_t total : {uint64_t{0}, uint64_t{1}, uint64_t{1000}, uint64_t{1} << 40}) {
      if (auto span = resolve_range(range.bounds, total)) {
        check(span->first <= span->last);
        check(span->last < total);
      }
    }
  }

  if (auto cr = parse_content_range(in)) {
    if (cr->first) check(cr->last && *cr->first <= *cr->last);
  }
  if (auto hex = decode_hex(in)) check(hex->size() * 2 == in.size());
  (void)sniff_content_type(in);
  return 0;
}
