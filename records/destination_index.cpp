#include "records/destination_index.h"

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

// FNV-1a of the lookup form, its length mixed in.
constexpr std::uint32_t FnvOffset = 2166136261u;
constexpr std::uint32_t FnvPrime = 16777619u;

std::uint32_t finished(std::uint32_t hash, std::size_t length) {
  hash ^= static_cast<std::uint32_t>(length);
  hash *= FnvPrime;
  return hash ^ (hash >> 15);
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
  std::uint32_t hash = FnvOffset;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = lookupByte(name[i]);
    key.text[i] = c;
    hash = (hash ^ static_cast<unsigned char>(c)) * FnvPrime;
  }
  key.length = name.size();
  key.hash = finished(hash, name.size());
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
      if (index.placeHashes[at] == key.hash && other.form() == key.form()) {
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
    if (index.keys[static_cast<std::size_t>(d)].form() == key.form()) return d;
  }
  return 0;
}

int findIndexedDestination(const DestinationIndex& index, std::string_view name) {
  return findIndexedDestination(index, name, destinationKey(name));
}

}  // namespace kavix
