#pragma once
// The bridge runtime's C ABI, exported by libzevo_core. Any client drives the
// core through these: it installs a post function, allocates argument buffers
// in the core's allocator and takes reply messages that the core posts.

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One reply. The receiver that accepts it owns `data` and must call
// release(data, len) exactly once; the struct itself lives only for the post
// call, so copy its fields.
typedef struct ZevoMessage {
  uint8_t* data;
  int32_t len;
  void (*release)(uint8_t* data, int32_t len);
} ZevoMessage;

// Called on core threads, several at once. True: the receiver took the buffer
// and will call release; false: it did not (the core frees the buffer).
typedef bool (*ZevoPostFn)(int64_t port, ZevoMessage* message);

// The result of core_ffi_dispatch_sync: the caller owns it and frees it with
// zevo_bridge_free_sync_result. An empty result (len 0) must not be read.
typedef struct ZevoSyncResult {
  uint8_t* data;
  int32_t len;
} ZevoSyncResult;

void zevo_bridge_set_post(ZevoPostFn post);
uint8_t* zevo_bridge_alloc(int32_t capacity);
uint8_t* zevo_bridge_resize(uint8_t* buffer, int32_t old_capacity, int32_t new_capacity);
void zevo_bridge_free(uint8_t* buffer, int32_t capacity);
void zevo_bridge_free_sync_result(uint8_t* data, int32_t len);
// Hands out one shutdown callback; when every callback handed out has run,
// posting discards replies silently (their buffers are still freed).
void (*zevo_bridge_shutdown_callback(void))(void);

// The core's dispatcher exports.
void core_ffi_dispatch(int32_t function_id, int64_t reply_port, uint8_t* buffer,
                       int32_t buffer_capacity, int32_t data_length);
ZevoSyncResult core_ffi_dispatch_sync(int32_t function_id, uint8_t* buffer,
                                      int32_t buffer_capacity, int32_t data_length);
int32_t core_content_hash(void);
void core_deliver_callback_output(int32_t call_id, uint8_t* buffer, int32_t buffer_capacity,
                                  int32_t data_length);

#ifdef __cplusplus
}
#endif

#define ZEVO_EXPORT __attribute__((visibility("default")))
