// A core built from another API contract: its hash differs, and any other
// export it is asked for ends the process, so a test sees that the binding
// refused it before making a call.
#include <cstdint>
#include <cstdlib>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int32_t core_content_hash() { return 12345; }
FAKE_EXPORT void core_ffi_dispatch(int32_t, int64_t, uint8_t*, int32_t, int32_t) { std::abort(); }
FAKE_EXPORT void zevo_bridge_set_post(void*) { std::abort(); }
FAKE_EXPORT uint8_t* zevo_bridge_alloc(int32_t) { std::abort(); }
