// UTF-8 literals to CP437 bytes: the run-time conversion and the one made while compiling agree.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/pc/cp437.h"

namespace kavix {
namespace {

// Made while compiling: the bytes are in the program, nothing is converted when it runs.
static_assert("Dirección  :"_cpv == "Direcci\xA2n  :");
static_assert("╡ Tarifas ╞"_cpv == "\xB5 Tarifas \xC6");
static_assert("¿?"_cpv == "\xA8?");  // a '?' of the literal is no missing character

TEST(Cp437Test, ShouldMakeTheSameBytesWhileCompilingAsWhenRunning) {
  struct Case {
    std::string_view made;
    const char* utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ASCII, 0-9 ~"_cpv, "plain ASCII, 0-9 ~"},
      {"¡KAVIX.SYS no encontrado!"_cpv, "¡KAVIX.SYS no encontrado!"},
      {"Miércoles Sábado Nº"_cpv, "Miércoles Sábado Nº"},
      {"╔═╗║╚╝┤├▒█▌"_cpv, "╔═╗║╚╝┤├▒█▌"},
      {"☺♥⌂"_cpv, "☺♥⌂"},           // the pictures of 0x01, 0x03 and 0x7F
      {"\u00A0βØ∅∈"_cpv, "\u00A0βØ∅∈"},  // drawn with another character's glyph
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(c.made), cp437(c.utf8)) << c.utf8;
}

TEST(Cp437Test, ShouldTurnEveryGlyphBackIntoItsByte) {
  for (int b = 1; b < 255; ++b) {
    const std::string glyph = utf8FromCp437(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(cp437(glyph), std::string(1, static_cast<char>(b))) << "byte " << b;
  }
  // 0x00 and 0xFF show as a space, which reads back as the space.
  EXPECT_EQ(cp437(utf8FromCp437(std::string("\0\xFF", 2))), "  ");
}

TEST(Cp437Test, ShouldAnswerAQuestionMarkForWhatItCannotShow) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"€", "?"},                       // not in CP437
      {"a\x80z", "a?z"},                // a continuation byte alone
      {"\xC3(", "?("},                  // a lead byte without its continuation
      {"ab\xE2\x95", "ab?"},            // cut short at the end
      {"\xF8\x88\x80\x80\x80", "?????"},  // no UTF-8 lead byte
  };
  for (const Case& c : cases) EXPECT_EQ(cp437(c.utf8), c.bytes) << c.utf8;
}

}  // namespace
}  // namespace kavix
