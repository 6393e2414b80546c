#include "destinations/unknown_destination.h"

#include <cstdint>
#include <string>
#include <vector>

#include "destinations/destination_file.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "records/texts.h"
#include "screen/console_guard.h"
#include "screen/data_entry.h"
#include "platform/pc/bios.h"
#include "platform/host/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/display.h"
#include "platform/pc/video_memory.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "screen/screen_save.h"

namespace kavix {

namespace {

// The warning box and, inside its frame, the window it writes in.
constexpr Rect WarnBox{24, 9, 56, 19};
// The entry dialog's box.
constexpr Rect EntryBox{10, 10, 70, 20};

// Between two looks at the keyboard while the question waits, so that the wait does not keep a
// processor busy.
constexpr int KeyPollMs = 20;

enum class Answer { No, Yes };

// Waits for Y, y, S, s (Yes, in both languages) or N, n (No); other keys are ignored. No once
// timeCount has grown by DefineDestinationTimeout since the question was put (a count that went
// backwards gives a negative difference and no time-out), and at once in automatic mode.
Answer waitForAnswer(const RunOptions& run) {
  const std::uint32_t t0 = timeCount();
  for (;;) {
    int key = 0;
    const bool waiting = keyPressed();
    if (waiting) key = readKey();
    const std::uint32_t t = timeCount();
    if (run.automaticMode || static_cast<std::int32_t>(t - t0) >= DefineDestinationTimeout)
      key = KeyTimeout;
    switch (key) {
      case 'N': case 'n': case KeyTimeout:
        return Answer::No;
      case 'Y': case 'y': case 'S': case 's':
        return Answer::Yes;
      default:
        break;
    }
    if (!waiting) sleepMs(KeyPollMs);
  }
}

// The warning: the system's node and name, and the question.
void drawWarning(const SystemSettings& s, const RunOptions& run, std::string_view remoteName,
                 std::string_view remoteNode) {
  const Texts& t = textsFor(s.english);
  if (run.automaticMode) {
    // Nobody watches an unattended scan grow the box (and the box comes and goes once per call
    // to an unknown system): its last frame alone leaves the same screen.
    console().textAttr = makeAttr(Yellow, Black);
    drawFilledBox(Block, WarnBox, Yellow, Black);
  } else {
    growFilledBox(Block, WarnBox, Yellow, Black);
  }
  setWindow(WarnBox.inside());
  console().textAttr = makeAttr(Yellow, Blue);
  clearWindow();
  consoleWriteLine();
  writeCenteredLine(t.warningTitle);
  textColor(run.reportHighlightColour);
  writeCenteredLine(t.notInListLine1);
  writeCenteredLine(t.notInListLine2);
  consoleWriteLine();
  textColor(Yellow);
  writeCenteredLine(remoteNode);
  consoleWriteLine();
  writeCenteredLine(remoteName);
  consoleWriteLine();
  textColor(White);
  showCursor();
  writeText(t.defineQuestion);
}

// One charge of slot d asked in its own field and then written after the prompt.
void askCharge(const RunOptions& run, std::string_view prompt, std::string_view title, double& value) {
  bool changed = false;  // the field reports a change; nothing here needs it
  writeText(prompt);
  editRealField(title, value, NumberFieldWidth, run.desktopAttribute, changed);
  writeLine(formatThousandths(value));
}

// The entry dialog: fills slot d (already started with the name) from the user's entries.
void askEntry(const SystemSettings& s, const RunOptions& run, DestinationList& list, std::string_view remoteName,
              int d) {
  const Texts& t = textsFor(s.english);
  const int tariffCount = s.tariffCount;

  setWindow(FullScreen);
  textBackground(run.reportBackground);
  growFilledBox(DoubleTop, EntryBox, run.reportTextColour,
                run.reportBackground);
  setWindow(EntryBox.inside());
  textColor(run.reportHighlightColour);
  clearWindow();
  writeCenteredLine(t.entryTitle);
  writeCenteredLine("-------------------");
  consoleWriteLine();

  writeText(t.entryName);
  writeLine(remoteName);
  askCharge(run, t.initChargePrompt, t.initChargeTitle, list.charges[0][d]);
  for (int tariff = 1; tariff <= tariffCount && tariff < ChargeRows; ++tariff) {
    const std::string number = decimalText(tariff);
    askCharge(run, fillText(t.chargeFrequencyPrompt, {number}), fillText(t.chargeFrequencyTitle, {number}),
              list.charges[tariff][d]);
  }
}

}  // namespace

int askDefineDestination(const SystemSettings& s, const RunOptions& run, DestinationList& list,
                         std::string_view remoteName, std::string_view remoteNode) {
  if (destinationListFull(list)) return 0;

  ConsoleGuard guard(KeepWindow | KeepCursorPosition);
  int result = 0;
  // An unattended scan asks once per call to an unknown system and the warning is taken away
  // again at once. With nothing that shows the screen (cron, a pipe), or in a terminal when the
  // display drew less than its interval ago (the next frame comes after the warning is gone),
  // nobody could see it: it is left undrawn, and the console is left as the drawn warning leaves
  // it (the cursor hidden and shown again, the report's colours).
  bool drawn = !run.automaticMode || frameDue();
  // Fixed save areas: an unattended scan opens the warning once per call to an unknown system.
  std::uint8_t warningArea[(WarnBox.right - WarnBox.left + 1) * (WarnBox.bottom - WarnBox.top + 1) * 2];
  if (drawn) saveRect(WarnBox, warningArea);
  setWindow(FullScreen);

  if (drawn) drawWarning(s, run, remoteName, remoteNode);
  Answer answer = Answer::No;
  if (drawn) {
    answer = waitForAnswer(run);
  } else if (keyPressed()) {
    // (Unattended, so the answer is No whatever the key.) A key waiting is read, which is a
    // wait, and a wait draws the screen: with the warning up, as ever.
    saveRect(WarnBox, warningArea);
    drawn = true;
    drawWarning(s, run, remoteName, remoteNode);
    (void)readKey();
  }
  if (answer == Answer::Yes) {
    std::uint8_t entryArea[(EntryBox.right - EntryBox.left + 1) * (EntryBox.bottom - EntryBox.top + 1) * 2];
    saveRect(EntryBox, entryArea);
    const int d = beginNextDestination(list, remoteName);
    askEntry(s, run, list, remoteName, d);
    const bool appended = appendNextDestination(list, s.tariffCount) != 0;
    restoreRect(EntryBox, entryArea);
    hideCursor();
    readDestinationList(list, s);
    // The file may hold more than the list in memory did (an entry added by hand since it was
    // read): the new entry is the one of its name in the list as read back, wherever it landed.
    if (appended) result = findDestination(list, remoteName);
  } else {
    hideCursor();
  }

  if (drawn) restoreRect(WarnBox, warningArea);
  // The report's colours, whatever the colour was before.
  textColor(run.reportTextColour);
  textBackground(run.reportBackground);
  guard.restore();
  showCursor();
  return result;
}

}  // namespace kavix
