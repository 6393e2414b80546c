#include "records/destination_index.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavix {

namespace {

// A byte of a name in its lookup form (findDestination's rule).
constexpr std::array<char, 256> makeLookupBytes() {
  std::array<char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    if (c == '_') c = ' ';
    else if (b < 32 || b == 127 || c == ';') c = '?';
    else if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    table[static_cast<std::size_t>(b)] = c;
  }
  return table;
}
constexpr std::array<char, 256> lookupBytes = makeLookupBytes();

char lookupByte(char c) { return lookupBytes[static_cast<unsigned char>(c)]; }

#if defined(__SSE2__)
// The bytes at `from` (1..15 of them) and zeros after them, as a vector made in registers from
// reads that stay inside the bytes (a copy into a zeroed buffer, read back at once as a vector,
// waited for the copy's writes). The SSE2 machines are little-endian: a byte's place in a word
// is its place in the text.
__m128i partVector(const char* from, std::size_t count) {
  auto read8 = [](const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
  };
  auto read4 = [](const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return std::uint64_t{word};
  };
  std::uint64_t low = 0, high = 0;
  if (count >= 8) {
    low = read8(from);
    // The last eight of the bytes, the ones before the ninth shifted out.
    if (count > 8) high = read8(from + count - 8) >> (8 * (16 - count));
  } else if (count >= 4) {
    // The first four and the last four (their common bytes are the same).
    low = read4(from) | read4(from + count - 4) << (8 * (count - 4));
  } else {
    for (std::size_t i = 0; i < count; ++i) low |= std::uint64_t{static_cast<unsigned char>(from[i])} << (8 * i);
  }
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}
#endif

// The lookup form of `count` bytes, 16 at a time, the name taken as padded with zeros to whole
// vectors (the bytes after the name take a form too: "?" for its zeros, the same for every key
// of that length). `to` has room for the whole vectors.
void writeLookupForm(const char* name, std::size_t count, char* to) {
#if defined(__SSE2__)
  for (std::size_t at = 0; at < count; at += 16) {
    const __m128i v = count - at >= 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + at))
                                       : partVector(name + at, count - at);
    // "_" as a space; below 32, 127 and ";" as "?"; a..z as A..Z. The three are apart.
    const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    const __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(127)),
                                                      _mm_cmpeq_epi8(v, _mm_set1_epi8(';'))));
    const __m128i fromA = _mm_sub_epi8(v, _mm_set1_epi8('a'));
    const __m128i lower = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(25)), fromA);
    __m128i form = _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8('a' - 'A')));
    form = _mm_or_si128(_mm_andnot_si128(underscore, form), _mm_and_si128(underscore, _mm_set1_epi8(' ')));
    form = _mm_or_si128(_mm_andnot_si128(control, form), _mm_and_si128(control, _mm_set1_epi8('?')));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), form);
  }
#else
  for (std::size_t i = 0; i < count; ++i) to[i] = lookupByte(name[i]);
#endif
}

// The hash of a key's form: its whole vectors (16 bytes each) eight bytes at a time, with the
// length mixed in.
std::uint32_t formHash(const char* form, std::size_t length) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ length;
  const std::size_t words = (length + 15) / 16 * 2;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t word;
    std::memcpy(&word, form + 8 * w, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
    hash ^= hash >> 32;
  }
  return static_cast<std::uint32_t>(hash);
}

// Two keys of one length have the same form: their whole vectors compared eight bytes at a time
// (the bytes after a form are the same for every key of its length).
bool sameForm(const DestinationKey& a, const DestinationKey& b) {
  if (a.length != b.length) return false;
  const std::size_t words = (a.length + 15) / 16 * 2;
  std::uint64_t differ = 0;
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t x, y;
    std::memcpy(&x, a.text.data() + 8 * w, 8);
    std::memcpy(&y, b.text.data() + 8 * w, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

// The plain rule, for a name longer than the index keeps: the first entry whose name has the
// same lookup form.
int findLong(const DestinationList& list, std::string_view name) {
  for (int d = 1; d <= list.count && d <= MaxDestinations; ++d) {
    const std::string& entry = list.names[static_cast<std::size_t>(d)];
    if (entry.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) same = lookupByte(entry[i]) == lookupByte(name[i]);
    if (same) return d;
  }
  return 0;
}

}  // namespace

DestinationKey destinationKey(std::string_view name) {
  DestinationKey key;
  key.kept = name.size() <= MaxIndexedNameLength;
  if (!key.kept) return key;
  // Every key is made the one way, so the bytes after the form are the same for one length.
  writeLookupForm(name.data(), name.size(), key.text.data());
  key.length = name.size();
  key.hash = formHash(key.text.data(), key.length);
  return key;
}

void buildDestinationIndex(DestinationIndex& index, const DestinationList& list) {
  index.places.fill(0);
  index.list = &list;
  index.revision = list.revision;
  index.count = list.count < 0 ? 0 : (list.count > MaxDestinations ? MaxDestinations : list.count);
  for (int d = 1; d <= index.count; ++d) {
    const DestinationKey& key = index.keys[static_cast<std::size_t>(d)] =
        destinationKey(list.names[static_cast<std::size_t>(d)]);
    if (!key.kept) continue;  // found the plain way
    std::size_t at = key.hash % DestinationIndex::Places;
    bool taken = false;
    while (index.places[at] != 0) {
      const DestinationKey& other = index.keys[index.places[at]];
      // A later entry of the same lookup form is never found: the first stays in its place.
      if (index.placeHashes[at] == key.hash && sameForm(other, key)) {
        taken = true;
        break;
      }
      at = (at + 1) % DestinationIndex::Places;
    }
    if (taken) continue;
    index.places[at] = static_cast<std::uint8_t>(d);
    index.placeHashes[at] = key.hash;
  }
}

bool destinationIndexCurrent(const DestinationIndex& index, const DestinationList& list) {
  return index.list == &list && index.revision == list.revision && index.count == list.count;
}

int findIndexedDestination(const DestinationIndex& index, std::string_view name, const DestinationKey& key) {
  if (!key.kept) return index.list ? findLong(*index.list, name) : 0;
  for (std::size_t at = key.hash % DestinationIndex::Places; index.places[at] != 0;
       at = (at + 1) % DestinationIndex::Places) {
    if (index.placeHashes[at] != key.hash) continue;
    const int d = index.places[at];
    if (sameForm(index.keys[static_cast<std::size_t>(d)], key)) return d;
  }
  return 0;
}

int findIndexedDestination(const DestinationIndex& index, std::string_view name) {
  return findIndexedDestination(index, name, destinationKey(name));
}

}  // namespace kavix
