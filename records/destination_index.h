// The destination list looked up by hash: the lookup forms of the list's names (the rule of
// findDestination, records/destination_list.h: "_" as a space, ";" and every byte below 32, and
// 127, as "?", a..z upper-cased) in an open-addressed table, built once from the list; a name
// looked up is put into its lookup form once and found by its hash, in one probe as a rule.
// The answer is findDestination's: the first destination number 1..count whose name has the
// name's lookup form, 0 when none.
//
// The index is a copy: after the list changes (a read, an entry added) it answers for the list
// it was built from until it is built again (but for names longer than it keeps, which are
// looked up the plain way in the list itself).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "records/destination_list.h"

namespace kavix {

// The longest lookup form kept in the index and in a key; a longer name (none that the list's
// reader or the log gives: names are cut to 30 and 25 characters) is looked up the plain way.
inline constexpr std::size_t MaxIndexedNameLength = 64;

// A name in its lookup form, with its hash. The form is made 16 bytes at a time: `text` holds
// whole vectors (the bytes after the form are the same for every key of its length).
struct DestinationKey {
  std::array<char, MaxIndexedNameLength> text{};
  std::size_t length = 0;
  std::uint32_t hash = 0;
  bool kept = true;  // the whole form is in `text` (the name is at most MaxIndexedNameLength long)
  std::string_view form() const { return std::string_view(text.data(), length); }
};

struct DestinationIndex {
  // 256 places for at most 140 names: a place holds a destination number, 0 when free.
  static constexpr std::size_t Places = 256;
  std::array<std::uint8_t, Places> places{};
  std::array<std::uint32_t, Places> placeHashes{};
  // The key of each destination number's name (1..count).
  std::array<DestinationKey, MaxDestinations + 1> keys{};
  // The list the index was built from, for names longer than MaxIndexedNameLength.
  const DestinationList* list = nullptr;
  int count = 0;
  // The list's revision when the index was built.
  std::uint64_t revision = 0;
};

// `name` in its lookup form.
DestinationKey destinationKey(std::string_view name);

// The index of entries 1..count of the list (count kept to 0..140); the first of two entries
// whose names have one lookup form is the one found.
void buildDestinationIndex(DestinationIndex& index, const DestinationList& list);

// The index was built from `list` as it stands now: the same list, its count and revision
// unchanged since (a read or an entry begun raises the revision).
[[nodiscard]] bool destinationIndexCurrent(const DestinationIndex& index, const DestinationList& list);

// The destination number of the name whose key this is (findDestination's answer for the list
// the index was built from).
[[nodiscard]] int findIndexedDestination(const DestinationIndex& index, std::string_view name,
                                         const DestinationKey& key);
[[nodiscard]] int findIndexedDestination(const DestinationIndex& index, std::string_view name);

}  // namespace kavix
