#pragma once
// QR Code Model 2 symbols in 8-bit byte mode, levels M and L, versions 1 to
// 10 (ISO/IEC 18004). Level M is used whenever a version up to 10 holds the
// text; L only for texts too long for 10-M. Of the eight masks the one with
// the lowest penalty wins, the lower number on a tie. Pure functions; the
// field tables are built once and shared by every thread.

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace zevo::ui {

// Rows top to bottom, each a list of columns left to right; true is dark.
// The side is 4·version + 17.
using QrMatrix = std::vector<std::vector<bool>>;

// The text's UTF-8 form is longer than version 10-L holds (271 bytes).
class QrPayloadError : public std::invalid_argument {
 public:
  explicit QrPayloadError(std::size_t bytes);
  const char* name() const { return "data"; }
  std::size_t value() const { return bytes_; }

 private:
  std::size_t bytes_;
};

// The 2-bit indicator the format information carries.
enum class QrLevel : int { M = 0, L = 1 };

inline constexpr int kQrMinVersion = 1;
inline constexpr int kQrMaxVersion = 10;
inline constexpr std::size_t kQrMaxBytes = 271;

struct QrBlock {
  int total = 0;  // codewords
  int data = 0;   // of which data codewords
};

// One version's blocks at one level: one or two groups of equal blocks.
struct QrBlockLayout {
  int count1 = 0, total1 = 0, data1 = 0;
  int count2 = 0, total2 = 0, data2 = 0;
};

struct QrSymbol {
  int version = 0;
  QrLevel level = QrLevel::M;
  int mask = 0;
  QrMatrix modules;
};

// The symbol of `text` (its UTF-8 bytes, no ECI, no byte order mark).
// Throws QrPayloadError when it does not fit version 10-L.
QrSymbol encodeQrSymbol(std::string_view text);
// The module matrix alone.
QrMatrix encodeQr(std::string_view text);
// The symbol at one level and version, with its best mask; throws
// QrPayloadError when the text does not fit there.
QrSymbol qrEncodeAt(std::string_view text, QrLevel level, int version);

// The steps, exposed for tests.
const QrBlockLayout& qrBlockLayout(QrLevel level, int version);
int qrDataCodewords(QrLevel level, int version);
// Every block of one layout, the first group's first.
std::vector<QrBlock> qrExpandBlocks(const QrBlockLayout& layout);
// The final, interleaved codeword sequence of `bytes` for `version`.
std::vector<std::uint8_t> qrEncodeData(std::span<const std::uint8_t> bytes, int version,
                                       std::span<const QrBlock> blocks);
QrMatrix qrBuildMatrix(int version, QrLevel level, int mask,
                       std::span<const std::uint8_t> codewords);
int qrPenalty(const QrMatrix& m);
// The `count` error correction codewords of one block's data codewords.
std::vector<std::uint8_t> qrReedSolomon(std::span<const std::uint8_t> data, int count);
// The 15 format bits: level and mask, their BCH remainder (0x537), XOR 0x5412.
int qrFormatBits(QrLevel level, int mask);
// The 18 version bits of versions 7 and up: the version, its BCH remainder (0x1F25).
int qrVersionBits(int version);
// The mask kept for a list of scores in mask order: the first lowest.
int qrLowestPenaltyMask(std::span<const int> scores);

// GF(256) modulo 0x11D with α = 2: exp has 512 entries (the second half
// repeats the first 255, so a sum of two logarithms indexes it directly).
struct QrGaloisTables {
  std::array<std::uint8_t, 512> exp{};
  std::array<std::uint8_t, 256> log{};
};
const QrGaloisTables& qrGaloisTables();

}  // namespace zevo::ui
