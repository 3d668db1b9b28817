/*
 * Turns a byte string into a QR module matrix. The entry point picks a level and version by
 * length, the codewords are built once for that choice, and eight masked matrices are made from
 * them and scored. Each matrix is drawn in a fixed order, function patterns first, because the
 * codewords flow into whatever cells are still unset. Apart from constant tables, one of them
 * computed on first use, no state outlives a call.
 */
#include "ui/common/qr/qr_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace zevo::ui {
namespace {

// ISO/IEC 18004 error correction blocks, versions 1 to 10.
constexpr QrBlockLayout kBlocksM[10] = {
    {1, 26, 16},
    {1, 44, 28},
    {1, 70, 44},
    {2, 50, 32},
    {2, 67, 43},
    {4, 43, 27},
    {4, 49, 31},
    {2, 60, 38, 2, 61, 39},
    {3, 58, 36, 2, 59, 37},
    {4, 69, 43, 1, 70, 44},
};
// Rows hold block count, total and data codewords for one or two groups. Version 10 has 2 × 68 + 2
// × 69 = 274 data codewords; fields left out are zero and add no blocks.
constexpr QrBlockLayout kBlocksL[10] = {
    {1, 26, 19}, {1, 44, 34}, {1, 70, 55},  {1, 100, 80},  {1, 134, 108},
    {2, 86, 68}, {2, 98, 78}, {2, 121, 97}, {2, 146, 116}, {2, 86, 68, 2, 87, 69},
};

// Alignment pattern centres by version (none for version 1).
const std::vector<int>& alignmentCentres(int version) {
  static const std::vector<int> table[10] = {
      {},      {6, 18},     {6, 22},     {6, 26},     {6, 30},
      {6, 34}, {6, 22, 38}, {6, 24, 42}, {6, 26, 46}, {6, 28, 50},
  };
  // The index is not clamped, so the caller must keep version within 1..10.
  return table[version - 1];
}

// Multiplies by adding logarithms: 2 × 0x80 gives 1 + 7 = 8, and exp[8] is 0x1D. Zero has no
// logarithm and must be caught first. The largest sum is 508, within the doubled exp table.
std::uint8_t gfMul(std::uint8_t a, std::uint8_t b) {
  if (a == 0 || b == 0) return 0;
  const QrGaloisTables& t = qrGaloisTables();
  return t.exp[t.log[a] + t.log[b]];
}

// Bits appended most significant first.
class BitBuffer {
 public:
  // A new zero byte starts at every eighth bit, so a partly filled last byte already ends in
  // zeros: 0100 alone is stored as 0x40.
  void append(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (length_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1u) bytes_.back() |= static_cast<std::uint8_t>(0x80u >> (length_ % 8));
      ++length_;
    }
  }
  std::size_t length() const { return length_; }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t length_ = 0;
};

// The wider count from version 10 on costs one more byte of capacity.
int countBits(int version) {
  return version <= 9 ? 8 : 16;
}

// The divisor of degree `degree`, highest coefficient (always 1) left out.
std::vector<std::uint8_t> generator(int degree) {
  // Starts from the polynomial 1 and multiplies by (x + root) for the roots 1, 2, 4 and so on. For
  // degree 2, {0, 1} becomes {1, 1} and then {3, 2}, which is x² + 3x + 2 without its leading
  // term.
  std::vector<std::uint8_t> g(static_cast<std::size_t>(degree), 0);
  g.back() = 1;
  std::uint8_t root = 1;
  for (int i = 0; i < degree; ++i) {
    for (std::size_t j = 0; j < g.size(); ++j) {
      g[j] = gfMul(g[j], root);
      if (j + 1 < g.size()) g[j] ^= g[j + 1];
    }
    root = gfMul(root, 2);
  }
  return g;
}

std::vector<std::uint8_t> remainder(std::span<const std::uint8_t> data,
                                    const std::vector<std::uint8_t>& g) {
  if (g.empty()) return {};
  std::vector<std::uint8_t> r(g.size(), 0);
  for (std::uint8_t b : data) {
    // One step of long division. The divisor's leading coefficient is 1, so the factor is the
    // quotient term itself; the rotation drops the cancelled term, and XOR serves as subtraction.
    const std::uint8_t factor = b ^ r.front();
    std::rotate(r.begin(), r.begin() + 1, r.end());
    r.back() = 0;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] ^= gfMul(g[i], factor);
  }
  return r;
}

// True where the mask flips a data module. At row 1, column 2, mask 0 does not hold (3 is odd) but
// mask 3 does (3 divides by 3).
bool maskHolds(int mask, int row, int col) {
  switch (mask) {
    case 0:
      return (row + col) % 2 == 0;
    case 1:
      return row % 2 == 0;
    case 2:
      return col % 3 == 0;
    case 3:
      return (row + col) % 3 == 0;
    case 4:
      return (row / 2 + col / 3) % 2 == 0;
    case 5:
      return (row * col) % 2 + (row * col) % 3 == 0;
    case 6:
      return ((row * col) % 2 + (row * col) % 3) % 2 == 0;
    default:
      return ((row + col) % 2 + (row * col) % 3) % 2 == 0;
  }
}

// The matrix while it is built: unset cells read as light at the end.
class Grid {
 public:
  explicit Grid(int side) : side_(side), cells_(static_cast<std::size_t>(side * side)) {}
  int side() const { return side_; }
  // Set means claimed, whatever the colour. Alignment, timing and codeword placement rely on this
  // to step around what is already drawn.
  bool isSet(int row, int col) const { return cells_[index(row, col)].has_value(); }
  void set(int row, int col, bool dark) {
    // Writes past the edge are dropped, which lets drawFinder() draw its separator all round even
    // in a corner.
    if (row < 0 || col < 0 || row >= side_ || col >= side_) return;
    cells_[index(row, col)] = dark;
  }
  QrMatrix matrix() const {
    QrMatrix m(static_cast<std::size_t>(side_), std::vector<bool>(static_cast<std::size_t>(side_)));
    for (int r = 0; r < side_; ++r)
      for (int c = 0; c < side_; ++c) m[r][c] = cells_[index(r, c)].value_or(false);
    return m;
  }

 private:
  std::size_t index(int row, int col) const { return static_cast<std::size_t>(row * side_ + col); }
  int side_;
  std::vector<std::optional<bool>> cells_;
};

// A finder pattern with its separator, `top`/`left` the 7 × 7 corner.
void drawFinder(Grid& g, int top, int left) {
  for (int dr = -1; dr <= 7; ++dr)
    for (int dc = -1; dc <= 7; ++dc) {
      // The ring number counted from the centre: 0 and 1 are the dark core, 2 the light ring, 3
      // the dark ring and 4 the light separator.
      const int d = std::max(std::abs(dr - 3), std::abs(dc - 3));
      g.set(top + dr, left + dc, d != 2 && d <= 3);
    }
}

void drawFormat(Grid& g, QrLevel level, int mask) {
  const int bits = qrFormatBits(level, mask);
  const int n = g.side();
  auto bit = [&](int i) { return ((bits >> i) & 1) != 0; };
  // Around the top-left finder.
  for (int i = 0; i <= 5; ++i) g.set(i, 8, bit(i));
  // Row 6 and column 6 belong to the timing patterns, so this copy jumps from row 5 to row 7 and
  // later from column 7 to column 5.
  g.set(7, 8, bit(6));
  g.set(8, 8, bit(7));
  g.set(8, 7, bit(8));
  for (int i = 9; i < 15; ++i) g.set(8, 14 - i, bit(i));
  // Beside the top-right and bottom-left finders.
  for (int i = 0; i < 8; ++i) g.set(8, n - 1 - i, bit(i));
  for (int i = 8; i < 15; ++i) g.set(n - 15 + i, 8, bit(i));
  // This cell lies just above the bottom-left copy and is dark whatever the format bits are.
  g.set(n - 8, 8, true);
}

void drawVersion(Grid& g, int version) {
  if (version < 7) return;
  const int bits = qrVersionBits(version);
  const int n = g.side();
  for (int i = 0; i < 18; ++i) {
    const bool dark = ((bits >> i) & 1) != 0;
    // A block of 3 × 6 cells right beside the finder's separator: in version 7 the side is 45 and
    // a runs over 34 to 36, with the separator at 37.
    const int a = n - 11 + i % 3, b = i / 3;
    g.set(b, a, dark);  // top right
    g.set(a, b, dark);  // bottom left
  }
}

// Walks two-column strips from the right edge, alternately upwards and downwards, taking the right
// cell of each row first.
void placeCodewords(Grid& g, int mask, std::span<const std::uint8_t> codewords) {
  const int n = g.side();
  const std::size_t totalBits = codewords.size() * 8;
  std::size_t i = 0;
  bool upward = true;
  for (int right = n - 1; right >= 1; right -= 2) {
    // Column 6 is the vertical timing pattern; stepping over it makes the remaining strips 5/4,
    // 3/2 and 1/0.
    if (right == 6) right = 5;
    for (int step = 0; step < n; ++step) {
      const int row = upward ? n - 1 - step : step;
      for (int j = 0; j < 2; ++j) {
        const int col = right - j;
        if (g.isSet(row, col)) continue;
        // Some versions have a few more free cells than codeword bits. Those count as light, yet
        // are still masked like the rest.
        bool dark = false;
        if (i < totalBits) dark = ((codewords[i / 8] >> (7 - i % 8)) & 1) != 0;
        ++i;
        g.set(row, col, dark != maskHolds(mask, row, col));
      }
    }
    upward = !upward;
  }
}

}  // namespace

QrPayloadError::QrPayloadError(std::size_t bytes)
    : std::invalid_argument("Payload exceeds supported QR Versions 1–10 (max 271 bytes)"),
      bytes_(bytes) {}

const QrGaloisTables& qrGaloisTables() {
  static const QrGaloisTables tables = [] {
    QrGaloisTables t;
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      t.exp[i] = static_cast<std::uint8_t>(x);
      t.log[x] = static_cast<std::uint8_t>(i);
      x <<= 1;
      // Reduces the power back to eight bits: 0x80 doubles to 0x100, which becomes 0x1D.
      if (x & 0x100) x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) t.exp[i] = t.exp[i - 255];
    // A placeholder: zero is no power of 2, and gfMul() returns before looking it up.
    t.log[0] = 0;
    return t;
  }();
  return tables;
}

const QrBlockLayout& qrBlockLayout(QrLevel level, int version) {
  // An out-of-range version silently gets the nearest row, 11 that of 10, so callers that must
  // refuse it check the range first.
  return (level == QrLevel::M ? kBlocksM
                              : kBlocksL)[std::clamp(version, kQrMinVersion, kQrMaxVersion) - 1];
}

int qrDataCodewords(QrLevel level, int version) {
  const QrBlockLayout& s = qrBlockLayout(level, version);
  return s.count1 * s.data1 + s.count2 * s.data2;
}

std::vector<QrBlock> qrExpandBlocks(const QrBlockLayout& layout) {
  std::vector<QrBlock> blocks;
  for (int i = 0; i < layout.count1; ++i) blocks.push_back({layout.total1, layout.data1});
  for (int i = 0; i < layout.count2; ++i) blocks.push_back({layout.total2, layout.data2});
  return blocks;
}

// The blocks must be those of the same version, since they alone set the capacity. Empty input on
// 1-M gives mode, count and terminator as 0x40 0x00, then 14 pad bytes.
std::vector<std::uint8_t> qrEncodeData(std::span<const std::uint8_t> bytes, int version,
                                       std::span<const QrBlock> blocks) {
  std::size_t dataCodewords = 0;
  for (const QrBlock& b : blocks) dataCodewords += static_cast<std::size_t>(b.data);
  const std::size_t capacity = dataCodewords * 8;
  BitBuffer buf;
  buf.append(0b0100, 4);
  buf.append(static_cast<std::uint32_t>(bytes.size()), countBits(version));
  for (std::uint8_t b : bytes) buf.append(b, 8);
  if (buf.length() > capacity) throw QrPayloadError(bytes.size());
  buf.append(0, static_cast<int>(std::min<std::size_t>(4, capacity - buf.length())));
  if (buf.length() % 8 != 0) buf.append(0, static_cast<int>(8 - buf.length() % 8));
  std::vector<std::uint8_t>& data = buf.bytes();
  // XOR with 0xEC ^ 0x11 switches the pad between those two values, starting with 0xEC.
  for (std::uint8_t pad = 0xEC; data.size() < dataCodewords; pad ^= 0xEC ^ 0x11)
    data.push_back(pad);

  std::vector<std::vector<std::uint8_t>> dataBlocks, eccBlocks;
  std::size_t at = 0;
  for (const QrBlock& b : blocks) {
    // A view into the buffer, valid because nothing is appended to it after the padding.
    std::span<const std::uint8_t> d(data.data() + at, static_cast<std::size_t>(b.data));
    at += d.size();
    dataBlocks.emplace_back(d.begin(), d.end());
    eccBlocks.push_back(qrReedSolomon(d, b.total - b.data));
  }
  std::vector<std::uint8_t> out;
  auto interleave = [&out](const std::vector<std::vector<std::uint8_t>>& groups) {
    std::size_t longest = 0;
    for (const auto& g : groups) longest = std::max(longest, g.size());
    // Takes the first codeword of every block, then the second, and so on; shorter blocks drop out
    // at the end. In 8-M index 38 exists just in the two blocks of 39.
    for (std::size_t i = 0; i < longest; ++i)
      for (const auto& g : groups)
        if (i < g.size()) out.push_back(g[i]);
  };
  interleave(dataBlocks);
  interleave(eccBlocks);
  return out;
}

std::vector<std::uint8_t> qrReedSolomon(std::span<const std::uint8_t> data, int count) {
  // generator() needs at least one coefficient to start from, so a count of zero or less ends
  // here.
  if (count <= 0) return {};
  return remainder(data, generator(count));
}

int qrFormatBits(QrLevel level, int mask) {
  const int data = (static_cast<int>(level) << 3) | (mask & 7);
  int rem = data;
  // Bitwise division by 0x537: when bit 9 is set, the shift would carry it to bit 10, and the XOR
  // cancels it there, so the remainder stays within ten bits.
  for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
  // The XOR keeps the pattern from being blank: level M with mask 0 has data and remainder 0 and
  // yields 0x5412 itself.
  return ((data << 10) | (rem & 0x3FF)) ^ 0x5412;
}

int qrVersionBits(int version) {
  int rem = version;
  // The same division with a 12-bit remainder; version 7 leaves 0xC94 and gives 0x07C94.
  for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
  return (version << 12) | (rem & 0xFFF);
}

QrMatrix qrBuildMatrix(int version, QrLevel level, int mask,
                       std::span<const std::uint8_t> codewords) {
  const int n = 4 * version + 17;
  Grid g(n);
  drawFinder(g, 0, 0);
  drawFinder(g, n - 7, 0);
  drawFinder(g, 0, n - 7);
  const std::vector<int>& centres = alignmentCentres(version);
  for (int r : centres)
    for (int c : centres) {
      // Centres that fall on the three finders are skipped. This must run before the timing
      // patterns: in version 7 the centre (6, 22) lies on the timing row and would otherwise count
      // as taken.
      if (g.isSet(r, c)) continue;
      for (int dr = -2; dr <= 2; ++dr)
        for (int dc = -2; dc <= 2; ++dc)
          g.set(r + dr, c + dc, std::max(std::abs(dr), std::abs(dc)) != 1);
    }
  for (int i = 8; i <= n - 9; ++i) {
    if (!g.isSet(6, i)) g.set(6, i, i % 2 == 0);
    if (!g.isSet(i, 6)) g.set(i, 6, i % 2 == 0);
  }
  // Format and version cells have to be claimed before the codewords, or data would flow into
  // them.
  drawFormat(g, level, mask);
  drawVersion(g, version);
  placeCodewords(g, mask, codewords);
  return g.matrix();
}

int qrPenalty(const QrMatrix& m) {
  const int n = static_cast<int>(m.size());
  if (n == 0) return 0;
  auto at = [&m](int r, int c, bool columns) { return columns ? m[c][r] : m[r][c]; };
  int score = 0;
  for (bool columns : {false, true}) {
    for (int line = 0; line < n; ++line) {
      int run = 1;
      // Runs one step past the line's end so that the last run is closed and scored too. A run of
      // 5 costs 3, a run of 7 costs 5.
      for (int i = 1; i <= n; ++i) {
        if (i < n && at(line, i, columns) == at(line, i - 1, columns)) {
          ++run;
          continue;
        }
        if (run >= 5) score += 3 + (run - 5);
        run = 1;
      }
      // Finder-like windows: 0000 1011101 or 1011101 0000.
      static constexpr bool kCore[7] = {true, false, true, true, true, false, true};
      for (int s = 0; s + 11 <= n; ++s) {
        bool before = true, after = true;
        for (int k = 0; k < 4; ++k) {
          before = before && !at(line, s + k, columns);
          after = after && !at(line, s + 7 + k, columns);
        }
        bool coreBefore = before, coreAfter = after;
        for (int k = 0; k < 7 && (coreBefore || coreAfter); ++k) {
          coreBefore = coreBefore && at(line, s + 4 + k, columns) == kCore[k];
          coreAfter = coreAfter && at(line, s + k, columns) == kCore[k];
        }
        if (coreBefore || coreAfter) score += 40;
      }
    }
  }
  // Overlapping squares count separately, so a uniform 3 × 3 area holds four and costs 12.
  for (int r = 0; r + 1 < n; ++r)
    for (int c = 0; c + 1 < n; ++c) {
      const bool v = m[r][c];
      if (m[r][c + 1] == v && m[r + 1][c] == v && m[r + 1][c + 1] == v) score += 3;
    }
  long dark = 0;
  for (const auto& row : m) dark += std::count(row.begin(), row.end(), true);
  const long k = (20 * dark) / (static_cast<long>(n) * n);  // floor(percent / 5)
  // The dark share is compared at the multiples of 5 % on either side of it, and the nearer to 50
  // counts: 43 % lies between 40 and 45, so d is 5 and the cost 10, while 47 % costs nothing.
  const long d = std::min(std::labs(5 * k - 50), std::labs(5 * k + 5 - 50));
  score += static_cast<int>(10 * d / 5);
  return score;
}

int qrLowestPenaltyMask(std::span<const int> scores) {
  int best = 0;
  for (std::size_t i = 1; i < scores.size(); ++i)
    if (scores[i] < scores[static_cast<std::size_t>(best)]) best = static_cast<int>(i);
  return best;
}

namespace {

// Must agree with the bits qrEncodeData() writes before its terminator. On 10-L, 271 bytes need 4
// + 16 + 2168 = 2188 of 2192 bits; 272 would need 2196.
bool fits(std::size_t bytes, QrLevel level, int version) {
  const std::size_t capacity = static_cast<std::size_t>(qrDataCodewords(level, version)) * 8;
  return 4 + static_cast<std::size_t>(countBits(version)) + 8 * bytes <= capacity;
}

}  // namespace

QrSymbol qrEncodeAt(std::string_view text, QrLevel level, int version) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  // The range test comes first because fits() would measure version 11 with the blocks of version
  // 10.
  if (version < kQrMinVersion || version > kQrMaxVersion || !fits(bytes.size(), level, version))
    throw QrPayloadError(bytes.size());
  const std::vector<QrBlock> blocks = qrExpandBlocks(qrBlockLayout(level, version));
  // The codewords do not depend on the mask, so one sequence serves all eight candidates.
  const std::vector<std::uint8_t> codewords = qrEncodeData(bytes, version, blocks);
  QrSymbol best;
  int bestScore = 0;
  for (int mask = 0; mask < 8; ++mask) {
    QrMatrix m = qrBuildMatrix(version, level, mask, codewords);
    const int score = qrPenalty(m);
    // A later mask replaces the kept one only when strictly better.
    if (mask == 0 || score < bestScore) {
      best = {version, level, mask, std::move(m)};
      bestScore = score;
    }
  }
  return best;
}

QrSymbol encodeQrSymbol(std::string_view text) {
  // Every version is tried at M before any at L: 213 bytes become 10-M although 9-L would hold
  // them, and 214 bytes fall to 9-L.
  for (QrLevel level : {QrLevel::M, QrLevel::L})
    for (int version = kQrMinVersion; version <= kQrMaxVersion; ++version)
      if (fits(text.size(), level, version)) return qrEncodeAt(text, level, version);
  throw QrPayloadError(text.size());
}

QrMatrix encodeQr(std::string_view text) {
  return encodeQrSymbol(text).modules;
}

}  // namespace zevo::ui
