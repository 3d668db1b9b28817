// The UI side's encoding and decoding: golden bytes shared with the core,
// serializer growth, reply actions, and a codec round trip of every row
// (UI encode -> core decode -> core encode -> UI decode).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/src/bridge/result_encoding.h"
#include "core/src/bridge/tests/golden_wire.h"
#include "core/src/bridge/wire_function.h"
#include "ui/base/native/core_api.h"
#include "ui/base/native/tests/sample_values.h"

namespace zevo::ui::native {
namespace {

namespace g = zevo::test::golden;
using Bytes = g::Bytes;

uint8_t* test_alloc(int32_t n) {
  return static_cast<uint8_t*>(std::malloc(n));
}
uint8_t* test_resize(uint8_t* p, int32_t, int32_t n) {
  return static_cast<uint8_t*>(std::realloc(p, n));
}
void test_free(uint8_t* p, int32_t) {
  std::free(p);
}
void release(uint8_t* p, int32_t) {
  std::free(p);
}

// SseSerializer calls only these three hooks, so no other member is set. The vector comes from
// malloc, which lets a test pass a finished one straight to std::free.
CoreWire malloc_wire() {
  CoreWire w;
  w.alloc = &test_alloc;
  w.resize = &test_resize;
  w.free = &test_free;
  return w;
}

// Encodes the values as one call's arguments and copies out the written length, not the whole
// capacity. Freeing f.data here relies on encode_arguments having finished s, whose destructor
// then leaves the vector alone.
template <class... A>
Bytes ui_encoded(const A&... v) {
  CoreWire w = malloc_wire();
  SseSerializer s(w);
  auto f = encode_arguments(s, v...);
  Bytes out(f.data, f.data + f.length);
  std::free(f.data);
  return out;
}

// Wraps a malloc copy of the bytes in a message that frees it on destruction, so b stays usable
// and each call gives an independent reply.
ReplyMessage reply(const Bytes& b) {
  // malloc(0) may return null, and a message with null data never calls its release. One spare
  // byte gives an empty reply a real buffer with length 0.
  auto* p = static_cast<uint8_t*>(std::malloc(b.size() ? b.size() : 1));
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  return ReplyMessage(p, static_cast<int32_t>(b.size()), &release);
}

// Puts action byte 0, which marks a value, ahead of the payload, so golden bytes that hold only
// the value can go through decode_reply like a whole reply.
template <class T>
T ui_decoded_value(const Bytes& payload) {
  Bytes b = {0};
  b.insert(b.end(), payload.begin(), payload.end());
  return decode_reply<T>(reply(b), true);
}

// Both directions are held against the same fixed bytes. A plain round trip would still pass if
// encoder and decoder were wrong in the same way.
template <class T>
void expect_golden(const T& value, const Bytes& bytes) {
  EXPECT_EQ(ui_encoded(value), bytes);
  EXPECT_EQ(ui_decoded_value<T>(bytes), value);
}

TEST(BindingCodec, WritesAndReadsTheGoldenBytes) {
  expect_golden(true, g::kBoolTrue);
  expect_golden(int32_t{-2}, g::kI32Minus2);
  // 2147483648 is 2^31, the first value a signed 32-bit integer cannot hold.
  expect_golden(uint32_t{2147483648u}, g::kU32Big);
  // Every byte of this value differs, so a wrong byte order cannot go unnoticed.
  expect_golden(uint64_t{0x0807060504030201ull}, g::kU64);
  expect_golden(3.141592653589793, g::kF64Pi);
  expect_golden(std::string(), g::kEmptyText);
  expect_golden(g::kCyrillic, g::cyrillic_text_bytes());
  expect_golden(std::optional<std::string>(), g::kAbsent);
  expect_golden(std::optional<std::string>("hi"), g::kPresentText);
  expect_golden(std::vector<Track>(), g::kEmptyList);
  expect_golden(std::vector<std::string>{"a", ""}, g::kTextList);
  expect_golden(g::track_without_artwork(), g::track_without_artwork_bytes());
  expect_golden(g::track_with_artwork(), g::track_with_artwork_bytes());
  expect_golden(g::import_preview(), g::import_preview_bytes());
  // Result-only forms.
  EXPECT_EQ(ui_decoded_value<uint16_t>(g::kU16Port), 50064);
  EXPECT_EQ(ui_decoded_value<float>(g::kF32Half), 0.5f);
  EXPECT_EQ(ui_decoded_value<Playlist>(g::playlist_bytes()), g::playlist());
  EXPECT_EQ(ui_decoded_value<FollowedArtist>(g::followed_artist_bytes()), g::followed_artist());
  EXPECT_EQ(ui_decoded_value<ArtistCount>(g::artist_count_bytes()), g::artist_count());
  EXPECT_EQ(ui_decoded_value<FileTotals>(g::file_totals_bytes()), g::file_totals());
  EXPECT_EQ(ui_decoded_value<ArtistInfo>(g::artist_info_bytes()), g::artist_info());
  EXPECT_EQ(ui_decoded_value<ImportStatus>(g::import_status_bytes()), g::import_status());
  EXPECT_EQ(ui_decoded_value<ListenTotals>(g::listen_totals_bytes()), g::listen_totals());
  EXPECT_EQ(ui_decoded_value<PlayerStatus>(g::player_status_bytes()), g::player_status());
  EXPECT_EQ(ui_decoded_value<TrackHeatmap>(g::heatmap_bytes()), g::heatmap());
  EXPECT_EQ(ui_decoded_value<Lyrics>(g::lyrics_bytes()), g::lyrics());
}

TEST(BindingCodec, SerializerGrowsFromEightBytes) {
  CoreWire w = malloc_wire();
  SseSerializer s(w);
  EXPECT_EQ(s.capacity(), 8);
  const std::string twenty(20, 'x');
  core::wire::encode(s, twenty);
  EXPECT_EQ(s.capacity(), 24);  // the length fit (0 + 4 < 8); the bytes took max(16, 24)
  core::wire::encode(s, true);
  EXPECT_EQ(s.capacity(), 48);  // a byte at a full vector doubles it
  auto f = s.finish();
  // 4 length bytes, 20 of text and 1 for the bool: the length counts what was written, not the
  // capacity of 48.
  EXPECT_EQ(f.length, 25);
  EXPECT_THROW(s.finish(), std::logic_error);
  // finish passed the vector to f, so s no longer frees it.
  std::free(f.data);
}

TEST(BindingCodec, NoArgumentCallsWriteNothing) {
  EXPECT_TRUE(ui_encoded().empty());
}

// The first byte of a reply is its action: 0 a value, 1 an error, 2 a closed stream, 3 a panic; 4
// stands for an unknown one. Errors and panics carry a text as a four-byte length, low byte first,
// and then its bytes, so 3, 0, 0, 0, 'b', 'a', 'd' reads as "bad".
TEST(BindingCodec, ReplyActions) {
  EXPECT_NO_THROW(decode_reply<void>(reply({0}), true));
  try {
    decode_reply<bool>(reply({1, 3, 0, 0, 0, 'b', 'a', 'd'}), true);
    FAIL();
  } catch (const BridgeError& e) {
    EXPECT_EQ(e.message(), "bad");
    EXPECT_EQ(e.code(), "bridge_error");
    EXPECT_STREQ(e.what(), "BridgeError(bad)");
  }
  try {
    // With false the row is declared unable to fail, so an error reply counts as malformed; its
    // text "x" must still show up in the message.
    decode_reply<bool>(reply({1, 1, 0, 0, 0, 'x'}), false);
    FAIL();
  } catch (const BridgeDecodeError& e) {
    EXPECT_NE(e.message().find("no error decoder: x"), std::string::npos) << e.message();
  }
  try {
    decode_reply<void>(reply({3, 1, 0, 0, 0, 'p'}), true);
    FAIL();
  } catch (const BridgePanic& e) {
    EXPECT_EQ(e.message(), "p");
  }
  EXPECT_THROW(decode_reply<void>(reply({2}), true), BridgeStreamClosed);
  try {
    decode_reply<void>(reply({4}), true);
    FAIL();
  } catch (const BridgeDecodeError& e) {
    EXPECT_EQ(e.message(), "Unsupported message (action=4)");
  }
  // An empty reply lacks even the action byte.
  EXPECT_THROW(decode_reply<void>(reply({}), true), BridgeDecodeError);
  EXPECT_THROW(decode_reply<void>(reply({0, 0}), true), BridgeDecodeError);  // surplus byte
  // The length of 1 is right, but 0xC3 opens a two-byte UTF-8 sequence that ends there, so it is
  // the text check that has to refuse it.
  EXPECT_THROW(decode_reply<std::string>(reply({0, 1, 0, 0, 0, 0xC3}), true), BridgeDecodeError);
}

// A long list of playlists read with its pages given back as it goes
// answers what any reply's reading does: the same lists, and the same
// failures for a cut, a surplus or an error.
TEST(BindingCodec, ALargePlaylistsReplyReadsAsAnyReply) {
  std::vector<core::Playlist> lists(3);
  lists[0] = {"p1", "Все песни", {}};
  for (int i = 0; i < 40'000; ++i)
    lists[0].tracks.push_back({"youtube", "id" + std::to_string(i), "Song " + std::to_string(i),
                               "Band", std::nullopt, 120.5,
                               "http://127.0.0.1:9/t/x/" + std::to_string(i)});
  // A list without tracks between two that have some makes the reader step over an empty one.
  lists[1] = {"p2", "", {}};
  lists[2] = {"p3", "Two", {lists[0].tracks[7], lists[0].tracks[9]}};
  Bytes whole = {0};
  const Bytes payload = ui_encoded(lists);
  whole.insert(whole.end(), payload.begin(), payload.end());
  // Each track's fixed texts "youtube", "Band" and the URL prefix alone take 7 + 4 + 23 = 34
  // bytes, so 40,000 tracks give at least 1,360,000, above the threshold of 1,048,576.
  ASSERT_GE(whole.size(), kLargeReplyBytes);
  Bytes surplus = whole;
  surplus.push_back(0);
  // The first list holds nearly all the bytes, so half the reply ends among its tracks.
  const Bytes cut(whole.begin(), whole.begin() + whole.size() / 2);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"whole", whole},
      {"cut in the middle", cut},
      {"a byte too many", surplus},
      {"an error", {1, 3, 0, 0, 0, 'b', 'a', 'd'}},
  };
  // Turns a read into a short text, so two readers can be compared even where both throw. It tells
  // lists from no lists but not their contents, which the last check of this test compares.
  auto outcome = [](auto read) -> std::string {
    try {
      return read() == std::vector<core::Playlist>{} ? "none" : "lists";
    } catch (const BridgeDecodeError& e) {
      return "malformed";
    } catch (const BridgeError& e) {
      return "error " + e.message();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The dropping reader gets a buffer of its own, because pages given back read as zeros
    // afterwards and the plain reader must see the bytes intact.
    ReplyMessage dropping = reply(c.bytes);
    const std::string expected =
        outcome([&] { return decode_reply<std::vector<core::Playlist>>(reply(c.bytes), true); });
    EXPECT_EQ(outcome([&] { return decode_playlists_dropping_read(dropping, true); }), expected);
  }
  // A fresh message again, since one that has been read with its pages dropped cannot be read
  // twice.
  ReplyMessage message = reply(whole);
  EXPECT_EQ(decode_playlists_dropping_read(message, true), lists);
}

// Read as a signed 16-bit number, these two bytes would be -1.
TEST(BindingCodec, StartEnginePortAboveInt16StaysPositive) {
  EXPECT_EQ(ui_decoded_value<uint16_t>({0xFF, 0xFF}), 65535);
}

// The results are thrown away without being awaited, so the exception has to come from the call
// itself and not from a later co_await. This holds only while nothing in the process has
// initialised the core.
TEST(BindingCodec, CallsBeforeInitialisationThrowAtOnce) {
  EXPECT_THROW((void)getSetting("k"), BridgeStateError);
  EXPECT_THROW((void)winAudioPoll(0), BridgeStateError);
}

// Every row: the UI's encoding of sample arguments decodes in the core to the
// same values, and the core's encoding of a sample value decodes in the UI.
template <class... A, size_t... I>
std::tuple<A...> sample_arguments(int seed, std::index_sequence<I...>) {
  // The seed goes up by one per position, so two arguments of the same type get different seeds
  // and a swapped pair can be noticed. Row 3 starts at 30 and goes on with 31 and 32.
  return std::tuple<A...>{zevo::test::sample<A>(seed + static_cast<int>(I))...};
}

// The function pointer is never called: it only lets the compiler deduce R and A from the row's
// signature, which is why the caller can pass null.
template <int Id, class R, class... A>
void round_trip_row(R (*)(A...)) {
  SCOPED_TRACE(std::string(core::ApiRow<Id>::name));
  std::tuple<A...> args = sample_arguments<A...>(Id * 10, std::index_sequence_for<A...>{});
  Bytes encoded = std::apply([](const auto&... a) { return ui_encoded(a...); }, args);
  auto decoded = core::bridge::decode_arguments<Id>(encoded.data(), encoded.size());
  EXPECT_TRUE(decoded == args);

  core::wire::HeapWriter out;
  if constexpr (std::is_void_v<R>) {
    core::bridge::encode_outcome(out, core::Status{});
    // A void success is the action byte alone, hence length 1. The message takes over the writer's
    // buffer and frees it through release.
    ReplyMessage m(out.release(), 1, &release);
    EXPECT_NO_THROW(decode_reply<void>(m, core::ApiRow<Id>::fallible));
  } else {
    R value = zevo::test::sample<R>(Id);
    core::bridge::encode_outcome(out, core::Result<R>(value));
    // Read before release(), because the order in which arguments are evaluated is not fixed and
    // the writer may not know its size once the buffer is gone.
    const auto len = static_cast<int32_t>(out.size());
    ReplyMessage m(out.release(), len, &release);
    EXPECT_TRUE(decode_reply<R>(m, core::ApiRow<Id>::fallible) == value);
  }

  // An error of the row travels as its report text.
  core::wire::HeapWriter err;
  core::bridge::encode_outcome(err, core::Result<R>(core::fail("не реализовано")));
  const auto err_len = static_cast<int32_t>(err.size());
  ReplyMessage em(err.release(), err_len, &release);
  // The core encodes the error the same way for both kinds of row; the fallible flag decides
  // whether the UI reports it as the row's error or as a reply it cannot decode.
  if (core::ApiRow<Id>::fallible) {
    EXPECT_THROW(decode_reply<R>(em, true), BridgeError);
  } else {
    EXPECT_THROW(decode_reply<R>(em, false), BridgeDecodeError);
  }
}

// The sequence counts from 0 and row ids from 1, hence the + 1: with N functions it covers rows 1
// to N, in order.
template <int... Ids>
void round_trip_rows(std::integer_sequence<int, Ids...>) {
  (round_trip_row<Ids + 1>(static_cast<typename core::ApiRow<Ids + 1>::Fn*>(nullptr)), ...);
}

// Rows are found by counting, so ids have to run up to kApiFunctionCount without a gap; a row
// added at the end is covered once the count includes it.
TEST(BindingCodec, EveryRowRoundTrips) {
  round_trip_rows(std::make_integer_sequence<int, core::kApiFunctionCount>{});
}

}  // namespace
}  // namespace zevo::ui::native
