// Configuration menus: every dialog of the three sub-menus edits its own setting and Esc keeps
// the old value; the save question after any dialog and its answers; storing without a change;
// the screen put back; a language or screen mode changed while menus are built.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "logscan/call_cost.h"
#include "records/run_options.h"
#include "records/system_settings.h"
#include "records/text_helpers.h"
#include "screen/menu_test_support.h"
#include "menus/configuration_menu.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "screen/keyboard_cursor.h"
#include "support/scratch_dir.h"
#include "support/program_state.h"

namespace kavix::screentest {
namespace {

using kavix::testsupport::testRun;
using namespace bioskey;
using Keys = std::vector<std::uint16_t>;

// Sub-menu and configuration menu left through their last items (Return, Main Menu).
const Keys LeaveSubMenu = {End, Enter};
// Both leaves are End then Enter because each menu's last item is the way out: Return in the
// sub-menus and Main Menu in the configuration menu.
const Keys LeaveToMainMenu = {End, Enter};
// From the configuration menu's first item to Store Configuration.
const Keys StoreFromFirstItem = {Down, Down, Down, Enter};

// The configuration menus' own state, as the main menu hands it to them.
ConfigurationMenuState menuState;

// Looping tests call SetUp again at the start of each case. That gives every case a fresh menu
// state, English texts and a newly drawn desktop to compare against.
class ConfigurationMenuTest : public MenuScreenTest {
 protected:
  // The desktop is drawn and then snapshotted into `desktop`. Later checks use screenIs(desktop)
  // to prove that every box and menu the configuration code drew was put back.
  void SetUp() override {
    MenuScreenTest::SetUp();
    menuState = ConfigurationMenuState{};
    testRun().settings.english = true;
    drawShadedDesktop();
    desktop = ExpectedScreen::current();
  }

  // Runs the configuration menu with the keys and expects it to return having read them all.
  static void runConfiguration(const Keys& keys) {
    // The script must hold every key up to the final Main Menu or Store choice. The menu is then
    // expected to return on its own, not to sit waiting.
    scriptKeys(keys);
    // A result of -1 is what this check takes as a normal return from configurationMenu.
    EXPECT_EQ(exitStatusOf([] { configurationMenu(testRun().settings, testRun().options, menuState); }), -1) << "the menu did not return";
    // No keys left over means the menu consumed the whole script, so a menu that left early fails
    // here even though it returned.
    EXPECT_EQ(scriptedKeysLeft(), 0u);
  }

  // The screen holds CP437 bytes, so the UTF-8 text is converted before the search; "¿" and "ó"
  // would never match otherwise.
  static bool rowShows(int row, std::string_view utf8) {
    return screenRowText(row).find(cp437(utf8)) != std::string::npos;
  }

  ExpectedScreen desktop;
};

// The default stream precision gives the shortest form, so 4.7 prints as "4.7" and 21.0 as "21".
// This lets double settings be compared as strings.
std::string number(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// Every case runs twice: once with its entry typed and once with Esc pressed in the dialog. The
// Esc run must leave the field at its value from before.
TEST_F(ConfigurationMenuTest, EachDialogChangesItsOwnSettingAndEscKeepsTheOldValue) {
  using Field = std::function<std::string(const SystemSettings&)>;
  // field turns the one setting the dialog edits into text; changed is that text after the typed
  // run.
  struct Case {
    const char* name;
    Keys open;   // from the configuration menu to the dialog
    Keys entry;  // what is typed in the dialog
    Field field;
    std::string changed;
  };
  // Key paths from the configuration menu's first item into each of its three sub-menus.
  const Keys tariffs = {Enter};
  const Keys files = {Down, Enter};
  const Keys misc = {Down, Down, Enter};
  const Field stepPrice = [](const SystemSettings& s) { return number(s.stepPrice); };
  const Field tariffCount = [](const SystemSettings& s) { return std::to_string(s.tariffCount); };
  const Field printer = [](const SystemSettings& s) { return s.printerDevice; };
  // The tariff-count cases show that the value is capped at 9 after taking its low byte. For
  // example, 300 has low byte 44, which is above 9, so it stores 9. Likewise -1 gives 255, also
  // stored as 9, while 0 stays 0. The printer keeps only its first six characters, so "LPT2XYZ"
  // becomes "LPT2XY". For Language and Video BIOS, Enter then Esc flips the switch.
  const std::vector<Case> cases = {
      {"Step Price", tariffs + Keys{Enter}, textKeys("4.7\r"), stepPrice, "4.7"},
      {"Seconds to CONNECT", tariffs + Keys{Down, Enter}, textKeys("9.5\r"),
       [](const SystemSettings& s) { return number(s.secondsToConnect); }, "9.5"},
      {"Added tax", tariffs + Keys{Down, Down, Enter}, textKeys("21\r"),
       [](const SystemSettings& s) { return number(s.taxPercent); }, "21"},
      {"Number of Tariffs", tariffs + Keys{ch('n')}, textKeys("5\r"), tariffCount, "5"},
      {"Number of Tariffs above 9", tariffs + Keys{ch('n')}, textKeys("12\r"), tariffCount, "9"},
      {"Number of Tariffs 300 (low byte 44)", tariffs + Keys{ch('n')}, textKeys("300\r"),
       tariffCount, "9"},
      {"Number of Tariffs -1 (low byte 255)", tariffs + Keys{ch('n')}, textKeys("-1\r"),
       tariffCount, "9"},
      {"Number of Tariffs 0", tariffs + Keys{ch('n')}, textKeys("0\r"), tariffCount, "0"},
      {"Costs report", files + Keys{ch('c')}, textKeys("CALLS.TXT\r"),
       [](const SystemSettings& s) { return s.costsReportName; }, "CALLS.TXT"},
      {"Outbound calls report", files + Keys{ch('o')}, textKeys("OUT.TXT\r"),
       [](const SystemSettings& s) { return s.outboundReportName; }, "OUT.TXT"},
      {"Inbound calls report", files + Keys{ch('i')}, textKeys("IN.TXT\r"),
       [](const SystemSettings& s) { return s.inboundReportName; }, "IN.TXT"},
      {"Printer", files + Keys{ch('p')}, textKeys("PRN\r"), printer, "PRN"},
      {"Printer, 6 characters at most", files + Keys{ch('p')}, textKeys("LPT2XYZ\r"), printer,
       "LPT2XY"},
      {"System Name", misc + Keys{ch('s')}, textKeys("Puerto Azul BBS\r"),
       [](const SystemSettings& s) { return s.systemName; }, "Puerto Azul BBS"},
      {"Language", misc + Keys{ch('e')}, Keys{Enter, Esc},
       [](const SystemSettings& s) { return std::string(s.english ? "English" : "Spanish"); },
       "Spanish"},
      {"Video BIOS", misc + Keys{ch('b')}, Keys{Enter, Esc},
       [](const SystemSettings& s) {
         // The settings flag and the toolkit's own flag are read together, so the case fails if
         // the switch changes one without the other.
         return std::string(s.directVideo ? "direct" : "BIOS") +
                (toolkit().directVideo ? ", toolkit direct" : ", toolkit BIOS");
       },
       "BIOS, toolkit BIOS"},
  };
  for (const Case& c : cases)
    for (bool typed : {true, false}) {
      // The trace names the case and the run, so a failure inside the nested loop can be told
      // apart.
      SCOPED_TRACE(testing::Message() << c.name << (typed ? ", typed" : ", Esc"));
      // SetUp resets all state, so one case's change cannot leak into the next.
      SetUp();
      SystemSettings& s = testRun().settings;
      // Known old values that differ from every typed entry. For example, tariffCount 2 differs
      // from 5, 9 and 0, so the Esc run can prove nothing changed.
      s.stepPrice = 3.25;
      s.secondsToConnect = 7;
      s.taxPercent = 16;
      s.tariffCount = 2;
      s.systemName = "Old Name";
      const std::string before = c.field(s);
      // Set on purpose so the test can see that leaving through Main Menu clears it.
      testRun().options.saveRequested = true;
      // Open the dialog, type or press Esc, take Return out of the sub-menu, then Main Menu out of
      // the configuration menu.
      runConfiguration(c.open + (typed ? c.entry : Keys{Esc}) + LeaveSubMenu + LeaveToMainMenu);
      EXPECT_EQ(c.field(testRun().settings), typed ? c.changed : before);
      EXPECT_FALSE(testRun().options.saveRequested) << "Main Menu stores nothing";
      EXPECT_FALSE(menuState.settingsChanged) << "Main Menu clears the flag";
      EXPECT_TRUE(screenIs(desktop));
    }
}

// The driver's answer to "one of the program's own files?" stands in as two names, in any case
// (the driver's own answer is tested in tests/driver).
bool ownFileStandIn(std::string_view name) {
  // The comparison ignores case because both sides are upper-cased. It matches three fixed names.
  const std::string upper = upperAscii(name);
  return upper == "KAVIX.SYS" || upper == "KAVIXO.HIS" || upper == "FD.LOG";
}

// A refused name shows a two-line message and keeps the old value. An accepted name is stored,
// even when it is the field's own current name or the printer device.
TEST_F(ConfigurationMenuTest, SystemFilesRefusesAnOwnFileOrAnotherReportsNameWhenTyped) {
  // Names such as "./Costs.KVX" and "../x" are resolved against this directory.
  testsupport::ScratchDir here;  // the current directory for the life of the test
  struct Case {
    const char* name;
    bool english;
    int item;  // the System Files item: 0 costs, 1 outbound, 2 inbound, 3 printer
    std::string typed;
    // The expected second line of the refusal. The cases show that "./Costs.KVX" is refused as the
    // costs report's file, so names are compared as files, not as plain strings.
    std::string why;  // the refusal's second line; empty when the name is taken
  };
  const std::vector<Case> cases = {
      {"an own file", true, 0, "kavix.sys", "is one of the program's own files:"},
      {"an own file, in Spanish", false, 1, "KAVIXo.HIS", "es uno de los ficheros propios del programa:"},
      {"the printer at an own file", true, 3, "fd.log", "is one of the program's own files:"},
      {"the costs report named like the outbound calls report", true, 0, "fileo.kvx",
       "is the file of the outbound calls report:"},
      {"the inbound calls report named like the costs report", true, 2, "Costs.KVX",
       "is the file of the costs report:"},
      {"the same as a path", true, 2, "./Costs.KVX", "is the file of the costs report:"},
      {"the outbound calls report named like the inbound one, in Spanish", false, 1, "FILEI.KVX",
       "es el fichero del informe de llamadas recibidas:"},
      {"a name of its own", true, 0, "CALLS.TXT", ""},
      {"the name it has", true, 1, "FileO.KVX", ""},
      {"the printer for two reports", true, 0, "PRN", ""},
      {"a printer file of its own", true, 3, "../x", ""},
  };
  // Member pointers indexed by Case::item, so one check reads whichever setting the case edited.
  std::string SystemSettings::*const fields[] = {&SystemSettings::costsReportName, &SystemSettings::outboundReportName,
                                                 &SystemSettings::inboundReportName, &SystemSettings::printerDevice};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Installed again for each case because SetUp replaces menuState.
    menuState.namesOwnFile = ownFileStandIn;
    SystemSettings& s = testRun().settings;
    s.english = c.english;
    s.costsReportName = "Costs.KVX";
    s.outboundReportName = "FileO.KVX";
    s.inboundReportName = "FileI.KVX";
    s.printerDevice = "Lpt1";
    // A full copy, used both to restore the settings for the second run and as the value a refusal
    // must keep.
    const SystemSettings before = s;
    // Into System Files, the item, the new name typed (its first character replaces the old).
    const Keys typing = Keys{Down, Enter} + Keys(c.item, Down) + Keys{Enter} + textKeys(c.typed + "\r");
    // A refused name needs two runs. The first stops while the refusal waits for a key, so rows 18
    // and 19 can be read. The second starts from a fresh state with the same settings and adds the
    // Enter that dismisses the refusal.
    if (!c.why.empty()) {
      // The refusal waits for its key, the name typed and why on the screen.
      runUntilWaiting(typing, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
      EXPECT_TRUE(rowShows(18, c.typed));
      EXPECT_TRUE(rowShows(19, c.why)) << screenRowText(19);
      SetUp();
      menuState.namesOwnFile = ownFileStandIn;
      testRun().settings = before;
    }
    runConfiguration(typing + (c.why.empty() ? Keys{} : Keys{Enter}) + LeaveSubMenu + LeaveToMainMenu);
    const std::string& now = testRun().settings.*fields[c.item];
    // An accepted name is kept up to a length limit: 6 characters for the printer and 40 for a
    // report name. For example, "CALLS.TXT" is short enough to stay whole.
    EXPECT_EQ(now, c.why.empty() ? c.typed.substr(0, c.item == 3 ? 6 : 40) : before.*fields[c.item]);
    EXPECT_TRUE(screenIs(desktop)) << "the refusal's box is put back";
  }
  menuState.namesOwnFile = nullptr;
}

// Whatever the answer, the settings in memory are untouched. Only saveRequested records a yes, and
// both English and Spanish yes letters count even with English texts.
TEST_F(ConfigurationMenuTest, StoringAfterAnyDialogAsksAndTheAnswerDecides) {
  struct Case {
    const char* name;
    Keys answer;
    bool saveRequested;
  };
  const std::vector<Case> cases = {
      {"y", {ch('y')}, true},
      {"Y", {ch('Y')}, true},
      {"s (Spanish yes)", {ch('s')}, true},
      {"S", {ch('S')}, true},
      {"n", {ch('n')}, false},
      {"N", {ch('N')}, false},
      {"Esc", {Esc}, false},
      {"other keys are ignored", {ch('x'), ch('q'), Enter, Down, ch('N')}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The dialog is left with Esc, so this value stays 2. The question is still asked, because
    // opening any dialog is enough to trigger it.
    testRun().settings.stepPrice = 2;
    // Tariffication, Step Price, the dialog left with Esc, Return, Store Configuration.
    runConfiguration(Keys{Enter, Enter, Esc} + LeaveSubMenu + StoreFromFirstItem + c.answer);
    EXPECT_EQ(testRun().options.saveRequested, c.saveRequested);
    EXPECT_EQ(testRun().settings.stepPrice, 2);
    EXPECT_TRUE(screenIs(desktop)) << "the question's box and the menu are gone";
    // The cursor shown for typing must be hidden again once the menus are gone.
    EXPECT_FALSE(keyboardCursor().cursorVisible);
  }
}

TEST_F(ConfigurationMenuTest, SaveQuestionBoxInBothLanguages) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    SetUp();
    testRun().settings.english = english;
    // Miscellanea, System Name left with Esc, Return, Store Configuration; then no answer.
    runUntilWaiting(Keys{Down, Down, Enter, Enter, Esc} + LeaveSubMenu + Keys{Down, Enter},
                    [] { configurationMenu(testRun().settings, testRun().options, menuState); });
    std::string rule;
    // Thirty rule characters take the frame from column 25 to column 56. Rows 16 to 20 hold the
    // frame, and columns 26 to 55 of rows 17 to 19 hold the filled interior.
    for (int i = 0; i < 30; ++i) rule += "─";
    ExpectedScreen expected = desktop;
    expected.text(25, 16, "╓" + rule + "╖", 0x07)
        .text(25, 20, "╙" + rule + "╜", 0x07)
        .column(25, 17, "║║║", 0x07)
        .column(56, 17, "║║║", 0x07)
        .fill(26, 17, 55, 19, ' ', 0x0B)
        .text(26, 18, english ? "      Save changes [y/n]?" : "    ¿Salvar cambios [s/n]?", 0x0B);
    EXPECT_TRUE(screenIs(expected)) << "the desktop in its own colours behind the question";
  }
}

TEST_F(ConfigurationMenuTest, SaveQuestionFollowsALanguageChangedJustBefore) {
  // Miscellanea, the language flipped to Spanish, Return, Store Configuration (the configuration
  // menu still shows its English items); the question, drawn now, is Spanish.
  runUntilWaiting({Down, Down, Enter, ch('e'), Enter, Esc, ch('r'), Down, Enter},
                  [] { configurationMenu(testRun().settings, testRun().options, menuState); });
  EXPECT_FALSE(testRun().settings.english);
  // The question box is built after the flip, so it takes the new language even though the menu
  // behind it still shows its English items.
  EXPECT_TRUE(rowShows(18, "    ¿Salvar cambios [s/n]?"));
}

TEST_F(ConfigurationMenuTest, StoringWithNothingChangedAsksNothing) {
  // With no dialog opened, Store Configuration asks no question and sets saveRequested at once.
  // The menu then returns.
  runConfiguration(StoreFromFirstItem);
  EXPECT_TRUE(testRun().options.saveRequested);
  EXPECT_TRUE(screenIs(desktop));
}

TEST_F(ConfigurationMenuTest, MainMenuAfterADialogAsksNothingAndStoresNothing) {
  testRun().options.saveRequested = true;
  // Step Price is set to 8. Leaving through Main Menu keeps the value in memory but drops both the
  // save request and the changed flag.
  runConfiguration(Keys{Enter, Enter} + textKeys("8\r") + LeaveSubMenu + LeaveToMainMenu);
  EXPECT_FALSE(testRun().options.saveRequested);
  EXPECT_FALSE(menuState.settingsChanged);
  EXPECT_EQ(testRun().settings.stepPrice, 8) << "the change is kept in memory";
}

TEST_F(ConfigurationMenuTest, NoChoiceShowsTheMenuAgain) {
  // Esc in either menu only draws that menu again; it never leaves. Since no dialog opens, the
  // final Store asks nothing.
  runConfiguration({Esc, Esc, Enter, Esc, Esc, ch('r'), Esc, Down, Down, Down, Enter});
  EXPECT_TRUE(testRun().options.saveRequested);
}

// The configuration menu's frame corner is at column 20, row 5, with its title on row 7. Each
// sub-menu's corner is at column 40, row 10, with its title on row 12. The program's name sits one
// row above every title.
TEST_F(ConfigurationMenuTest, MenusAtTheirPlacesWithTheirTitles) {
  struct Case {
    const char* name;
    bool english;
    Keys keys;
    int titleRow;
    std::string title;
    int frameColumn, frameRow;
  };
  const std::vector<Case> cases = {
      {"configuration", true, {}, 7, " c o n f i g u r a t i o n", 20, 5},
      {"configuración", false, {}, 7, " c o n f i g u r a c i ó n", 20, 5},
      {"tariffs", true, {Enter}, 12, " t a r i f f s  setup", 40, 10},
      {"tarificación", false, {Enter}, 12, " t a r i f i c a c i ó n ", 40, 10},
      {"file names", true, {Down, Enter}, 12, "f i l e names setup", 40, 10},
      {"ficheros", false, {Down, Enter}, 12, "f i c h e r o s - nombres", 40, 10},
      {"miscellaneous", true, {Down, Down, Enter}, 12, "m i s c e l l a n e o u s", 40, 10},
      {"miscelánea", false, {Down, Down, Enter}, 12, "m i s c e l á n e a", 40, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    testRun().settings.english = c.english;
    runUntilWaiting(c.keys, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
    EXPECT_TRUE(rowShows(c.titleRow, c.title));
    EXPECT_TRUE(rowShows(c.titleRow - 1, "K a v i x  v1.14"));
    EXPECT_EQ(cellChar(c.frameColumn, c.frameRow), 0xC9) << "the menu's corner";
    // Checks the attribute of the desktop's top-left cell while a menu is up.
    EXPECT_EQ(cellAttr(1, 1), 0x02) << "the desktop is dimmed";
  }
}

TEST_F(ConfigurationMenuTest, ItemTextsInBothLanguages) {
  struct Case {
    bool english;
    Keys keys;
    std::vector<std::string> items;
  };
  const std::vector<Case> cases = {
      {true,
       {},
       {"    Tariffication    ", "    System  Files    ", "     Miscellanea     ",
        " Store Configuration ", "      Main Menu      "}},
      {false,
       {},
       {"    Tarificación     ", "  Ficheros Sistema   ", "     Miscelánea      ",
        "Grabar Configuración ", "    Menú Principal   "}},
      {true,
       {Enter},
       {"     Step Price    ", " Seconds to CONNECT", "     Added tax     ", " Number of Tariffs ",
        " Tariffs Definition", "       Return      "}},
      {false,
       {Enter},
       {"  Precio del Paso  ", " Segundos conexión ", " Impuesto  añadido ", " Número de Tarifas ",
        "  Def. de Tarifas  ", "   Menú anterior   "}},
      {true,
       {Down, Enter},
       {"   Costs report   ", " Outbound Fil.rpt ", " Inbound Fil. rpt ", "     Printer      ",
        "      Return      "}},
      {false,
       {Down, Enter},
       {"  Informe Costes  ", " Ficheros (coste) ", " Ficheros (recib) ", "    Impresora     ",
        "   Menú anterior  "}},
      {true,
       {Down, Down, Enter},
       {"    System Name   ", " English /Español ", "  BiosVideo OFF", "      Return      "}},
      {false,
       {Down, Down, Enter},
       {"  Nombre Sistema  ", " English /Español ", " Vídeo-BIOS NO", "  Menú anterior   "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.english ? "English " : "Spanish ") << c.items[0]);
    SetUp();
    testRun().settings.english = c.english;
    runUntilWaiting(c.keys, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
    // Each item text is padded with one space on either side before conversion, so only a whole
    // item matches, not part of a longer one.
    for (const std::string& item : c.items) EXPECT_TRUE(screenShows(cp437(" " + item + " "))) << item;
  }
}

// Menu texts are fixed when a menu is built. After the language flips, the open Miscellanea menu
// and the configuration menu it returns to stay English. System Files, built afterwards, and its
// dialog come up in Spanish.
TEST_F(ConfigurationMenuTest, ALanguageChangeShowsOnlyInMenusBuiltAfterIt) {
  // Miscellanea, the language flipped to Spanish.
  const Keys flip = {Down, Down, Enter, ch('e'), Enter, Esc};
  runUntilWaiting(flip, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
  EXPECT_FALSE(testRun().settings.english);
  EXPECT_TRUE(screenShows("m i s c e l l a n e o u s")) << "the open menu keeps its texts";
  EXPECT_TRUE(screenShows("    System Name   "));

  SetUp();
  runUntilWaiting(flip + Keys{ch('r')}, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
  EXPECT_TRUE(screenShows(" Store Configuration ")) << "so does the configuration menu";

  SetUp();
  // System Files (one up from Miscellanea), built now: Spanish; and so is its dialog.
  runUntilWaiting(flip + Keys{ch('r'), Up, Enter}, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
  EXPECT_TRUE(screenShows("f i c h e r o s - nombres"));
  EXPECT_TRUE(screenShows("  Informe Costes  "));
  SetUp();
  // The extra Enter opens the costs report dialog, whose title on row 10 is also Spanish.
  runUntilWaiting(flip + Keys{ch('r'), Up, Enter, Enter}, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
  EXPECT_TRUE(rowShows(10, " Informe de costes "));
}

TEST_F(ConfigurationMenuTest, VideoBiosSwitchAppliesAtOnceButTheItemKeepsItsText) {
  struct Case {
    bool english, directVideo;
    const char* itemShown;  // built when the menu was entered
  };
  const Case cases[] = {
      {true, true, "  BiosVideo OFF"},
      {true, false, "  BiosVideo ON"},
      {false, true, " Vídeo-BIOS NO"},
      {false, false, " Vídeo-BIOS SI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.english ? "English, " : "Spanish, ") << c.itemShown);
    SetUp();
    testRun().settings.english = c.english;
    // Sets both the settings flag and the toolkit's flag, so each case starts with the two in
    // agreement.
    setDirectVideo(testRun().settings, c.directVideo);
    // Miscellanea, the third item, the switch flipped and the dialog left; the menu shows again.
    runUntilWaiting({Down, Down, Enter, Down, Down, Enter, Enter, Esc}, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
    EXPECT_EQ(testRun().settings.directVideo, !c.directVideo);
    EXPECT_EQ(toolkit().directVideo, !c.directVideo)
        << "the menu shown again is drawn on the new path";
    // The item still shows the state from when the menu was entered. For example, starting direct
    // it reads "BiosVideo OFF" even though BIOS output is now on.
    EXPECT_TRUE(screenShows(cp437(std::string(" ") + c.itemShown + " ")));
  }
}

TEST_F(ConfigurationMenuTest, ChoiceDialogShowsTheSwitchStateTexts) {
  struct Case {
    bool english, directVideo;
    const char* shown;
  };
  const Case cases[] = {
      {true, true, "OFF"}, {true, false, "ON"}, {false, true, "NO"}, {false, false, "SI"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    SetUp();
    testRun().settings.english = c.english;
    setDirectVideo(testRun().settings, c.directVideo);
    runUntilWaiting({Down, Down, Enter, Down, Down, Enter}, [] { configurationMenu(testRun().settings, testRun().options, menuState); });
    EXPECT_TRUE(rowShows(10, " Video Bios "));
    // Columns 24 to 28 of row 13 hold the state text padded with blanks to five cells; for
    // example, "ON" must read "ON   ".
    EXPECT_EQ(screenRowText(13).substr(24, 5), cp437(std::string(c.shown) + "     ").substr(0, 5));
  }
}

}  // namespace
}  // namespace kavix::screentest
