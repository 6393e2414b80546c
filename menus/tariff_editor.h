// The tariff table editor: which hours of which weekday belong to each tariff, in three nested
// screens. The overview (tariffDefinitionScreen) shows a tick for every tariff and weekday that
// has an hour; a digit key opens the weekday list of that tariff (dayListPopup), in which a
// digit 1..7 opens the 24-hour editor of that weekday (hourGridEditor) with its SAVE and ESCAPE
// buttons.
//
// The hour editor works on an HourGrid of its own (records/hour_grid.h): the weekday is expanded
// into it, hours are flipped there, and only SAVE packs it back into the settings' tariff table
// (mask and marker). Every flip sets the settingsChanged it is handed (the configuration menus'), also when the
// editor is then left through ESCAPE or Esc. The hour cells are labelled 00..23 in clock order,
// and the cell labelled HH prices calls that start in clock hour HH: hour index HH of the mask
// (01 the top bit of its first byte, 23 the bottom bit of its third), and index 24 for 00 (the
// bottom bit of the third byte). So the label says which calls a star prices, and every stored
// mask prices as it always did.
//
// Each screen saves the rectangle it covers and puts it back when it closes.
#pragma once

#include <cstdint>

#include "records/run_options.h"
#include "records/system_settings.h"

namespace kavix {

// The overview of the settings' (`s`) tariffs, for its tariffCount of them (a count above 9 is
// taken as 9) in its language; the hour editor changes its tariff table;
// the digits 1..tariffCount open a tariff's weekday list, Esc leaves. Screen columns 5..76, rows
// 10..23 are put back. Every flip of an hour sets `settingsChanged`.
void tariffDefinitionScreen(SystemSettings& s, const RunOptions& run, bool& settingsChanged);

// The weekday list of tariff 1..9 (names from the run options' dayNames); the digits 1..7 open the
// hour editor of that weekday, Esc leaves. Columns 34..49, rows 11..19 are put back.
void dayListPopup(SystemSettings& s, const RunOptions& run, int tariff, bool& settingsChanged);

// The 24-hour editor of tariff 1..9 on weekday 1..7 of the settings `s`; Save stores the day in
// s.tariffs. Columns 11..69, rows 12..20 are put back.
void hourGridEditor(SystemSettings& s, const RunOptions& run, int tariff, int weekday, bool& settingsChanged);

// The colour a cell drawn in `colour` is shown in while it is the current cell:
// (76h - colour) mod 256, which applied twice gives the colour back; the three results that read
// badly (6Fh, 68h, 67h: light grey, dark grey and white on brown) are black on light grey (70h)
// instead. A cell that stops being current is drawn again in the colour it had before.
std::uint8_t currentCellColour(std::uint8_t colour);

}  // namespace kavix
