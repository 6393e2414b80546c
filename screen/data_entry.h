// Data-entry fields: the small pop-up dialogs in which a setting (or a destination's charge) is
// edited, one per kind of value (real number, byte, text, two-way choice), and the line editor
// that the first three share.
//
// Each dialog works on the variable it is given, dims the whole screen behind a framed box with
// the title in its top edge, edits on the box's third input line, and leaves the screen, the
// console's window, textAttr and cursor position exactly as it found them (the cursor is hidden
// afterwards). It always sets `settingsChanged`, whether or not the value changed.
//
// The line editor's keys: a character typed first replaces the whole text; after any key
// without a character (arrows, Home, End, Del) or a Backspace that removed something, characters
// are inserted at the cursor, and one beyond the width beeps and is dropped; Left / Right beep
// at the ends; Esc gives back the initial text; Enter (or Ctrl+Enter) on an empty line gives back
// the initial text too. A text longer than the visible part of the input line is shown as the
// stretch around the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavix {

// Width the configuration menus pass for numbers.
inline constexpr int NumberFieldWidth = 6;
// A real field's entry is cut to this many characters before it is read.
inline constexpr std::size_t RealEntryLength = 8;

// A real number. Width: characters that may be typed (the menus pass 6).
void editRealField(std::string_view title, double& value, int width, std::uint8_t desktopAttribute,
                   bool& settingsChanged);
// A byte, entered in decimal or as $ and hexadecimal digits; the low 8 bits are stored.
void editByteField(std::string_view title, std::uint8_t& value, int width,
                   std::uint8_t desktopAttribute, bool& settingsChanged);
// A text; the width is the field's capacity. An empty entry keeps the old text.
void editTextField(std::string_view title, std::string& text, int width,
                   std::uint8_t desktopAttribute, bool& settingsChanged);
// A boolean shown as one of two texts; Enter flips it (at once, in place), Esc leaves.
void editChoiceField(std::string_view title, bool& value, std::string_view trueText,
                     std::string_view falseText, std::uint8_t desktopAttribute,
                     bool& settingsChanged);

// ---- Inner operations (they run inside a dialog's frame, on the cursor's row) ----

// Edits a text starting at column 6 of the current window, on the cursor's row; returns the
// result (the initial text after Esc or an empty entry).
std::string editLine(std::string_view initial, int width);

// A value below 0.001, above 3e10 in size, or not a number is set to 0 at once (and stays so
// even if the entry is left with Esc). The entry is cut to 8 characters; when it differs from the
// shown text it is read as a real number (0 when it is not one).
void editRealValue(double& value, int width);

// The value shown in decimal; the entry is read as a whole number (0 when it is not one) and its
// low 8 bits stored.
void editByteValue(std::uint8_t& value, int width);

// ---- The texts and the reading rules (pure) ----

// What a real field shows: the integer part right-aligned in 5 characters (longer when it has
// more digits), ".", the hundredths as two digits. 7 gives "    7.00", 12.5 "   12.50".
// Pre: 0 <= value <= 3e10 (what editRealValue lets through).
std::string realFieldText(double value);

// A real number as typed: leading spaces, an optional sign, digits with an optional decimal point
// and fraction (the integer digits may be left out when a fraction follows), an optional exponent
// (E or e, an optional sign, digits), and nothing after. 0 when the text is not such a number or
// its value is not finite.
double parseRealEntry(std::string_view text);

// A whole number as typed: leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after; its low 8 bits. 0 when the text is not such a number
// or does not fit in 32 bits.
std::uint8_t parseByteEntry(std::string_view text);

}  // namespace kavix
