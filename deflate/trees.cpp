#include "deflate/trees.h"

namespace deflate::internal {

namespace {

constexpr std::uint8_t kExtraBlbits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 2, 3, 7};
// The order in which the format sends the code-length code's own lengths. The rarer ones come
// last, so that WriteBlock can cut off trailing zeros.
constexpr std::uint8_t kBlOrder[kBlCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                             11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr int kRep3To6 = 16;
constexpr int kRepZero3To10 = 17;
constexpr int kRepZero11To138 = 18;
constexpr int kMaxBlBits = 7;

constexpr unsigned Reverse(unsigned code, int length) {
  unsigned r = 0;
  for (int i = 0; i < length; ++i) {
    r = r << 1 | (code & 1);
    code >>= 1;
  }
  return r;
}

// Canonical codes, bit-reversed for the LSB-first bit writer.
constexpr void GenerateCodes(const std::uint16_t* len, std::uint16_t* code, int maxCode,
                             const std::uint16_t* blCount) {
  // next[b] is the first code of length b. Lengths 1, 2, 2 give next[1] = 0 and next[2] = (0 + 1)
  // << 1 = 2, so the codes are 0, 10 and 11, stored reversed as 0, 01 and 11. blCount[0] has to be
  // 0, or the codes would shift.
  std::uint16_t next[kMaxBits + 1] = {};
  unsigned c = 0;
  for (int bits = 1; bits <= kMaxBits; ++bits) {
    c = (c + blCount[bits - 1]) << 1;
    next[bits] = static_cast<std::uint16_t>(c);
  }
  for (int n = 0; n <= maxCode; ++n) {
    if (len[n] == 0) continue;
    code[n] = static_cast<std::uint16_t>(Reverse(next[len[n]]++, len[n]));
  }
}

struct StaticTrees {
  std::uint16_t litLen[kLCodes + 2];
  std::uint16_t litCode[kLCodes + 2];
  std::uint16_t distLen[kDCodes];
  std::uint16_t distCode[kDCodes];
};

constexpr StaticTrees MakeStaticTrees() {
  StaticTrees t{};
  std::uint16_t blCount[kMaxBits + 1] = {};
  // Symbols 286 and 287 never occur in a block but take up 8-bit codes: with them the 9-bit codes
  // start at (48 + 152) << 1 = 400, without them at 396.
  for (int n = 0; n < kLCodes + 2; ++n) {
    t.litLen[n] = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
    ++blCount[t.litLen[n]];
  }
  GenerateCodes(t.litLen, t.litCode, kLCodes + 1, blCount);
  for (int n = 0; n < kDCodes; ++n) {
    t.distLen[n] = 5;
    t.distCode[n] = static_cast<std::uint16_t>(Reverse(static_cast<unsigned>(n), 5));
  }
  return t;
}
constexpr StaticTrees kStatic = MakeStaticTrees();

constexpr Tables MakeTables() {
  Tables t{};
  int length = 0;
  int code = 0;
  for (code = 0; code < kLengthCodes - 1; ++code) {
    t.baseLength[code] = static_cast<std::uint16_t>(length);
    for (int n = 0; n < (1 << kExtraLbits[code]); ++n) {
      t.lengthCode[length++] = static_cast<std::uint8_t>(code);
    }
  }
  // Length 258 has a code of its own; 227 + 31 shares the one before.
  t.lengthCode[length - 1] = static_cast<std::uint8_t>(code);
  t.baseLength[kLengthCodes - 1] = 0;
  int dist = 0;
  for (code = 0; code < 16; ++code) {
    t.baseDist[code] = static_cast<std::uint16_t>(dist);
    for (int n = 0; n < (1 << kExtraDbits[code]); ++n) {
      t.distCode[dist++] = static_cast<std::uint8_t>(code);
    }
  }
  // From here on each code spans a multiple of 128 distances, so the table's upper half has one
  // entry per 128. The first 16 codes cover 256 values, so dist becomes 2; d = 300 finds its code,
  // 16, at 256 + (300 >> 7) = 258.
  dist >>= 7;
  for (; code < kDCodes; ++code) {
    t.baseDist[code] = static_cast<std::uint16_t>(dist << 7);
    for (int n = 0; n < (1 << (kExtraDbits[code] - 7)); ++n) {
      t.distCode[256 + dist++] = static_cast<std::uint8_t>(code);
    }
  }
  return t;
}

// A tree under construction: leaves first, then inner nodes.
struct Tree {
  std::uint32_t freq[kLCodes];  // the leaves' only
  std::uint16_t len[kHeapSize];
  std::uint16_t dad[kHeapSize];
  std::uint16_t code[kHeapSize];
  int maxCode;
};

struct TreeShape {
  const std::uint16_t* staticLen;  // or null
  const std::uint8_t* extra;
  int extraBase;
  int elems;
  int maxLength;
};

constexpr TreeShape kLitShape{kStatic.litLen, kExtraLbits, kLiterals + 1, kLCodes, kMaxBits};
constexpr TreeShape kDistShape{kStatic.distLen, kExtraDbits, 0, kDCodes, kMaxBits};
// These lengths are sent in 3 bits each, hence the limit of 7.
constexpr TreeShape kBlShape{nullptr, kExtraBlbits, 0, kBlCodes, kMaxBlBits};

// zlib's build_tree, gen_bitlen and gen_codes, with its costs: optLen the
// dynamic block's bits, staticLen the fixed block's.
class Builder {
 public:
  std::uint64_t optLen = 0;
  std::uint64_t staticLen = 0;
  std::uint16_t blCount[kMaxBits + 1];

  void Build(Tree& tree, const TreeShape& shape) {
    heapLen_ = 0;
    int maxCode = -1;
    for (int n = 0; n < shape.elems; ++n) {
      if (tree.freq[n] != 0) {
        heap_[++heapLen_] = Entry(tree.freq[n], 0, n);
        maxCode = n;
      } else {
        tree.len[n] = 0;
      }
    }
    // At least two codes of non-zero frequency, as the format wants.
    while (heapLen_ < 2) {
      // No symbol of the block uses a forced code, yet BitLengths will charge for its frequency of
      // 1. Both sums are lowered beforehand by that charge and may wrap below zero until then. A
      // block without matches gets distance codes 0 and 1; one with distance code 5 alone also
      // gets 0.
      const int node = maxCode < 2 ? ++maxCode : 0;
      heap_[++heapLen_] = Entry(1, 0, node);
      tree.freq[node] = 1;
      --optLen;
      if (shape.staticLen != nullptr) staticLen -= shape.staticLen[node];
    }
    // (Past the heap's end, for DownHeap's comparison there.)
    heap_[heapLen_ + 1] = ~std::uint64_t{0};
    tree.maxCode = maxCode;
    for (int n = heapLen_ / 2; n >= 1; --n) DownHeap(n);
    // order_ is filled from its end, so that BitLengths, reading forward, meets each parent before
    // its children.
    orderStart_ = kHeapSize;
    int node = shape.elems;
    do {
      const std::uint64_t n = heap_[1];
      heap_[1] = heap_[heapLen_--];
      DownHeap(1);
      const std::uint64_t m = heap_[1];
      order_[--orderStart_] = Node(n);
      order_[--orderStart_] = Node(m);
      const std::uint64_t depth = (Depth(n) >= Depth(m) ? Depth(n) : Depth(m)) + 1;
      tree.dad[Node(n)] = tree.dad[Node(m)] = static_cast<std::uint16_t>(node);
      heap_[1] = Entry(Frequency(n) + Frequency(m), depth & 0xFF, node++);
      DownHeap(1);
    } while (heapLen_ >= 2);
    order_[--orderStart_] = Node(heap_[1]);
    BitLengths(tree, shape);
    GenerateCodes(tree.len, tree.code, maxCode, blCount);
  }

 private:
  // A node in the heap: its frequency, then its depth, which orders nodes
  // of equal frequency, then its index. Its order is the number's without
  // the index, so that a comparison looks nothing up.
  static constexpr int kNodeBits = 10;
  static_assert(kHeapSize <= 1 << kNodeBits);
  static std::uint64_t Entry(std::uint64_t freq, std::uint64_t depth, int node) {
    return (freq << 8 | depth) << kNodeBits | static_cast<std::uint64_t>(node);
  }
  static std::uint16_t Node(std::uint64_t e) {
    return static_cast<std::uint16_t>(e & ((1u << kNodeBits) - 1));
  }
  static std::uint64_t Depth(std::uint64_t e) { return e >> kNodeBits & 0xFF; }
  static std::uint64_t Frequency(std::uint64_t e) { return e >> (kNodeBits + 8); }
  // zlib's smaller(): less frequent, or as frequent and at most as deep.
  static bool Smaller(std::uint64_t a, std::uint64_t b) { return a >> kNodeBits <= b >> kNodeBits; }

  void DownHeap(int k) {
    const std::uint64_t v = heap_[k];
    int j = k << 1;
    while (j <= heapLen_) {
      // Both sides of & are evaluated, so heap_[j + 1] is read even when j is the last index;
      // Build puts a sentinel there.
      j += static_cast<int>(j < heapLen_) & static_cast<int>(Smaller(heap_[j + 1], heap_[j]));
      // On a tie v stays above, and the right child was preferred. Ties decide between trees of
      // equal cost, so another rule could give other lengths than zlib's.
      if (Smaller(v, heap_[j])) break;
      heap_[k] = heap_[j];
      k = j;
      j <<= 1;
    }
    heap_[k] = v;
  }

  void BitLengths(Tree& tree, const TreeShape& shape) {
    for (auto& c : blCount) c = 0;
    const int maxCode = tree.maxCode;
    int overflow = 0;
    tree.len[order_[orderStart_]] = 0;  // the root
    int h = orderStart_ + 1;
    for (; h < kHeapSize; ++h) {
      const int n = order_[h];
      int bits = tree.len[tree.dad[n]] + 1;
      if (bits > shape.maxLength) {
        bits = shape.maxLength;
        ++overflow;
      }
      tree.len[n] = static_cast<std::uint16_t>(bits);
      if (n > maxCode) continue;  // not a leaf
      ++blCount[bits];
      const int xbits = n >= shape.extraBase ? shape.extra[n - shape.extraBase] : 0;
      const std::uint64_t f = tree.freq[n];
      optLen += f * static_cast<unsigned>(bits + xbits);
      if (shape.staticLen != nullptr) {
        staticLen += f * static_cast<unsigned>(shape.staticLen[n] + xbits);
      }
    }
    if (overflow == 0) return;
    // Move leaves up from the deepest level until the code fits.
    do {
      // Each round hangs a leaf one level lower and puts an overflowing leaf beside it. Lengths 1
      // to 7 once and 8 twice, with a limit of 7, start as blCount[6] = 1, blCount[7] = 3 and
      // overflow 2; one round leaves 0 and 4, a complete code.
      int bits = shape.maxLength - 1;
      while (blCount[bits] == 0) --bits;
      --blCount[bits];
      blCount[bits + 1] = static_cast<std::uint16_t>(blCount[bits + 1] + 2);
      --blCount[shape.maxLength];
      overflow -= 2;
    } while (overflow > 0);
    // h is at the end of order_, where the nodes that left the heap first stand, so the longest
    // lengths go to the least frequent leaves.
    for (int bits = shape.maxLength; bits != 0; --bits) {
      int n = blCount[bits];
      while (n != 0) {
        const int m = order_[--h];
        if (m > maxCode) continue;
        if (tree.len[m] != bits) {
          // Where a length shrinks the difference wraps, and adding it to the unsigned sum
          // subtracts.
          optLen += (static_cast<std::uint64_t>(bits) - tree.len[m]) * tree.freq[m];
          tree.len[m] = static_cast<std::uint16_t>(bits);
        }
        --n;
      }
    }
  }

  // The heap, from index 1, and one past its end.
  std::uint64_t heap_[kLCodes + 2];
  int heapLen_ = 0;
  // The nodes as they left the heap, the last first, from orderStart_ on.
  std::uint16_t order_[kHeapSize];
  int orderStart_ = 0;
};

// The code-length sequence of the tree's lengths up to maxCode as zlib's
// scan_tree and send_tree cut it into runs; visit(symbol, extraValue,
// extraBits) for each code-length symbol. (zlib writes a guard length past
// maxCode into the tree; here the last length is followed by none, -1.)
template <class Visit>
void ForEachLengthSymbol(const Tree& tree, int maxCode, Visit visit) {
  // Eight lengths of 5 and then another length come out as 5, 16 with extra 3 (six more), and 5:
  // the first run stops at maxCount 7, and the one left over is below the next minCount, 3.
  int prevLen = -1;
  int nextLen = tree.len[0];
  int count = 0;
  int maxCount = 7;
  int minCount = 4;
  if (nextLen == 0) maxCount = 138, minCount = 3;
  for (int n = 0; n <= maxCode; ++n) {
    const int curLen = nextLen;
    nextLen = n < maxCode ? tree.len[n + 1] : -1;
    if (++count < maxCount && curLen == nextLen) continue;
    if (count < minCount) {
      do visit(curLen, 0u, 0u);
      while (--count != 0);
    } else if (curLen != 0) {
      if (curLen != prevLen) {
        visit(curLen, 0u, 0u);
        --count;
      }
      visit(kRep3To6, static_cast<unsigned>(count - 3), 2u);
    } else if (count <= 10) {
      visit(kRepZero3To10, static_cast<unsigned>(count - 3), 3u);
    } else {
      visit(kRepZero11To138, static_cast<unsigned>(count - 11), 7u);
    }
    count = 0;
    prevLen = curLen;
    if (nextLen == 0) {
      maxCount = 138, minCount = 3;
    } else if (curLen == nextLen) {
      maxCount = 6, minCount = 3;
    } else {
      maxCount = 7, minCount = 4;
    }
  }
}

// What a block's symbols are coded with.
struct Codes {
  const std::uint16_t* litLen;
  const std::uint16_t* litCode;
  const std::uint16_t* distLen;
  const std::uint16_t* distCode;
};

void WriteSymbols(const Codes& codes, std::span<const Symbol> symbols, BitWriter& out) {
  // Each length's code and extra bits as one value.
  std::uint32_t lengthBits[256];
  std::uint8_t lengthCount[256];
  for (int lc = 0; lc < 256; ++lc) {
    const int code = kTables.lengthCode[lc];
    const int sym = code + kLiterals + 1;
    const unsigned len = codes.litLen[sym];
    const auto extra =
        kExtraLbits[code] == 0 ? 0u : static_cast<std::uint32_t>(lc - kTables.baseLength[code]);
    lengthBits[lc] = codes.litCode[sym] | extra << len;
    lengthCount[lc] = static_cast<std::uint8_t>(len + kExtraLbits[code]);
  }
  // Local copies, which no store of bytes can change.
  const Codes c = codes;
  BitWriter::Cursor bits = out.Take();
  // Up to three literals go out between two Commits: a literal's code is at
  // most 15 bits, and the shifts of each Commit wait for the one before,
  // which in a stream of mostly literals (a photo's, a texture's) costs more
  // than the literals' own work.
  static_assert(3 * kMaxBits <= BitWriter::kMaxPending);
  const Symbol* s = symbols.data();
  const Symbol* const end = s + symbols.size();
  while (s != end) {
    const std::uint32_t dist = *s >> 8;
    if (dist == 0) {
      const Symbol* const upTo = end - s > 3 ? s + 3 : end;
      do {
        bits.Put(c.litCode[*s], c.litLen[*s]);
        ++s;
      } while (s != upTo && *s >> 8 == 0);
    } else {
      const unsigned lc = *s & 0xFF;
      bits.Put(lengthBits[lc], lengthCount[lc]);
      const std::uint32_t d = dist - 1;
      const unsigned code = DistCode(d);
      const unsigned len = c.distLen[code];
      bits.Put(c.distCode[code] | static_cast<std::uint64_t>(d - kTables.baseDist[code]) << len,
               len + kExtraDbits[code]);
      ++s;
    }
    if (bits.Commit()) {
      out.Give(bits);
      out.Drain();
      bits = out.Take();
    }
  }
  out.Give(bits);
  out.Put(c.litCode[kEndBlock], c.litLen[kEndBlock]);
  out.Commit();
}

}  // namespace

const Tables kTables = MakeTables();

// freq must count just what symbols holds, plus kEndBlock once: a symbol it misses could have no
// code, and the sizes compared below would be wrong.
void WriteBlock(const Frequencies& freq, std::span<const Symbol> symbols,
                std::span<const std::uint8_t> raw, bool last, BitWriter& out) {
  Tree lit, dist, bl;
  for (int n = 0; n < kLCodes; ++n) lit.freq[n] = freq.lit[n];
  for (int n = 0; n < kDCodes; ++n) dist.freq[n] = freq.dist[n];
  for (auto& f : bl.freq) f = 0;
  Builder builder;
  builder.Build(lit, kLitShape);
  builder.Build(dist, kDistShape);
  // The code-length code, from the runs of both trees' lengths.
  const auto count = [&](int symbol, unsigned, unsigned) { ++bl.freq[symbol]; };
  ForEachLengthSymbol(lit, lit.maxCode, count);
  ForEachLengthSymbol(dist, dist.maxCode, count);
  builder.Build(bl, kBlShape);
  int maxBlIndex = kBlCodes - 1;
  // The first of a run of nonzero lengths is sent as itself, not as a repeat, so some length from
  // rank 3 on is nonzero and at least 4 are sent.
  for (; maxBlIndex >= 3; --maxBlIndex) {
    if (bl.len[kBlOrder[maxBlIndex]] != 0) break;
  }
  builder.optLen += 3 * (static_cast<std::uint64_t>(maxBlIndex) + 1) + 5 + 5 + 4;

  std::uint64_t optBytes = (builder.optLen + 3 + 7) >> 3;
  const std::uint64_t staticBytes = (builder.staticLen + 3 + 7) >> 3;
  // Equality further down then means that fixed coding costs no more than dynamic.
  if (staticBytes <= optBytes) optBytes = staticBytes;

  const unsigned lastBit = last ? 1 : 0;
  // The 4 bytes are the length and its complement, 16 bits each, hence the limit of 65535. A tie
  // goes to stored.
  if (!raw.empty() && raw.size() <= 65535 && raw.size() + 4 <= optBytes) {
    out.Put(0 | lastBit, 3);
    out.AlignToByte();
    const auto n = static_cast<std::uint32_t>(raw.size());
    // The complement goes in the upper half: 5 bytes give 0xFFFA0005.
    out.Put(n | (~n & 0xFFFF) << 16, 32);
    out.Commit();
    out.PutBytes(raw);
  } else if (staticBytes == optBytes) {
    out.Put(2 | lastBit, 3);
    WriteSymbols({kStatic.litLen, kStatic.litCode, kStatic.distLen, kStatic.distCode}, symbols,
                 out);
  } else {
    out.Put(4 | lastBit, 3);
    const int lcodes = lit.maxCode + 1;
    const int dcodes = dist.maxCode + 1;
    // kEndBlock has a count, so lcodes is at least 257, and Build's minimum of two codes keeps
    // dcodes at 2 or more; neither difference goes below zero.
    out.Put(static_cast<unsigned>(lcodes - 257), 5);
    out.Put(static_cast<unsigned>(dcodes - 1), 5);
    out.Put(static_cast<unsigned>(maxBlIndex + 1 - 4), 4);
    out.Commit();
    for (int rank = 0; rank <= maxBlIndex; ++rank) {
      out.Put(bl.len[kBlOrder[rank]], 3);
      out.Commit();
    }
    const auto send = [&](int symbol, unsigned extra, unsigned extraBits) {
      out.Put(bl.code[symbol], bl.len[symbol]);
      out.Put(extra, extraBits);
      out.Commit();
    };
    // The walk that counted the symbols for bl runs again with the same lengths, so each symbol
    // sent has a code.
    ForEachLengthSymbol(lit, lcodes - 1, send);
    ForEachLengthSymbol(dist, dcodes - 1, send);
    WriteSymbols({lit.len, lit.code, dist.len, dist.code}, symbols, out);
  }
  if (last) out.AlignToByte();
}

}  // namespace deflate::internal
