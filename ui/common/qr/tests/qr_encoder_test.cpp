// The QR encoder: level and version choice by UTF-8 length, the block
// table, Reed-Solomon codewords, format and version information, the mask
// choice and penalty, and round trips through zbar at every version and
// level and for the sign-in payloads.
#include "ui/common/qr/qr_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/common/qr/tests/qr_scan.h"

using namespace zevo::ui;
using zevo::ui::testing::scanQr;

namespace {

std::string bytesOf(std::size_t n, char fill = 'a') {
  return std::string(n, fill);
}

// A text of exactly `n` bytes mixing ASCII, Cyrillic, an emoji and raw bytes
// that are no UTF-8 at all, so the round trips cover every byte value class.
std::string mixedBytes(std::size_t n) {
  static const std::string pattern = std::string("VORODU:") + "\xd0\x9f\xd1\x80\xd0\xb8" +
                                     "\xf0\x9f\x8e\xb5" + std::string("\x00\xff\x80\x7f", 4) +
                                     "0123456789";
  std::string s;
  while (s.size() < n) s += pattern;
  s.resize(n);
  return s;
}

// The 15 format bits as the matrix carries them, in both copies.
std::pair<int, int> formatCopies(const QrMatrix& m) {
  const int n = static_cast<int>(m.size());
  int a = 0, b = 0;
  auto put = [](int& v, int i, bool bit) { v |= int(bit) << i; };
  for (int i = 0; i <= 5; ++i) put(a, i, m[i][8]);
  put(a, 6, m[7][8]);
  put(a, 7, m[8][8]);
  put(a, 8, m[8][7]);
  for (int i = 9; i < 15; ++i) put(a, i, m[8][14 - i]);
  for (int i = 0; i < 8; ++i) put(b, i, m[8][n - 1 - i]);
  for (int i = 8; i < 15; ++i) put(b, i, m[n - 15 + i][8]);
  return {a, b};
}

std::pair<int, int> versionCopies(const QrMatrix& m) {
  const int n = static_cast<int>(m.size());
  int topRight = 0, bottomLeft = 0;
  for (int i = 0; i < 18; ++i) {
    const int a = n - 11 + i % 3, b = i / 3;
    topRight |= int(m[b][a]) << i;
    bottomLeft |= int(m[a][b]) << i;
  }
  return {topRight, bottomLeft};
}

}  // namespace

TEST(QrEncoder, LevelAndVersionByByteCount) {
  struct Case {
    std::size_t bytes;
    int version;
    QrLevel level;
  } cases[] = {
      {0, 1, QrLevel::M},    {14, 1, QrLevel::M},  {15, 2, QrLevel::M},  {26, 2, QrLevel::M},
      {27, 3, QrLevel::M},   {42, 3, QrLevel::M},  {62, 4, QrLevel::M},  {84, 5, QrLevel::M},
      {106, 6, QrLevel::M},  {122, 7, QrLevel::M}, {152, 8, QrLevel::M}, {180, 9, QrLevel::M},
      {213, 10, QrLevel::M}, {214, 9, QrLevel::L}, {230, 9, QrLevel::L}, {231, 10, QrLevel::L},
      {271, 10, QrLevel::L},
  };
  for (const Case& c : cases) {
    const QrSymbol s = encodeQrSymbol(bytesOf(c.bytes));
    EXPECT_EQ(s.version, c.version) << c.bytes;
    EXPECT_EQ(s.level, c.level) << c.bytes;
    EXPECT_EQ(s.modules.size(), std::size_t(4 * c.version + 17)) << c.bytes;
  }
}

TEST(QrEncoder, TooLongIsRefusedWithItsByteCount) {
  try {
    encodeQr(bytesOf(272));
    FAIL() << "272 bytes were encoded";
  } catch (const QrPayloadError& e) {
    EXPECT_STREQ(e.name(), "data");
    EXPECT_EQ(e.value(), 272u);
    EXPECT_STREQ(e.what(), "Payload exceeds supported QR Versions 1–10 (max 271 bytes)");
  }
  EXPECT_THROW(qrEncodeAt(bytesOf(15), QrLevel::M, 1), QrPayloadError);
  EXPECT_THROW(qrEncodeAt("", QrLevel::M, 11), QrPayloadError);
}

TEST(QrEncoder, LengthIsCountedInUtf8Bytes) {
  // Seven Cyrillic letters are 14 bytes; eight are 16, past version 1-M's
  // 14, though only eight characters.
  EXPECT_EQ(encodeQrSymbol("Приветы").version, 1);
  const QrSymbol eight = encodeQrSymbol("Приветик");
  EXPECT_EQ(eight.version, 2);
  EXPECT_EQ(scanQr(eight.modules), std::string("Приветик"));
}

TEST(QrEncoder, DataCodewordsOfTheBlockTable) {
  const std::vector<int> m = {16, 28, 44, 64, 86, 108, 124, 154, 182, 216};
  const std::vector<int> l = {19, 34, 55, 80, 108, 136, 156, 194, 232, 274};
  for (int v = 1; v <= 10; ++v) {
    EXPECT_EQ(qrDataCodewords(QrLevel::M, v), m[v - 1]) << v;
    EXPECT_EQ(qrDataCodewords(QrLevel::L, v), l[v - 1]) << v;
  }
  const std::vector<QrBlock> b = qrExpandBlocks(qrBlockLayout(QrLevel::M, 9));
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b[0].total, 58);
  EXPECT_EQ(b[2].data, 36);
  EXPECT_EQ(b[3].total, 59);
  EXPECT_EQ(b[4].data, 37);
}

TEST(QrEncoder, EmptyTextIsModeCountTerminatorAndPads) {
  const auto blocks = qrExpandBlocks(qrBlockLayout(QrLevel::M, 1));
  const std::vector<std::uint8_t> cw = qrEncodeData({}, 1, blocks);
  ASSERT_EQ(cw.size(), 26u);
  const std::vector<std::uint8_t> data(cw.begin(), cw.begin() + 16);
  std::vector<std::uint8_t> expected = {0x40, 0x00};
  while (expected.size() < 16) expected.push_back(expected.size() % 2 == 0 ? 0xEC : 0x11);
  EXPECT_EQ(data, expected);
  EXPECT_EQ(scanQr(encodeQr("")), std::string());
}

TEST(QrEncoder, ReedSolomonOfAPublishedBlock) {
  // "HELLO WORLD", version 1-M: its 16 data codewords and 10 error
  // correction codewords as the standard's worked example gives them.
  const std::vector<std::uint8_t> data = {0x20, 0x5B, 0x0B, 0x78, 0xD1, 0x72, 0xDC, 0x4D,
                                          0x43, 0x40, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
  const std::vector<std::uint8_t> ecc = {0xC4, 0x23, 0x27, 0x77, 0xEB,
                                         0xD7, 0xE7, 0xE2, 0x5D, 0x17};
  EXPECT_EQ(qrReedSolomon(data, 10), ecc);
  const QrGaloisTables& t = qrGaloisTables();
  EXPECT_EQ(t.exp[8], 0x1D);
  EXPECT_EQ(t.exp[255], 1);
  EXPECT_EQ(t.log[0x1D], 8);
}

TEST(QrEncoder, InterleavesDataThenErrorCorrectionAcrossBlocks) {
  // Version 5-M: two blocks of 43 data and 24 error correction codewords.
  const std::string text = mixedBytes(84);
  const auto blocks = qrExpandBlocks(qrBlockLayout(QrLevel::M, 5));
  const std::vector<std::uint8_t> cw =
      qrEncodeData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 5, blocks);
  ASSERT_EQ(cw.size(), 134u);
  // The first data codeword of each block: block 1 starts with the mode and
  // count, block 2 is the stream from codeword 43 on.
  EXPECT_EQ(cw[0], 0x45);  // 0100 and the high nibble of 84
  const std::uint8_t secondStart =
      static_cast<std::uint8_t>(((text[41] & 0x0F) << 4) | ((text[42] >> 4) & 0x0F));
  EXPECT_EQ(cw[1], secondStart);
}

TEST(QrEncoder, FormatAndVersionBits) {
  EXPECT_EQ(qrFormatBits(QrLevel::M, 0), 0b101010000010010);
  EXPECT_EQ(qrFormatBits(QrLevel::L, 0), 0b111011111000100);
  EXPECT_EQ(qrFormatBits(QrLevel::L, 7), 0b110100101110110);
  EXPECT_EQ(qrFormatBits(QrLevel::M, 5), 0b100000011001110);
  EXPECT_EQ(qrVersionBits(7), 0x07C94);
  EXPECT_EQ(qrVersionBits(8), 0x085BC);
  EXPECT_EQ(qrVersionBits(9), 0x09A99);
  EXPECT_EQ(qrVersionBits(10), 0x0A4D3);
  for (std::size_t n : {0, 100, 250}) {
    const QrSymbol s = encodeQrSymbol(bytesOf(n, 'q'));
    const auto [a, b] = formatCopies(s.modules);
    EXPECT_EQ(a, qrFormatBits(s.level, s.mask)) << n;
    EXPECT_EQ(b, a) << n;
    EXPECT_TRUE(s.modules[4 * s.version + 9][8]) << n;  // the dark module
  }
}

TEST(QrEncoder, VersionBlocksFromSevenOn) {
  for (int v = 7; v <= 10; ++v) {
    const QrSymbol s = qrEncodeAt(mixedBytes(40), QrLevel::M, v);
    const auto [topRight, bottomLeft] = versionCopies(s.modules);
    EXPECT_EQ(topRight, qrVersionBits(v)) << v;
    EXPECT_EQ(bottomLeft, qrVersionBits(v)) << v;
  }
  // Below 7 the same cells carry data: two texts differ there.
  const auto a = versionCopies(qrEncodeAt(mixedBytes(40), QrLevel::M, 6).modules);
  const auto b = versionCopies(qrEncodeAt(bytesOf(40, 'z'), QrLevel::M, 6).modules);
  EXPECT_NE(a, b);
}

TEST(QrEncoder, PenaltyOfSmallFixtures) {
  const QrMatrix light(21, std::vector<bool>(21, false)), dark(21, std::vector<bool>(21, true));
  // Runs 2 × 21 × (3 + 16), blocks 400 × 3, balance 90 (0 %) or 100 (100 %).
  EXPECT_EQ(qrPenalty(light), 798 + 1200 + 90);
  EXPECT_EQ(qrPenalty(dark), 798 + 1200 + 100);
  QrMatrix board(21, std::vector<bool>(21));
  for (int r = 0; r < 21; ++r)
    for (int c = 0; c < 21; ++c) board[r][c] = (r + c) % 2 == 0;
  EXPECT_EQ(qrPenalty(board), 0);
  // One finder-like window at the start of the first row.
  const bool finder[11] = {false, false, false, false, true, false, true, true, true, false, true};
  for (int c = 0; c < 11; ++c) board[0][c] = finder[c];
  EXPECT_EQ(qrPenalty(board), 40);
  // The same read from the other side (1011101 then four light).
  QrMatrix flipped = board;
  for (auto& row : flipped) std::reverse(row.begin(), row.end());
  EXPECT_EQ(qrPenalty(flipped), 40);
}

TEST(QrEncoder, LowestMaskWinsTies) {
  struct Case {
    std::vector<int> scores;
    int mask;
  } cases[] = {
      {{9, 5, 5, 7, 8, 9, 9, 9}, 1},
      {{4, 4, 4, 4, 4, 4, 4, 4}, 0},
      {{9, 9, 9, 9, 9, 9, 3, 3}, 6},
      {{5, 6, 7, 8, 9, 10, 11, 2}, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(qrLowestPenaltyMask(c.scores), c.mask);
  // The encoder keeps the first lowest of its eight candidates; this text's
  // best score is shared by two masks.
  const std::string text = "VORODU:836467";  // masks 3 and 6 both score 309
  const QrSymbol s = encodeQrSymbol(text);
  const auto blocks = qrExpandBlocks(qrBlockLayout(s.level, s.version));
  const auto cw = qrEncodeData({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                               s.version, blocks);
  std::vector<int> scores;
  for (int mask = 0; mask < 8; ++mask)
    scores.push_back(qrPenalty(qrBuildMatrix(s.version, s.level, mask, cw)));
  const int best = *std::min_element(scores.begin(), scores.end());
  ASSERT_EQ(std::count(scores.begin(), scores.end(), best), 2);
  EXPECT_EQ(s.mask, qrLowestPenaltyMask(scores));
  EXPECT_EQ(s.modules, qrBuildMatrix(s.version, s.level, s.mask, cw));
}

TEST(QrEncoder, EveryVersionAtBothLevelsReadsBack) {
  for (QrLevel level : {QrLevel::M, QrLevel::L})
    for (int v = 1; v <= 10; ++v) {
      // The longest text the version holds at the level.
      const std::size_t capacity =
          static_cast<std::size_t>(qrDataCodewords(level, v)) - (v <= 9 ? 2 : 3);
      const std::string text = mixedBytes(capacity);
      const QrSymbol s = qrEncodeAt(text, level, v);
      ASSERT_EQ(s.modules.size(), std::size_t(4 * v + 17));
      EXPECT_EQ(scanQr(s.modules), text) << "version " << v << (level == QrLevel::M ? "-M" : "-L");
      EXPECT_THROW(qrEncodeAt(mixedBytes(capacity + 1), level, v), QrPayloadError);
    }
}

TEST(QrEncoder, SignInPayloadsReadBack) {
  for (std::size_t code = 8; code <= 32; ++code) {
    std::string payload = "VORODU:";
    for (std::size_t i = 0; i < code; ++i)
      payload += "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"[(i * 7 + code) % 32];
    const QrSymbol s = encodeQrSymbol(payload);
    EXPECT_EQ(s.level, QrLevel::M);
    EXPECT_EQ(s.version, payload.size() <= 26 ? 2 : 3) << payload.size();
    EXPECT_EQ(scanQr(s.modules), payload);
  }
}
