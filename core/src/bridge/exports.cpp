// The core's identity exports: the API contract hash and its text stamp.
#include <cstdint>

#define ZEVO_EXPORT __attribute__((visibility("default")))

extern "C" {

ZEVO_EXPORT int32_t core_content_hash() { return -658656941; }

// 19 bytes, no terminating zero.
ZEVO_EXPORT extern const char ZEVO_CORE_STAMP[19];
const char ZEVO_CORE_STAMP[19] = {'Z', 'E', 'V', 'O', 'J', 'X', 'K', ':', '-', '6',
                                  '5', '8', '6', '5', '6', '9', '4', '1', ';'};
}
