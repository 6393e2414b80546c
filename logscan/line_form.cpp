#include "logscan/line_form.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KAVIX_LINE_FORM_X86 1
#include <immintrin.h>
#else
#define KAVIX_LINE_FORM_X86 0
#endif

namespace kavix {

namespace {

// The bytes at which the walk compares: the first byte of a keyword, or the byte it keys a
// keyword on when that keyword begins with a byte too common to stop at (" To", " From", " CPS"
// and " Cps." on their second byte, " bytes)" on its ")", "b, " on its ",", "errorlevel" on its
// "v").
constexpr std::string_view StopBytes = "-+,~?;%)CSRTFNUEAv";
// Of those, "+" and "~" count by their presence alone: the vector searches note them as they go
// and do not stop at them.
constexpr std::string_view VectorStopBytes = "%),-;?ACEFNRSTUv";

constexpr std::array<bool, 256> makeStops() {
  std::array<bool, 256> stops{};
  for (const unsigned char c : StopBytes) stops[c] = true;
  return stops;
}
constexpr std::array<bool, 256> stops = makeStops();

// The stops of a window of up to 256 bytes of the line, one bit per byte (bit i of word i / 64
// for byte i of the window); and whether the bytes whose presence alone counts were met, when
// the search notes them instead of stopping at them.
struct StopBits {
  std::array<std::uint64_t, 4> words;
  bool plus;
  bool tilde;
};
constexpr std::size_t WindowSize = 256;

// A window is `length` bytes at `window`, with `before` bytes of the line in front of it and
// `after` bytes behind it (a search that reads 16 or 32 bytes at a time may read those too, never a
// byte outside the line). A finder is a type whose `find(window, length, before, after, bits)`
// gives the window's stop bits; the walk is made once per finder, with the finder's search
// inlined into it.
inline void findStopsPlain(const char* window, std::size_t length, std::size_t, std::size_t, StopBits& bits) {
  bits = {};
  for (std::size_t i = 0; i < length; ++i)
    if (stops[static_cast<unsigned char>(window[i])]) bits.words[i / 64] |= std::uint64_t{1} << (i % 64);
}

struct PlainFinder {
  static void find(const char* window, std::size_t length, std::size_t before, std::size_t after, StopBits& bits) {
    findStopsPlain(window, length, before, after, bits);
  }
};

#if KAVIX_LINE_FORM_X86
// Chunks of Chunk::Width bytes (16 or 32) at a time: `Chunk::stops(at, nextInLine, marks)` gives
// the stop bits of the chunk at `at` (`nextInLine`: the byte after it is part of the line, else
// a zero byte is taken for it) and notes "+" and "~" in `marks` instead of stopping at them. The
// last bytes of a window are read as the line's last chunk, and the bits of those already seen
// are shifted out. Pre: length + before >= Chunk::Width.
template <typename Chunk>
__attribute__((always_inline)) inline void findStopsByChunks(const char* window, std::size_t length,
                                                             std::size_t after, StopBits& bits) {
  constexpr std::size_t Width = Chunk::Width;
  bits = {};
  const char* const end = window + length + after;
  typename Chunk::Marks marks{};
  for (std::size_t base = 0; base < length; base += Width) {
    const std::size_t seen = length - base >= Width ? 0 : Width - (length - base);
    const char* const at = window + base - seen;
    const std::uint64_t mask = Chunk::stops(at, at + Width < end, marks) >> seen;
    bits.words[base / 64] |= mask << (base % 64);
  }
  Chunk::note(marks, bits);
}

// 16 bytes at a time: `Stops::of(bytes, next)` gives the stop bits of the 16 bytes `bytes`,
// `next` being the 16 bytes one place further on.
template <typename Stops>
struct By16 {
  static constexpr std::size_t Width = 16;
  struct Marks {
    __m128i plus;
    __m128i tilde;
  };
  __attribute__((always_inline)) static std::uint64_t stops(const char* at, bool nextInLine, Marks& marks) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i next =
        nextInLine ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)) : _mm_srli_si128(bytes, 1);
    marks.plus = _mm_or_si128(marks.plus, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')));
    marks.tilde = _mm_or_si128(marks.tilde, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('~')));
    return Stops::of(bytes, next);
  }
  __attribute__((always_inline)) static void note(const Marks& marks, StopBits& bits) {
    bits.plus = _mm_movemask_epi8(marks.plus) != 0;
    bits.tilde = _mm_movemask_epi8(marks.tilde) != 0;
  }
};

// A window with fewer than 16 bytes up to its end is searched a byte at a time.
template <typename Stops>
__attribute__((always_inline)) inline void findStopsBy16(const char* window, std::size_t length, std::size_t before,
                                                         std::size_t after, StopBits& bits) {
  if (length + before < 16) {
    findStopsPlain(window, length, before, after, bits);
    return;
  }
  findStopsByChunks<By16<Stops>>(window, length, after, bits);
}

// SSE2: one comparison per stop byte but "+" and "~" (written out, so that every constant is made
// once).
template <std::size_t... I>
inline unsigned compareEachStop(__m128i bytes, std::index_sequence<I...>) {
  __m128i any = _mm_setzero_si128();
  ((any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(VectorStopBytes[I])))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(any));
}

struct Sse2Stops {
  static unsigned of(__m128i bytes, __m128i) {
    return compareEachStop(bytes, std::make_index_sequence<VectorStopBytes.size()>());
  }
};

struct Sse2Finder {
  static void find(const char* window, std::size_t length, std::size_t before, std::size_t after, StopBits& bits) {
    findStopsBy16<Sse2Stops>(window, length, before, after, bits);
  }
};

// SSSE3: bytes looked up by their two halves (4 bits each) in tables of 16 entries, 16 bytes at a
// time. A table entry is a set of buckets (one bit each); a byte is in a bucket when the entries
// of both its halves hold it, so a bucket holds every byte whose high half is one of its high
// halves and whose low half is one of its low halves.
//
// The punctuation stops are buckets of single bytes, each exactly its stops:
//   2x with x in {5, 9, C}: % ) ,        3x with x in {B, F}: ; ?
// The keywords that begin with a capital (or are keyed on "v"), and "-----", are found by their
// first two bytes (so the dashes of a telephone number are passed over): a place is a stop when its byte is in a bucket of first bytes and the byte after it is
// in the same bucket of second bytes. So the capitals of names and paths ("C:\FD", "Sierra",
// "ARQ") are passed over; a bucket may also take a pair no keyword begins with ("Si" ...), which
// the walk then compares and finds nothing at.
struct PairBucket {
  std::string_view first;
  std::string_view second;
};
// "Calling", "Carrier lost", "CPS", " CPS" and " Cps." (keyed on their "C"); "Sent", "Session
// handshake fail", "Seek error"; "Rcvd", "To", " To", "Too much garbage"; " From" (keyed on
// "F"), "Fail", "Fatal timeout"; "Unable", "Using", "-----"; "AKA", "Effic"; "No response", "errorlevel"
// (keyed on "v"); "SysOp".
constexpr PairBucket pairBuckets[8] = {
    {"C", "aPp"}, {"S", "e"}, {"RT", "co"}, {"F", "ra"}, {"U-", "ns-"}, {"AE", "Kf"}, {"Nv", "oe"}, {"S", "y"},
};
constexpr std::string_view PunctuationStops[2] = {"%),", ";?"};

struct HalfTables {
  std::array<std::uint8_t, 16> low{};
  std::array<std::uint8_t, 16> high{};
  constexpr void add(std::string_view bytes, int bucket) {
    for (const unsigned char c : bytes) {
      low[c & 15] |= static_cast<std::uint8_t>(1u << bucket);
      high[c >> 4] |= static_cast<std::uint8_t>(1u << bucket);
    }
  }
};

constexpr HalfTables makeFirstTables() {
  HalfTables t;
  for (int b = 0; b < 8; ++b) t.add(pairBuckets[b].first, b);
  return t;
}
constexpr HalfTables makeSecondTables() {
  HalfTables t;
  for (int b = 0; b < 8; ++b) t.add(pairBuckets[b].second, b);
  return t;
}
constexpr HalfTables makePunctuationTables() {
  HalfTables t;
  for (int b = 0; b < 2; ++b) t.add(PunctuationStops[b], b);
  return t;
}
constexpr HalfTables firstTables = makeFirstTables();
constexpr HalfTables secondTables = makeSecondTables();
constexpr HalfTables punctuationTables = makePunctuationTables();

// The buckets each of the 16 bytes is in.
__attribute__((target("ssse3"))) inline __m128i bucketsOf(__m128i bytes, const HalfTables& tables) {
  const __m128i half = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(bytes, half);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), half);
  const __m128i lowTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.low.data()));
  const __m128i highTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.high.data()));
  return _mm_and_si128(_mm_shuffle_epi8(lowTable, low), _mm_shuffle_epi8(highTable, high));
}

struct Ssse3Stops {
  __attribute__((target("ssse3"))) static unsigned of(__m128i bytes, __m128i next) {
    const __m128i pairs = _mm_and_si128(bucketsOf(bytes, firstTables), bucketsOf(next, secondTables));
    const __m128i any = _mm_or_si128(pairs, bucketsOf(bytes, punctuationTables));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128()))) ^ 0xFFFFu;
  }
};

struct Ssse3Finder {
  __attribute__((target("ssse3"))) static void find(const char* window, std::size_t length, std::size_t before,
                                                    std::size_t after, StopBits& bits) {
    findStopsBy16<Ssse3Stops>(window, length, before, after, bits);
  }
};

// AVX2: the buckets of SSSE3, 32 bytes at a time (the tables are the same in both halves of the
// register, whose shuffles look up within their own half). A window with fewer than 32 bytes up
// to its end is searched 16 bytes at a time.
__attribute__((target("avx2"))) inline __m256i bucketsOf32(__m256i bytes, const HalfTables& tables) {
  const __m256i half = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_and_si256(bytes, half);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), half);
  const __m256i lowTable =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.low.data())));
  const __m256i highTable =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.high.data())));
  return _mm256_and_si256(_mm256_shuffle_epi8(lowTable, low), _mm256_shuffle_epi8(highTable, high));
}

// The stop bits of 32 bytes, `next` being the 32 bytes one place further on ("+" and "~" not
// among them).
__attribute__((target("avx2"))) inline std::uint32_t stopsOf32(__m256i bytes, __m256i next) {
  const __m256i pairs = _mm256_and_si256(bucketsOf32(bytes, firstTables), bucketsOf32(next, secondTables));
  const __m256i any = _mm256_or_si256(pairs, bucketsOf32(bytes, punctuationTables));
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(any, _mm256_setzero_si256())));
}

struct Avx2Chunk {
  static constexpr std::size_t Width = 32;
  struct Marks {
    __m256i plus;
    __m256i tilde;
  };
  __attribute__((target("avx2"))) static std::uint64_t stops(const char* at, bool nextInLine, Marks& marks) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    // At the line's end: shifted down across the two halves, a zero after the last byte.
    const __m256i next = nextInLine ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1))
                                    : _mm256_alignr_epi8(_mm256_permute2x128_si256(bytes, bytes, 0x81), bytes, 1);
    marks.plus = _mm256_or_si256(marks.plus, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('+')));
    marks.tilde = _mm256_or_si256(marks.tilde, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('~')));
    return stopsOf32(bytes, next);
  }
  __attribute__((target("avx2"))) static void note(const Marks& marks, StopBits& bits) {
    bits.plus = _mm256_movemask_epi8(marks.plus) != 0;
    bits.tilde = _mm256_movemask_epi8(marks.tilde) != 0;
  }
};

struct Avx2Finder {
  __attribute__((target("avx2"))) static void find(const char* window, std::size_t length, std::size_t before,
                                                   std::size_t after, StopBits& bits) {
    if (length + before < 32) {
      findStopsBy16<Ssse3Stops>(window, length, before, after, bits);
      return;
    }
    findStopsByChunks<Avx2Chunk>(window, length, after, bits);
  }
};
#endif

// The marks of whole runs of bytes (markBytes): every stop of the walk, "+" and "~" among them, and
// every LF, one word of each for 64 bytes. A byte's pair of buckets is looked up with the byte
// that follows it in the run, which may be past its line's end (an LF, a CR, a byte of the next
// line): a keyword lies wholly in its line, so its second byte is always the one that follows,
// and a stop the following byte adds at a line's end is compared and passes as nothing.
inline void markWordsPlain(const char* data, std::size_t firstWord, std::size_t endWord, std::uint64_t* stopWords,
                           std::uint64_t* lineEndWords) {
  for (std::size_t w = firstWord; w < endWord; ++w) {
    std::uint64_t s = 0, e = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      const char c = data[w * 64 + i];
      s |= std::uint64_t{stops[static_cast<unsigned char>(c)]} << i;
      e |= std::uint64_t{c == '\n'} << i;
    }
    stopWords[w] = s;
    lineEndWords[w] = e;
  }
}

#if KAVIX_LINE_FORM_X86
// 16 bytes at a time, the stops of `Stops` with "+" and "~".
template <typename Stops>
__attribute__((always_inline)) inline void markWordsBy16(const char* data, std::size_t firstWord, std::size_t endWord,
                                                         std::uint64_t* stopWords, std::uint64_t* lineEndWords) {
  for (std::size_t w = firstWord; w < endWord; ++w) {
    std::uint64_t s = 0, e = 0;
    for (std::size_t q = 0; q < 4; ++q) {
      const char* at = data + w * 64 + q * 16;
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      const __m128i marked =
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('+')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('~')));
      const unsigned stopBits = Stops::of(bytes, next) | static_cast<unsigned>(_mm_movemask_epi8(marked));
      s |= std::uint64_t{stopBits & 0xFFFFu} << (q * 16);
      e |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))}
           << (q * 16);
    }
    stopWords[w] = s;
    lineEndWords[w] = e;
  }
}

void markWordsSse2(const char* data, std::size_t firstWord, std::size_t endWord, std::uint64_t* stopWords,
                   std::uint64_t* lineEndWords) {
  markWordsBy16<Sse2Stops>(data, firstWord, endWord, stopWords, lineEndWords);
}

__attribute__((target("ssse3"))) void markWordsSsse3(const char* data, std::size_t firstWord, std::size_t endWord,
                                                     std::uint64_t* stopWords, std::uint64_t* lineEndWords) {
  markWordsBy16<Ssse3Stops>(data, firstWord, endWord, stopWords, lineEndWords);
}

__attribute__((target("avx2"))) void markWordsAvx2(const char* data, std::size_t firstWord, std::size_t endWord,
                                                   std::uint64_t* stopWords, std::uint64_t* lineEndWords) {
  const __m256i plus = _mm256_set1_epi8('+');
  const __m256i tilde = _mm256_set1_epi8('~');
  const __m256i lineFeed = _mm256_set1_epi8('\n');
  for (std::size_t w = firstWord; w < endWord; ++w) {
    std::uint64_t s = 0, e = 0;
    for (std::size_t h = 0; h < 2; ++h) {
      const char* at = data + w * 64 + h * 32;
      const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
      const __m256i marked = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, plus), _mm256_cmpeq_epi8(bytes, tilde));
      const auto stopBits = stopsOf32(bytes, next) | static_cast<std::uint32_t>(_mm256_movemask_epi8(marked));
      s |= std::uint64_t{stopBits} << (h * 32);
      e |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lineFeed)))}
           << (h * 32);
    }
    stopWords[w] = s;
    lineEndWords[w] = e;
  }
}
#endif

// The keyword stands at index i of the n bytes at p.
// (A keyword longer than 8 bytes is compared by its first 8 first, which the compiler does in
// one comparison.)
template <std::size_t N>
bool standsAt(const char* p, std::size_t n, std::size_t i, const char (&keyword)[N]) {
  if (i + (N - 1) > n) return false;
  if constexpr (N - 1 > 8)
    return std::memcmp(p + i, keyword, 8) == 0 && std::memcmp(p + i + 8, keyword + 8, N - 1 - 8) == 0;
  else
    return std::memcmp(p + i, keyword, N - 1) == 0;
}

// The 1-based place of index i.
int placeOf(std::size_t i) { return static_cast<int>(i) + 1; }

constexpr std::uint32_t bit(LineKind kind) { return static_cast<std::uint32_t>(kind); }
// Every bit a kind uses.
constexpr std::uint32_t AllKinds = (bit(LineKind::Skipped) << 1) - 1;

// The walk over one line: `walk(examine, plus, tilde)` calls examine(i) at every stop of the line
// (index i, ascending), and sets plus and tilde when it noted a "+" or "~" instead of stopping at
// it.
// The kinds a line's first character allows: the line is of one of them when its other
// conditions hold ("!" a failure with a space after it, "$" a summary, "+" a progress line with a
// space after it, "*" a transfer, "=" a line passed over, "-" the program's own header).
constexpr std::array<std::uint32_t, 256> makeStatusKinds() {
  std::array<std::uint32_t, 256> kinds{};
  kinds['!'] = bit(LineKind::Failure);
  kinds['$'] = bit(LineKind::SummaryTo) | bit(LineKind::BlockSummaryTo) | bit(LineKind::SummaryFrom) |
               bit(LineKind::BlockSummaryFrom);
  kinds['+'] = bit(LineKind::Progress);
  kinds['*'] = bit(LineKind::Transfer) | bit(LineKind::SentTransfer) | bit(LineKind::ReceivedTransfer) |
               bit(LineKind::CpsForm);
  kinds['='] = bit(LineKind::Skipped);
  kinds['-'] = bit(LineKind::OwnHeader);
  return kinds;
}
constexpr std::array<std::uint32_t, 256> statusKinds = makeStatusKinds();

template <typename Walk>
__attribute__((always_inline)) inline void classifyInto(LineForm& f, std::string_view line, Walk&& walk) {
  // The places cleared as one run of 16 ints (a clear of the whole form compiles to a string
  // store, slow to start for so few bytes).
  static_assert(offsetof(LineForm, spaceCpsDot) - offsetof(LineForm, calling) == 15 * sizeof(int));
  f.line = line;
  f.kinds = 0;
  std::memset(&f.calling, 0, 16 * sizeof(int));
  const char* p = line.data();
  const std::size_t n = line.size();

  // Keywords whose presence alone counts, one bit each in `has`: those that are a kind by
  // themselves on the bit of that kind, the others on bits no kind uses.
  constexpr std::uint32_t Dashes = bit(LineKind::DateHeader), Plus = bit(LineKind::Plus),
                          Tilde = bit(LineKind::DetailStart), Unable = bit(LineKind::Unable),
                          Query = bit(LineKind::Query), Effic = bit(LineKind::Efficiency), Aka = bit(LineKind::Aka),
                          Sysop = bit(LineKind::Sysop), Using = bit(LineKind::Using);
  constexpr std::uint32_t Errorlevel = 1u << 26, FailureWord = 1u << 27, SpaceTo = 1u << 28, SpaceFrom = 1u << 29,
                          Cps = 1u << 30, Kavix = 1u << 31;
  static_assert(((Errorlevel | FailureWord | SpaceTo | SpaceFrom | Cps | Kavix) & AllKinds) == 0);
  std::uint32_t has = 0;
  auto seen = [&has](std::uint32_t keyword) { return (has & keyword) != 0; };
  auto note = [&has](std::uint32_t keyword, bool yes) { has |= keyword & (0u - static_cast<std::uint32_t>(yes)); };

  auto examine = [&](std::size_t i) {
    const auto c = static_cast<unsigned char>(p[i]);
    // (Read only by the keywords that need it.)
    const auto afterSpace = [p, i] { return i > 0 && p[i - 1] == ' '; };
    // The byte after the stop (0 after the line's last).
    const auto second = [p, n](std::size_t at) { return at + 1 < n ? p[at + 1] : '\0'; };
    switch (c) {
      case '-':
        if (!seen(Dashes)) note(Dashes, standsAt(p, n, i, "-----"));
        break;
      case '+':
        has |= Plus;
        break;
      case ',':
        // The commas after a keyword first: the comma of this very keyword is not after it.
        if (f.commaSpace != 0 && f.commaAfterCommaSpace == 0) f.commaAfterCommaSpace = placeOf(i);
        if (f.toSpace != 0 && f.commaAfterTo == 0) f.commaAfterTo = placeOf(i);
        if (f.comma == 0) f.comma = placeOf(i);
        else if (f.secondComma == 0) f.secondComma = placeOf(i);
        // Then the keywords that begin with ", ".
        if (second(i) == ' ') {
          if (f.commaSpace == 0) f.commaSpace = placeOf(i);
          if (f.bytesComma == 0 && i > 0 && p[i - 1] == 'b') f.bytesComma = placeOf(i - 1);
          if (!seen(Kavix)) note(Kavix, standsAt(p, n, i, ", Kavix v"));
        }
        break;
      case '~':
        has |= Tilde;
        break;
      case '?':
        if (!seen(Query)) note(Query, i + 1 < n && p[i + 1] == ' ');
        break;
      case ';':
        if (f.semicolonSpace == 0 && i + 1 < n && p[i + 1] == ' ') f.semicolonSpace = placeOf(i);
        break;
      case '%':
        if (f.percentParen == 0 && standsAt(p, n, i, "% (")) f.percentParen = placeOf(i);
        break;
      case ')':
        if (i >= 6 && std::memcmp(p + i - 6, " bytes", 6) == 0) {
          if (f.spaceBytes == 0) f.spaceBytes = placeOf(i - 6);
          if (f.spaceBytesComma == 0 && i + 1 < n && p[i + 1] == ',') f.spaceBytesComma = placeOf(i - 6);
        }
        break;
      // (The keywords of one first byte part by their second: only those that can stand are
      // compared.)
      case 'C':
        if (second(i) == 'a') {
          if (f.calling == 0 && standsAt(p, n, i, "Calling")) f.calling = placeOf(i);
          if (!seen(FailureWord)) note(FailureWord, standsAt(p, n, i, "Carrier lost"));
        } else if (second(i) == 'P') {
          if (standsAt(p, n, i, "CPS")) {
            has |= Cps;
            if (afterSpace() && f.spaceCps == 0) f.spaceCps = placeOf(i - 1);
          }
        } else if (afterSpace() && f.spaceCpsDot == 0 && standsAt(p, n, i, "Cps.")) {
          f.spaceCpsDot = placeOf(i - 1);
        }
        break;
      case 'S':
        if (second(i) == 'y') {
          if (!seen(Sysop)) note(Sysop, standsAt(p, n, i, "SysOp"));
        } else {
          if (f.sent == 0 && standsAt(p, n, i, "Sent")) f.sent = placeOf(i);
          if (!seen(FailureWord))
            note(FailureWord, standsAt(p, n, i, "Session handshake fail") || standsAt(p, n, i, "Seek error"));
        }
        break;
      case 'R':
        if (f.received == 0 && standsAt(p, n, i, "Rcvd")) f.received = placeOf(i);
        break;
      case 'T':
        if (standsAt(p, n, i, "To")) {
          if (afterSpace()) has |= SpaceTo;
          if (f.toSpace == 0 && i + 2 < n && p[i + 2] == ' ') f.toSpace = placeOf(i);
        }
        if (!seen(FailureWord)) note(FailureWord, standsAt(p, n, i, "Too much garbage"));
        break;
      case 'F':
        if (second(i) == 'r') {
          if (afterSpace() && !seen(SpaceFrom)) note(SpaceFrom, standsAt(p, n, i, "From"));
        } else if (!seen(FailureWord)) {
          note(FailureWord, standsAt(p, n, i, "Fail") || standsAt(p, n, i, "Fatal timeout"));
        }
        break;
      case 'N':
        if (!seen(FailureWord)) note(FailureWord, standsAt(p, n, i, "No response"));
        break;
      case 'U':
        if (second(i) == 's') {
          if (!seen(Using)) note(Using, standsAt(p, n, i, "Using"));
        } else if (!seen(Unable) && standsAt(p, n, i, "Unable")) {
          has |= Unable | FailureWord;
        }
        break;
      case 'E':
        if (!seen(Effic)) note(Effic, standsAt(p, n, i, "Effic"));
        break;
      case 'A':
        if (!seen(Aka)) note(Aka, standsAt(p, n, i, "AKA"));
        break;
      case 'v':
        if (!seen(Errorlevel) && i >= 7) note(Errorlevel, standsAt(p, n, i - 7, "errorlevel"));
        break;
      default:
        break;
    }
  };
  bool plusNoted = false, tildeNoted = false;
  walk(examine, plusNoted, tildeNoted);
  if (plusNoted) has |= Plus;
  if (tildeNoted) has |= Tilde;

  const bool statusSpace = n > 1 && p[1] == ' ';
  const bool calling = f.calling != 0;
  // The kinds that are a keyword's presence alone, then the others: those that the line's first
  // character allows, each kept when its other conditions hold.
  std::uint32_t k = has & (Dashes | Plus | Tilde | Unable | Query | Effic | Aka | Sysop | Using);
  const std::uint32_t allowed = n == 0 ? bit(LineKind::Skipped) : statusKinds[static_cast<unsigned char>(p[0])];
  const auto unless = [](bool yes, std::uint32_t kinds) { return kinds & (static_cast<std::uint32_t>(yes) - 1u); };
  // The kinds that " To", " From" and "CPS" condition, by which of the three the line holds.
  static constexpr std::array<std::uint32_t, 8> unmetWithout = [] {
    std::array<std::uint32_t, 8> unmetKinds{};
    for (std::uint32_t held = 0; held < 8; ++held) {
      if ((held & 1) == 0) unmetKinds[held] |= bit(LineKind::SummaryTo) | bit(LineKind::BlockSummaryTo);
      if ((held & 2) == 0) unmetKinds[held] |= bit(LineKind::SummaryFrom) | bit(LineKind::BlockSummaryFrom);
      if ((held & 4) == 0) unmetKinds[held] |= bit(LineKind::CpsForm);
    }
    return unmetKinds;
  }();
  static_assert(SpaceFrom == SpaceTo << 1 && Cps == SpaceTo << 2);
  const std::uint32_t unmet =
      unless(statusSpace, bit(LineKind::Failure) | bit(LineKind::SummaryTo) | bit(LineKind::SummaryFrom) |
                              bit(LineKind::Progress)) |
      unmetWithout[(has / SpaceTo) & 7u] | unless(!calling, bit(LineKind::BlockSummaryTo)) |
      unless(f.sent != 0, bit(LineKind::SentTransfer)) | unless(f.received != 0, bit(LineKind::ReceivedTransfer)) |
      bit(LineKind::OwnHeader);
  k |= allowed & ~unmet;
  if ((allowed & bit(LineKind::OwnHeader)) != 0 && (has & (Dashes | Kavix)) == (Dashes | Kavix) &&
      line.starts_with("----------  ") && line.ends_with(" processing log file."))
    k |= bit(LineKind::OwnHeader);
  if (calling) {
    k |= bit(LineKind::CallStart);
  } else if (seen(Plus)) {
    if (f.commaSpace != 0 && !seen(Errorlevel)) k |= bit(LineKind::RemoteIdent);
    if (n <= 12) k |= bit(LineKind::ShortPlus);
  }
  if (seen(FailureWord)) k |= bit(LineKind::Failure);
  f.kinds = k;
}

template <typename Walk>
__attribute__((always_inline)) inline LineForm classify(std::string_view line, Walk&& walk) {
  LineForm f;
  classifyInto(f, line, walk);
  return f;
}

// The walk over a line by windows of up to 256 bytes, the stops of each found by the finder.
template <typename Finder>
LineForm classify(std::string_view line) {
  return classify(line, [line](auto& examine, bool& plus, bool& tilde) {
    const char* p = line.data();
    const std::size_t n = line.size();
    StopBits bits;
    for (std::size_t start = 0; start < n; start += WindowSize) {
      const std::size_t length = n - start < WindowSize ? n - start : WindowSize;
      Finder::find(p + start, length, start, n - start - length, bits);
      plus = plus || bits.plus;
      tilde = tilde || bits.tilde;
      for (std::size_t w = 0; w < bits.words.size(); ++w)
        for (std::uint64_t word = bits.words[w]; word != 0; word &= word - 1)
          examine(start + w * 64 + static_cast<std::size_t>(__builtin_ctzll(word)));
    }
  });
}

// The walk, once per finder, each with everything it calls inlined (and so compiled for the
// finder's instruction set). Which one runs is chosen per line from the processor's features,
// which the compiler's run-time library reads at start-up.
__attribute__((flatten)) LineForm classifyPlain(std::string_view line) { return classify<PlainFinder>(line); }
#if KAVIX_LINE_FORM_X86
__attribute__((flatten)) LineForm classifySse2(std::string_view line) { return classify<Sse2Finder>(line); }
__attribute__((target("ssse3"), flatten)) LineForm classifySsse3(std::string_view line) {
  return classify<Ssse3Finder>(line);
}
__attribute__((target("avx2"), flatten)) LineForm classifyAvx2(std::string_view line) {
  return classify<Avx2Finder>(line);
}
#endif

}  // namespace

StopSearch bestStopSearch() {
#if KAVIX_LINE_FORM_X86
  if (__builtin_cpu_supports("avx2")) return StopSearch::Avx2;
  if (__builtin_cpu_supports("ssse3")) return StopSearch::Ssse3;
  return StopSearch::Sse2;
#else
  return StopSearch::Plain;
#endif
}

bool stopSearchAvailable(StopSearch how) {
  switch (how) {
    case StopSearch::Plain: return true;
#if KAVIX_LINE_FORM_X86
    case StopSearch::Sse2: return true;
    case StopSearch::Ssse3: return __builtin_cpu_supports("ssse3");
    case StopSearch::Avx2: return __builtin_cpu_supports("avx2");
#endif
    default: return false;
  }
}

LineForm classifyLine(std::string_view line) {
#if KAVIX_LINE_FORM_X86
  if (__builtin_cpu_supports("avx2")) return classifyAvx2(line);
  if (__builtin_cpu_supports("ssse3")) return classifySsse3(line);
  return classifySse2(line);
#else
  return classifyPlain(line);
#endif
}

LineForm classifyLine(std::string_view line, StopSearch how) {
  if (!stopSearchAvailable(how)) return classifyPlain(line);
  switch (how) {
#if KAVIX_LINE_FORM_X86
    case StopSearch::Sse2: return classifySse2(line);
    case StopSearch::Ssse3: return classifySsse3(line);
    case StopSearch::Avx2: return classifyAvx2(line);
#endif
    default: return classifyPlain(line);
  }
}

void markBytes(const char* data, std::size_t from, std::size_t to, std::uint64_t* stopWords,
               std::uint64_t* lineEndWords, StopSearch how) {
  if (to <= from) return;
  const std::size_t firstWord = from / 64, endWord = (to + 63) / 64;
  if (!stopSearchAvailable(how)) how = StopSearch::Plain;
  switch (how) {
#if KAVIX_LINE_FORM_X86
    case StopSearch::Sse2: return markWordsSse2(data, firstWord, endWord, stopWords, lineEndWords);
    case StopSearch::Ssse3: return markWordsSsse3(data, firstWord, endWord, stopWords, lineEndWords);
    case StopSearch::Avx2: return markWordsAvx2(data, firstWord, endWord, stopWords, lineEndWords);
#endif
    default: return markWordsPlain(data, firstWord, endWord, stopWords, lineEndWords);
  }
}

__attribute__((flatten)) void classifyMarkedLine(LineForm& form, const char* data, std::size_t start,
                                                 std::size_t length, const std::uint64_t* stopWords) {
  classifyInto(form, std::string_view(data + start, length), [=](auto& examine, bool&, bool&) {
    // The stops of each 64 bytes of the line taken as one word from the line's start, whatever
    // word of marks they lie in (the word after them is readable: the run has its slack).
    const std::uint64_t* words = stopWords + start / 64;
    const unsigned shift = start % 64;
    for (std::size_t base = 0; base < length; base += 64, ++words) {
      std::uint64_t word = shift == 0 ? words[0] : (words[0] >> shift) | (words[1] << (64 - shift));
      if (length - base < 64) word &= (std::uint64_t{1} << (length - base)) - 1;
      for (; word != 0; word &= word - 1) examine(base + static_cast<std::size_t>(__builtin_ctzll(word)));
    }
  });
}

std::string_view LineForm::commaName() const {
  // From 2 characters after the first ", " (position 2 without one) up to the next ",".
  if (commaSpace != 0)
    return piece(commaSpace + 2, commaAfterCommaSpace != 0 ? commaAfterCommaSpace - 1 : length());
  const int next = comma >= 2 ? comma : secondComma;
  return piece(2, next != 0 ? next - 1 : length());
}

std::string_view LineForm::transferBytes() const { return byteFigure(semicolonSpace + 2, bytesComma); }
std::string_view LineForm::transferCps() const { return speedFigure(bytesComma + 3, spaceCps - 1); }
std::string_view LineForm::efficiencyBytes() const { return byteFigure(percentParen + 3, spaceBytes); }
std::string_view LineForm::efficiencyCps() const { return speedFigure(spaceBytesComma + 9, spaceCpsDot - 1); }

namespace {

// Copies n bytes (at most 8) as two words that overlap, without a call for so few. (A text of no
// bytes may have no address: nothing is read from it.)
inline void copyUpTo8(char* to, const char* from, std::size_t n) {
  if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n >= 2) {
    std::uint16_t head, tail;
    std::memcpy(&head, from, 2);
    std::memcpy(&tail, from + n - 2, 2);
    std::memcpy(to, &head, 2);
    std::memcpy(to + n - 2, &tail, 2);
  } else if (n == 1) {
    to[0] = from[0];
  }
}

}  // namespace

std::size_t LineForm::transferFileName(char (&name)[MaxTransferNameLength], bool sentName, bool cpsForm) const {
  const int start = (sentName ? sent : received) + 5;
  const int end = cpsForm ? semicolonSpace - 1 : length();
  std::string_view path = piece(start, end);
  if (path.size() > 79) path = path.substr(0, 79);

  // Backwards over the file's part only: its extension from the last "." after the last "\"
  // or ":".
  std::size_t fileStart = path.size();
  std::size_t dot = std::string_view::npos;
  bool found = false;
#if KAVIX_LINE_FORM_X86
  // The file's part of a path lies mostly in its last 16 bytes: its "\" or ":" and dots found
  // there at once.
  if (path.size() >= 16) {
    const std::size_t tailStart = path.size() - 16;
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(path.data() + tailStart));
    const auto separators = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(tail, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(tail, _mm_set1_epi8(':')))));
    if (separators != 0) {
      const int last = 31 - __builtin_clz(separators);
      fileStart = tailStart + static_cast<std::size_t>(last) + 1;
      const unsigned dotsAfter =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(tail, _mm_set1_epi8('.')))) & ~((2u << last) - 1);
      if (dotsAfter != 0) dot = tailStart + static_cast<std::size_t>(31 - __builtin_clz(dotsAfter));
      found = true;
    }
  }
#endif
  while (!found && fileStart > 0) {
    const char c = path[fileStart - 1];
    if (c == '\\' || c == ':') break;
    --fileStart;
    if (c == '.' && dot == std::string_view::npos) dot = fileStart;
  }
  const std::size_t fileEnd = path.size();
  const std::size_t nameEnd = dot == std::string_view::npos ? fileEnd : dot;
  const std::size_t nameLength = nameEnd - fileStart < 8 ? nameEnd - fileStart : 8;
  const std::size_t extensionLength =
      dot == std::string_view::npos ? 0 : (fileEnd - dot < 4 ? fileEnd - dot : 4);

  // The name right-aligned in its 8 characters, the extension after it.
  std::memcpy(name, "        ", 8);
  copyUpTo8(name + 8 - nameLength, path.data() + fileStart, nameLength);
  if (extensionLength > 0) copyUpTo8(name + 8, path.data() + dot, extensionLength);
  return 8 + extensionLength;
}

std::size_t LineForm::summaryDuration(char (&duration)[MaxSummaryDurationLength]) const {
  // q: the first "," after "To " (the first of the line without "To "), or the line's length.
  const int len = length();
  const int found = toSpace != 0 ? commaAfterTo : comma;
  const int q = found != 0 ? found : len;
  int i = q + 2;
  if (i > len) return 0;
  std::size_t n = 0;
  duration[n++] = line[static_cast<std::size_t>(i - 1)];  // the first character, whatever it is
  for (++i; i <= len && n < MaxSummaryDurationLength && line[static_cast<std::size_t>(i - 1)] != ','; ++i)
    duration[n++] = line[static_cast<std::size_t>(i - 1)];
  return n;
}

}  // namespace kavix
