// Netmail message files: one stored FidoNet message (*.msg) in a mail directory, numbered after
// the highest message already there.
//
// The file is the 190-byte stored-message header followed by the message text ending in a zero
// byte:
//
//   bytes   0..35   from user       text fields: copied from their first byte and filled to the
//          36..71   to user         end of their range with zero bytes (a text as long as its
//          72..143  subject         range gets no terminating zero)
//         144..163  date and time
//         164..165  times read      16-bit fields, low byte first: the decimal value of the
//         166..167  destination node  field's first 5 characters (0 when they are not a number),
//         168..169  origin node     modulo 65536, so "-1" gives FFh FFh
//         170..171  cost
//         172..173  origin net
//         174..175  destination net
//         176..183  fill (text)
//         184..185  reply to
//         186..187  attribute bits
//         188..189  next reply
//   190 onward: ^ATOPT (destination point not "0"), ^AFMPT (origin point not "0"), ^AINTL (zones
//   differ as texts: destination address first, then the origin), the text lines (empty ones
//   left out), ^APID and one zero byte. Every line ends in CR LF; ^A is the byte 01h.
//
// The whole message fits in 9218 bytes: when the text lines would take it past that, the lines
// that do not fit are left out, from the first one that does not fit to the end, so the message
// is cut at a line boundary and the PID line and the zero byte always close it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavix {

inline constexpr std::size_t MessageHeaderSize = 190;
inline constexpr std::size_t MessageImageSize = 9218;  // the largest message file written
inline constexpr int MaxMessageLines = 150;
inline constexpr std::size_t MaxMessageLineLength = 80;
// The extension of the message files written. Lower case: Linux tossers read only "*.msg".
inline constexpr char MessageExtension[] = ".msg";

// Attribute bits of a stored message.
inline constexpr std::uint16_t MessagePrivate = 0x0001;
inline constexpr std::uint16_t MessageSent = 0x0008;
inline constexpr std::uint16_t MessageKillSent = 0x0080;
inline constexpr std::uint16_t MessageLocal = 0x0100;

// One message as its sender fills it. Texts longer than their maximum are cut to it; numbers
// other than `attribute` are decimal texts of at most 5 characters.
struct NetmailMessage {
  std::string fromUser;    // 36
  std::string toUser;      // 36
  std::string subject;     // 72
  std::string dateTime;    // 20, "DD Mon YY  HH:MM:SS"
  std::string timesRead = "0";
  std::string destZone = "0";
  std::string origZone = "0";
  std::string destNode = "0";
  std::string origNode = "0";
  std::string cost = "0";
  std::string destNet = "0";
  std::string origNet = "0";
  std::string destPoint = "0";  // "0" for none
  std::string origPoint = "0";  // "0" for none
  std::string fill;             // 8
  std::string replyTo = "0";
  std::uint16_t attribute = 0;
  std::string nextReply = "0";
  std::array<std::string, MaxMessageLines> lines{};  // 80 characters each
  std::uint8_t lineCount = 0;  // lines used; above 150 counts as 150
};

// The message file's bytes, with `pid` as the product identifier of the PID line.
std::string netmailImage(const NetmailMessage& message, std::string_view pid);

// The name of the next message file in `dir` (a DOS path: empty for the current directory; a
// "\" is added when it does not end in one): the directory, the number after the highest one
// among the ordinary files named *.msg in any case (a name that is not a number counts as 0, and
// the first message is 2), and ".msg". Numbers are taken whole, so 300.MSG gives 301. When
// `listError` is given it receives 0, or the errno of a directory that cannot be read (the name
// is then the first message's).
std::string nextMessageName(std::string_view dir, int* listError = nullptr);

// The name after `fileName`: its directory, its number plus one (0 plus one when its base name
// is not a number) and its extension.
std::string followingMessageName(std::string_view fileName);

// Stores the message in a new file at `fileName`. A file never replaces another: when the name
// is taken (in any case), the following number is tried, and `fileName` is set to the name
// written. Returns true with `result` empty; on a failure nothing is left on the disk, `result`
// names the file and the reason, and the answer is false.
bool writeNetmailMessage(std::string& fileName, std::string_view pid, std::string& result,
                         const NetmailMessage& message);

}  // namespace kavix
