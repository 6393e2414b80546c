// The configuration menus inside the whole program: what the save question's answer does to
// KAVIX.SYS, and the in-memory changes that "Main Menu" keeps without storing them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver_test_support.h"
#include "menus/configuration_menu.h"

namespace kavix::drivertest {
namespace {

using namespace bioskey;
using Keys = std::vector<std::uint16_t>;

Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ConfigurationStoreTest : public DriverTest {};

// Configure; Tariffication, Step Price 9.5, Return; Store Configuration.
const Keys ChangeStepPriceAndStore = Keys{ch('C'), Enter, Enter, ch('9'), ch('.'), ch('5'), Enter, ch('r')} +
                                     Keys{Down, Down, Down, Enter};

TEST_F(ConfigurationStoreTest, TheAnswerToTheSaveQuestionDecidesWhetherTheFileIsWritten) {
  struct Case {
    const char* name;
    Keys keys;
    bool stored;
  };
  const std::vector<Case> cases = {
      // Yes: the driver stores and starts its next cycle, whose main menu is left with Quit.
      {"yes", ChangeStepPriceAndStore + Keys{ch('y'), ch('Q')}, true},
      // No: the main menu goes on at once; Quit.
      {"no", ChangeStepPriceAndStore + Keys{ch('N'), ch('Q')}, false},
      {"Esc", ChangeStepPriceAndStore + Keys{Esc, ch('Q')}, false},
      // Main Menu keeps the change in memory only.
      {"Main Menu", Keys{ch('C'), Enter, Enter, ch('9'), Enter, ch('r'), End, Enter, ch('Q')}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    writeNode();
    const std::string before = file("KAVIX.SYS");
    EXPECT_EQ(runWith({}, c.keys), 0);
    EXPECT_EQ(scriptedKeysLeft(), 0u);
    std::string expected = before;
    if (c.stored) {
      expected[165] = 9;   // step price: integer part
      expected[166] = 50;  // and hundredths
    }
    EXPECT_EQ(file("KAVIX.SYS"), expected);
    EXPECT_EQ(file("FD.LOG"), nodeLog()) << "no scan";
  }
}

TEST_F(ConfigurationStoreTest, EveryMenuSettingReachesItsPlaceInTheFile) {
  writeNode();
  const std::string before = file("KAVIX.SYS");
  // Tariffication: step price 4.7, seconds to connect 9.25, tax 16, 2 tariffs, and in the tariff
  // editor tariff 2 Saturday: the cells labelled 00 and 23 set (hour indexes 24 and 23, which
  // price 00:xx and 23:xx), saved.
  const Keys tariffs = Keys{ch('C'), Enter} + Keys{Enter, ch('4'), ch('.'), ch('7'), Enter} +
                       Keys{ch('s'), Enter, ch('9'), ch('.'), ch('2'), ch('5'), Enter} +
                       Keys{ch('a'), ch('1'), ch('6'), Enter} + Keys{ch('n'), ch('2'), Enter} +
                       Keys{ch('t'), ch('2'), ch('6'), Right, Enter, Left, Left, Left, Left, Enter, Enter,
                            Esc, Esc, ch('r')};
  // System Files: costs report, outbound, inbound, printer.
  const Keys files = Keys{Down, Enter} + Keys{ch('c'), ch('C'), ch('.'), ch('T'), Enter} +
                     Keys{ch('o'), ch('O'), ch('.'), ch('T'), Enter} +
                     Keys{ch('i'), ch('I'), ch('.'), ch('T'), Enter} +
                     Keys{ch('p'), ch('P'), ch('R'), ch('N'), Enter, ch('r')};
  // Miscellanea: system name, language to Spanish, Video BIOS on.
  const Keys misc = Keys{Down, Enter} + Keys{ch('s'), ch('N'), ch('o'), ch('d'), ch('o'), Enter} +
                    Keys{ch('e'), Enter, Esc} + Keys{ch('b'), Enter, Esc, ch('r')};
  // Store Configuration, yes; the next cycle's main menu is Spanish: Quitar.
  EXPECT_EQ(runWith({}, tariffs + files + misc + Keys{Down, Enter, ch('s'), ch('Q')}), 0);
  EXPECT_EQ(scriptedKeysLeft(), 0u);

  SystemSettings s;
  decodeSettings(before, s);
  s.stepPrice = 4.7;
  s.secondsToConnect = 9.25;
  s.taxPercent = 16;
  s.tariffCount = 2;
  s.tariffs.at(2, 6) = TariffDayEntry{{0x00, 0x00, 0x03}, MarkerUsed};
  s.costsReportName = "C.T";
  s.outboundReportName = "O.T";
  s.inboundReportName = "I.T";
  s.printerDevice = "PRN";
  s.systemName = "Nodo";
  s.english = false;
  s.directVideo = false;
  const std::string stored = file("KAVIX.SYS");
  EXPECT_EQ(stored, encodeSettings(s));
  EXPECT_EQ(static_cast<std::uint8_t>(stored[38]), 0) << "Spanish, through the video BIOS";
  EXPECT_EQ(static_cast<std::uint8_t>(stored[172 + (1 * 7 + 5) * 4]), 0x00);
  EXPECT_EQ(static_cast<std::uint8_t>(stored[172 + (1 * 7 + 5) * 4 + 2]), 0x03);
  EXPECT_EQ(static_cast<std::uint8_t>(stored[172 + (1 * 7 + 5) * 4 + 3]), 128);
}

}  // namespace
}  // namespace kavix::drivertest
