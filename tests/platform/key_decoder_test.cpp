// Terminal bytes to BIOS key words.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_decoder.h"
#include "platform/pc/keyboard.h"

namespace kavix {
namespace {

using bioskey::word;
using Words = std::vector<std::uint16_t>;

struct Case {
  const char* name;
  std::string bytes;
  Words keys;
};

// Each case's name goes into the trace so a failure names its input, and whole vectors are
// compared so a byte that should be dropped is checked too: "a€b" must give exactly two keys, not
// three.
void checkCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeKeys(c.bytes), c.keys);
  }
}

// "a\r\nb" traces to 'a', Enter, 'b' because an LF right after a CR is taken into the same Enter,
// while "\n\r" gives two because a CR after an LF is not.
TEST(KeyDecoder, ShouldGiveCharactersAndTheEditingControlKeys) {
  checkCases({
      {"letters and digits", "iy7", {'i', 'y', '7'}},
      {"space and punctuation", " %~", {' ', '%', '~'}},
      {"CR is Enter", "\r", {bioskey::Enter}},
      {"LF is Enter", "\n", {bioskey::Enter}},
      {"CR LF together is one Enter", "a\r\nb", {'a', bioskey::Enter, 'b'}},
      {"LF CR are two Enters", "\n\r", {bioskey::Enter, bioskey::Enter}},
      {"Tab", "\t", {bioskey::Tab}},
      {"Backspace as 8", "\b", {bioskey::Backspace}},
      {"Backspace as 127", "\x7f", {bioskey::Backspace}},
      {"Ctrl+A has the scan code of A", "\x01", {word(0x1E, 0x01)}},
      {"Ctrl+Z", "\x1a", {word(0x2C, 0x1A)}},
      {"Ctrl+C is the break key", "\x03", {CtrlBreakKey}},
      {"Ctrl+@ gives nothing", std::string("a\0b", 3), {'a', 'b'}},
  });
}

// Each UTF-8 character becomes one CP437 byte; one that has no CP437 byte, is malformed or is not
// UTF-8 gives no key and never swallows the ASCII after it, so "\xC3" "a" still gives 'a'.
TEST(KeyDecoder, ShouldTurnUtf8CharactersIntoCp437) {
  checkCases({
      {"ñ", "ñ", {0xA4}},
      {"¡Sí!", "¡Sí!", {0xAD, 'S', 0xA1, '!'}},
      {"ü é Ñ", "üéÑ", {0x81, 0x82, 0xA5}},
      {"a character CP437 lacks is dropped", "a€b", {'a', 'b'}},
      {"a four-byte character is dropped", "a\xF0\x9F\x98\x80" "b", {'a', 'b'}},
      {"a stray continuation byte is dropped", "a\x80" "b", {'a', 'b'}},
      {"a lead byte cut short by ASCII", "\xC3" "a", {'a'}},
      {"Latin-1 ñ (not UTF-8) is dropped", "\xF1", {}},
  });
}

// Several terminal forms map to one key, and "a\x1b[Ab" checks that a sequence uses exactly its
// own bytes and no more.
TEST(KeyDecoder, ShouldDecodeCursorKeysInTheXtermVtAndLinuxForms) {
  checkCases({
      {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {bioskey::Up, bioskey::Down, bioskey::Right, bioskey::Left}},
      {"arrows, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {bioskey::Up, bioskey::Down, bioskey::Right, bioskey::Left}},
      {"Home xterm", "\x1b[H", {bioskey::Home}},
      {"Home application", "\x1bOH", {bioskey::Home}},
      {"Home VT / Linux", "\x1b[1~", {bioskey::Home}},
      {"Home rxvt", "\x1b[7~", {bioskey::Home}},
      {"End xterm", "\x1b[F", {bioskey::End}},
      {"End VT / Linux", "\x1b[4~", {bioskey::End}},
      {"End rxvt", "\x1b[8~", {bioskey::End}},
      {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {bioskey::Insert, bioskey::Del, bioskey::PageUp, bioskey::PageDown}},
      {"Shift+Tab", "\x1b[Z", {word(0x0F, 0)}},
      {"keypad Enter and digits", "\x1bOM\x1bOq\x1bOp", {bioskey::Enter, '1', '0'}},
      {"a key between characters", "a\x1b[Ab", {'a', bioskey::Up, 'b'}},
  });
}

TEST(KeyDecoder, ShouldDecodeFunctionKeysAsScanCodesWithoutCharacter) {
  checkCases({
      {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {word(59, 0), word(60, 0), word(61, 0), word(62, 0)}},
      {"F1-F5 VT", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {word(59, 0), word(60, 0), word(61, 0), word(62, 0), word(63, 0)}},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {word(64, 0), word(65, 0), word(66, 0), word(67, 0), word(68, 0)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {word(0x85, 0), word(0x86, 0)}},
      {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {word(59, 0), word(60, 0), word(61, 0), word(62, 0), word(63, 0)}},
  });
}

// The Alt keys are the same for upper and lower case. "\x1bO" alone reads as Alt+O because it is
// the final input, while "\x1b[" has no such reading and falls back to Esc and then '['.
TEST(KeyDecoder, ShouldTakeEscFollowedByALetterOrDigitAsAlt) {
  checkCases({
      {"Alt+X", "\x1bx", {bioskey::AltX}},
      {"Alt+Shift+X", "\x1bX", {bioskey::AltX}},
      {"Alt+A Alt+Q Alt+Z Alt+M", "\x1b" "a\x1bq\x1bz\x1bm", {word(30, 0), word(16, 0), word(44, 0), word(50, 0)}},
      {"Alt+1 Alt+0", "\x1b" "1\x1b" "0", {word(0x78, 0), word(0x81, 0)}},
      {"ESC O with nothing after is Alt+O", "\x1bO", {word(24, 0)}},
      {"ESC [ with nothing after is Esc, then [", "\x1b[", {bioskey::Esc, '['}},
  });
}

// A well-formed sequence the decoder does not know is used up whole and gives nothing. One cut
// short at the end, or broken by a control byte, is given back as Esc followed by its bytes as
// ordinary keys.
TEST(KeyDecoder, ShouldTakeALoneEscAsEscAndDropUnknownSequences) {
  checkCases({
      {"lone ESC", "\x1b", {bioskey::Esc}},
      {"ESC ESC", "\x1b\x1b", {bioskey::Esc, bioskey::Esc}},
      {"ESC then Enter", "\x1b\r", {bioskey::Esc, bioskey::Enter}},
      {"ESC then a space", "\x1b ", {bioskey::Esc, ' '}},
      {"ESC then ñ", "\x1bñ", {bioskey::Esc, 0xA4}},
      {"Ctrl+Up (modifiers) is dropped whole", "\x1b[1;5Aa", {'a'}},
      {"Shift+F1 application form is dropped", "\x1bO2Pa", {'a'}},
      {"bracketed paste markers are dropped", "\x1b[200~hi\x1b[201~", {'h', 'i'}},
      {"an unknown tilde key is dropped", "\x1b[99~x", {'x'}},
      {"a sequence cut short at the end", "\x1b[1", {bioskey::Esc, '[', '1'}},
      {"a sequence broken by a control byte", "\x1b[1\r", {bioskey::Esc, '[', '1', bioskey::Enter}},
  });
}

// The keys of a stream that arrives one byte at a time, each incomplete sequence waiting for the
// next byte and the last byte decoded as final.
Words decodeByteByByte(std::string_view stream) {
  Words keys;
  std::string pending;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    // Bytes gather in pending until the decoder can settle what they start.
    pending += stream[i];
    // Only the final byte is decoded with nothing more to come, which lets an unfinished sequence
    // end there instead of waiting forever.
    const bool last = i + 1 == stream.size();
    // One new byte can settle several keys at once. For example, '\r' arriving after "\x1b[1"
    // yields Esc, '[', '1' and Enter, so the loop drains until it is empty or waiting.
    while (!pending.empty()) {
      const DecodedKey k = decodeKey(pending, last);
      // The bytes kept in pending are tried again once the next byte is added.
      if (k.status == KeyDecodeStatus::NeedMore) break;
      // A dropped sequence is still erased by its length even though it adds no key.
      if (k.status == KeyDecodeStatus::Key) keys.push_back(k.key);
      pending.erase(0, k.length);
    }
  }
  return keys;
}

// Splitting a stream into single bytes must never change its keys, even for inputs that are long
// or malformed.
TEST(KeyDecoder, ShouldGiveTheSameKeysForAStreamWholeOrByteByByte) {
  const struct {
    const char* name;
    std::string bytes;
  } streams[] = {
      // A sequence past the length a keyboard sends is malformed either way (found by fuzzing:
      // byte by byte it gave a lone Esc and keys, whole it was dropped).
      {"long sequence of intermediates", "2\x82\x1b[" + std::string(40, '\'') + "z''''3\xFE'"},
      {"long parameter list", "\x1b[" + std::string(31, '1') + "Ax"},
      {"longest sequence still read", "\x1b[" + std::string(29, '1') + "~x"},
      {"cursor keys, F-keys, Alt and UTF-8", "\x1b[A\x1bOP\x1b[15~\x1bx\xC3\xB1\x1b[1;5Ab"},
  };
  for (const auto& s : streams) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(decodeByteByByte(s.bytes), decodeKeys(s.bytes));
  }
  // With 31 parameter digits the sequence is past the length read, so the whole stream falls back
  // to Esc and its bytes as keys.
  const Words longKeys = decodeKeys("\x1b[" + std::string(31, '1') + "A");
  ASSERT_FALSE(longKeys.empty());
  EXPECT_EQ(longKeys.front(), bioskey::Esc);
  // With 29 digits the sequence is still read; as an unknown tilde key it is dropped, leaving only
  // 'x'.
  EXPECT_EQ(decodeKeys("\x1b[" + std::string(29, '1') + "~x"), Words{'x'});
}

TEST(KeyDecoder, ShouldAskForMoreWhileASequenceIsIncompleteAndMoreMayCome) {
  struct Partial {
    const char* name;
    std::string bytes;
  };
  const Partial partials[] = {
      {"lone ESC", "\x1b"}, {"ESC [", "\x1b["}, {"ESC [ 1", "\x1b[1"}, {"ESC [ 1 ;", "\x1b[1;"},
      {"ESC O", "\x1bO"},  {"ESC [ [", "\x1b[["}, {"half of ñ", "\xC3"}, {"two thirds of €", "\xE2\x82"},
  };
  // Each partial input waits only while more may come; once told it is final, it must settle into
  // a key or a drop.
  for (const Partial& p : partials) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(decodeKey(p.bytes, false).status, KeyDecodeStatus::NeedMore);
    EXPECT_NE(decodeKey(p.bytes, true).status, KeyDecodeStatus::NeedMore);
  }
  // A complete sequence does not wait, and says how much it used.
  const DecodedKey up = decodeKey("\x1b[Ax", false);
  EXPECT_EQ(up.status, KeyDecodeStatus::Key);
  EXPECT_EQ(up.key, bioskey::Up);
  // The length of 3 covers ESC, '[' and 'A', leaving 'x' for the next call.
  EXPECT_EQ(up.length, 3u);
  const DecodedKey alt = decodeKey("\x1bx", false);
  EXPECT_EQ(alt.key, bioskey::AltX);
  EXPECT_EQ(alt.length, 2u);
}

}  // namespace
}  // namespace kavix
