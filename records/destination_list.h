// The destination list: what a call to each system costs.
//
// The list lives in a plain CP437 text file (default "KAVIX.CFG", in the directory named by the
// environment variable FD) that the user edits with any editor. The file is a sequence of
// tokens separated by spaces, CR and LF (a tab is NOT a separator); ";" starts a comment that
// runs to the end of its line and also ends a token it follows; "_" in a token reads as a space;
// the data ends at the end of the file or at the first Ctrl-Z. An entry is a token "%Name"
// followed by the initial call charge and then one charge frequency (seconds per charge step)
// for each tariff in use (tariffCount of the settings):
//
//   %Some_BBS   1.50   30   60      ; name "Some BBS", charge 1.5, tariff 1: 30 s, tariff 2: 60 s
//
// Destination number d (1..count) is slot d of the tables; slot 0 stands for a system that is not
// in the list and is always 0. The tables hold 140 entries; entries past the 140th are not held
// (the reader notes it, and the scan says so). Every accessor here checks its index, so a number
// from anywhere never reaches outside the tables.
//
// A "%" token where an entry's number is expected starts the next entry (the entry it cuts short
// keeps 0 for its missing numbers), so a line torn by a crash never swallows the entry after it.
//
// The reader also notes, without changing what it reads, the places the sysop may not have meant
// as they read (its doubtful places): a figure that is no number and counts as 0, an entry with
// fewer figures than the tariffs in use, text outside any entry, a name given twice (the second
// entry is never used), a name longer than a system's name in the log (never matched), entries
// past the 140th (not held). Each is counted with its line; `kavix --check` lists them.
//
// The file is read in constant memory whatever its size: a token source takes its bytes in
// pieces from whoever reads the file, and a token is kept to its first MaxListTokenLength bytes
// (a longer one is no number, and a name is cut to 30 anyway).
//
// Names from the mailer log are chosen by remote systems, and the format has no escape. A name the
// program writes is stored in its list form (listNameForm): a space as "_", and every byte the
// reader would take as syntax or that no editor shows (";", bytes below 32, 127) as "?". The
// lookup compares names in their lookup form (destinationNameKey: "_" as a space, those same
// bytes as "?", a..z upper-cased), so a stored name is read back as one entry that matches the
// log's name, and every name that matched an entry written by hand still matches it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavix {

inline constexpr int MaxDestinations = 140;           // slots 1..140
inline constexpr int ChargeRows = 10;                 // row 0 initial charge, rows 1..9 tariffs
inline constexpr int MaxDestinationNameLength = 30;   // longer names are cut
inline constexpr char DefaultDestinationListName[] = "KAVIX.CFG";

struct DestinationList {
  // Entries 1..count are in use. Invariant: 0 <= count <= MaxDestinations.
  int count = 0;
  // names[d], d = 1..140, at most 30 characters; names[0] stays empty. A read overwrites the
  // names slot by slot and does not clear the others.
  std::array<std::string, MaxDestinations + 1> names{};
  // charges[row][d]: row 0 the initial call charge of slot d (money, like the step price),
  // rows 1..9 the charge frequency under tariff row (seconds per charge step; 0 charges no steps).
  double charges[ChargeRows][MaxDestinations + 1] = {};
  // The file named in the list's own settings (applyDefaults sets "KAVIX.CFG").
  std::string fileName = DefaultDestinationListName;
  // The last read found entries past the 140th, which are not held.
  bool entriesPastLimit = false;
  // How many doubtful places the last read found (see above), that one included.
  int doubtfulPlaces = 0;
  // The number of tariffs the last read took from each entry (-1 before the first read): an
  // entry's numbers are read as that many charge frequencies.
  int tariffCountRead = -1;
  // Goes up at every read and every entry begun: a copy made from the list (the scan's index of
  // its names) tells by it that the list has changed since.
  std::uint64_t revision = 0;
};

// One slot seen as a record (a copy).
struct DestinationEntry {
  std::string name;
  double initialCharge = 0;
  std::array<double, ChargeRows> chargeFrequency{};  // [1..9]; [0] unused, 0
};

// What applyDefaults does to the list: number of destinations := 0 and the list file name :=
// "KAVIX.CFG". Names and charges are left as they are (the next read rebuilds them).
void applyDestinationListDefaults(DestinationList& list);

// The number of charge frequencies an entry is read with for `tariffCount` tariffs: the count
// kept to 0..9.
int clampedTariffCount(int tariffCount);

// Slot d as a record; a number outside 1..count gives the empty record of slot 0.
DestinationEntry destinationEntry(const DestinationList& list, int d);

// Checked reads of the tables: 0 for a slot outside 0..140 or a row outside 0..9.
double destinationCharge(const DestinationList& list, int row, int d);
double initialCharge(const DestinationList& list, int d);
double chargeFrequency(const DestinationList& list, int d, int tariff);

// ---- Reading ----

inline constexpr std::size_t MaxListTokenLength = 1024;

// The list file's bytes, read one token at a time: from bytes in memory, or in pieces from
// whoever reads the file. The data ends at the first Ctrl-Z.
struct ListTokenSource {
  std::string_view data;      // the bytes in hand
  std::size_t pos = 0;        // the next of them
  // Gives the next piece of the file (empty at its end); none: `data` is all. A piece stays valid
  // until the next call.
  std::string_view (*more)(void* context) = nullptr;
  void* context = nullptr;
  bool ended = false;         // a Ctrl-Z was met, or the file has no more bytes
  bool lastTokenCut = false;  // the last token read was longer than MaxListTokenLength
  int line = 1;               // the line of the next byte (lines end in LF), from 1
  int tokenLine = 0;          // the line the last token read stands on

  // No byte of the data is left (refills from the file).
  bool atEnd();
  // The next byte. Pre: !atEnd().
  char take() {
    const char c = data[pos++];
    if (c == '\n') ++line;
    return c;
  }
  // The next byte without taking it, or -1 at the end.
  int peek() { return atEnd() ? -1 : static_cast<unsigned char>(data[pos]); }
};

// Makes a source over `bytes`, cut at the first Ctrl-Z (26).
ListTokenSource listTokenSource(std::string_view bytes);
// Makes a source that takes its bytes from `more`.
ListTokenSource listTokenSource(std::string_view (*more)(void* context), void* context);

// The next token ("_" read as a space); empty at the end of the data.
std::string readListToken(ListTokenSource& source);

// A number token's value: leading spaces skipped, then an optional sign, digits, optionally "."
// and digits, optionally an exponent ("E" or "e", optional sign, digits). Anything else, anything
// after the number, or a value too large for a real counts as 0.
double listNumberValue(std::string_view token);
// The same, saying whether the token is such a number (false: it counts as 0).
[[nodiscard]] bool isListNumber(std::string_view token);

// Where the reader tells each doubtful place it finds: its line (from 1) and a sentence in
// English that names the entry and what the reader does with it (CP437, "_" for a space as in the
// file). Counted whether or not anyone is told.
struct ListDoubtSink {
  void (*report)(void* context, int line, const std::string& message) = nullptr;
  void* context = nullptr;
};

// Rebuilds the list in memory from the file's bytes with `tariffCount` frequencies per entry
// (0..9; a larger count is taken as 9). Rows 0..9 of slots 1..140 are set to 0 first; names
// of slots past the new count keep their old text. Reading stops at the 141st entry; returns
// true when the file held entries past the 140th (entriesPastLimit says the same). The doubtful
// places are counted into doubtfulPlaces and told to `doubts` when one is given; the entries
// read do not depend on it.
bool readDestinationListFrom(DestinationList& list, std::string_view bytes, int tariffCount,
                             const ListDoubtSink* doubts = nullptr);
bool readDestinationListFrom(DestinationList& list, ListTokenSource& source, int tariffCount,
                             const ListDoubtSink* doubts = nullptr);

// ---- Looking up ----

// A name as the lookup compares it: "_" as a space, ";" and every byte below 32, and 127, as
// "?", a..z upper-cased.
std::string destinationNameKey(std::string_view name);

// The first destination number d in 1..count whose name has the lookup form of `name`; 0 when
// none. (Before names from the log could be stored, the comparison was a..z upper-cased only:
// every name that matched then matches now.)
[[nodiscard]] int findDestination(const DestinationList& list, std::string_view name);

// ---- Adding an entry (the unknown-destination dialog) ----

// The text with every space replaced by "_".
std::string spacesToUnderscores(std::string_view text);

// A name as the program stores it in the list file: a space as "_", ";" and every byte below 32,
// and 127, as "?". The reader gives it back as one name with the lookup form of the original.
std::string listNameForm(std::string_view name);

// The list is full: no further entry can be added.
bool destinationListFull(const DestinationList& list);

// The slot the next entry goes to (count + 1), or 0 when the list is full.
[[nodiscard]] int nextDestinationSlot(const DestinationList& list);

// Starts the next entry in memory: slot count + 1 gets the name in its list form (cut to 30) and
// all its charges 0; count is not changed yet. Returns the slot, or 0 when the list is full.
int beginNextDestination(DestinationList& list, std::string_view name);

// The line that adds slot d to the list file: "%", the name (list form) padded to 35, the
// initial charge as formatMoney(width 4) right-aligned in 5, then for each tariff 1..tariffCount
// the charge frequency the same way right-aligned in 12, then CR LF. Slot outside 0..140: slot 0.
std::string destinationLine(const DestinationList& list, int d, int tariffCount);

}  // namespace kavix
