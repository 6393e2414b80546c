// The settings file: its 424-byte layout, defaults, load and save, the tariff reload, the
// creation dialog and the old-version warning.
#include "driver/settings_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "records/destination_list.h"
#include "records/run_options.h"
#include "platform/pc/bios.h"
#include "platform/host/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/cp437.h"
#include "platform/pc/display.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"
#include "reports/report_outputs.h"
#include "screen/keyboard_cursor.h"
#include "screen/screen_output.h"
#include "support/program_run.h"
#include "support/program_state.h"
#include "support/scratch_dir.h"

namespace kavix {
namespace {

using kavix::testsupport::testRun;
using testsupport::exitStatusOf;
using testsupport::ScratchDir;
using testsupport::screenShows;

// The emulated PC, the settings and the run options at start-up, in a scratch directory that FD
// names.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::resetWholeProgram();
    dir.setFdHere();
  }
  void TearDown() override {
    resetReportOutputs();
    setDisplay(nullptr);
  }

  std::string fileBytes() const { return dir.read("KAVIX.SYS"); }
  void writeFile(const std::string& bytes) const { dir.write("KAVIX.SYS", bytes); }

  // A valid file with the defaults, English, direct video; callers change bytes in it.
  static std::string defaultFileBytes() {
    SystemSettings s;
    s.english = true;
    return encodeSettings(s);
  }

  ScratchDir dir;
};

std::string zeros(std::size_t n) { return std::string(n, '\0'); }

TEST_F(SettingsFileTest, FileWrittenAfterDefaultsHoldsTheDocumentedBytes) {
  testRun().settings.directVideo = true;
  testRun().settings.english = true;
  testRun().settings.systemName = "something else";
  testRun().settings.tariffCount = 3;
  testRun().settings.tariffs.at(2, 5).hourMask[1] = 0xFF;
  applyDefaults(testRun());
  saveSettings(testRun().settings);

  std::string expected = "ZarPo";
  expected += '\x04';
  expected += "-------- system's name ---------";
  expected += '\xC0';
  expected += "Costs.KVX" + zeros(31);
  expected += "FileO.KVX" + zeros(31);
  expected += "FileI.KVX" + zeros(31);
  expected += "Lpt1" + zeros(2);
  expected += std::string("\0\0\0\0\x07\0", 6);
  expected += '\0';
  for (int i = 0; i < 63; ++i) expected += std::string("\0\0\0\x20", 4);
  ASSERT_EQ(expected.size(), 424u);
  EXPECT_EQ(fileBytes(), expected);
  // Saving leaves no temporary file beside it.
  EXPECT_EQ(dir.entryCount(), 1u);
}

TEST_F(SettingsFileTest, DefaultsSetTheRunOptionsAndLeaveLanguageAndScreenMode) {
  testRun().settings.english = true;
  testRun().settings.directVideo = false;
  testRun().settings.taxPercent = 16;
  testRun().settings.taxApplies = true;
  RunOptions& r = testRun().options;
  r.mailerLogName = "OTHER.LOG";
  r.automaticMode = true;
  r.outputToFile = false;
  r.outputToPrinter = true;
  r.printerEnabled = false;
  r.costsReportEnabled = true;
  r.callListsEnabled = true;
  r.reportTextColour = 5;
  r.rescanLog = false;
  testRun().destinations.count = 7;
  testRun().destinations.fileName = "OTHER.CFG";
  console().checkBreak = false;

  applyDefaults(testRun());

  EXPECT_TRUE(testRun().settings.english);
  EXPECT_FALSE(testRun().settings.directVideo);
  EXPECT_EQ(testRun().settings.taxPercent, 0);
  EXPECT_FALSE(testRun().settings.taxApplies);
  EXPECT_EQ(r.mailerLogName, "FD.LOG");
  EXPECT_FALSE(r.automaticMode);
  EXPECT_TRUE(r.outputToFile);
  EXPECT_FALSE(r.outputToPrinter);
  EXPECT_TRUE(r.printerEnabled);
  EXPECT_FALSE(r.costsReportEnabled);
  EXPECT_FALSE(r.callListsEnabled);
  EXPECT_TRUE(r.rescanLog);
  EXPECT_EQ(r.reportTextColour, 2);
  EXPECT_EQ(r.reportHighlightColour, 14);
  EXPECT_EQ(r.reportBackground, 1);  // the emulated display is a colour one
  EXPECT_EQ(r.listBackground, 1);
  EXPECT_EQ(r.frameForeground, 15);
  EXPECT_EQ(r.frameBackground, 0);
  EXPECT_EQ(testRun().destinations.count, 0);
  EXPECT_EQ(testRun().destinations.fileName, "KAVIX.CFG");
  EXPECT_TRUE(console().checkBreak);
}

TEST_F(SettingsFileTest, DefaultsOnAMonochromeDisplayGiveBlackBackgrounds) {
  keyboardCursor().forceMono = true;
  applyDefaults(testRun());
  EXPECT_EQ(testRun().options.reportBackground, 0);
  EXPECT_EQ(testRun().options.listBackground, 0);
}

TEST_F(SettingsFileTest, SettingsPathFollowsFd) {
  struct Case {
    const char* name;
    std::optional<std::string> fd;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"unset", std::nullopt, "KAVIX.SYS"},
      {"empty", std::string(), "KAVIX.SYS"},
      {"no trailing backslash", std::string("C:\\FD"), "C:\\FD\\KAVIX.SYS"},
      {"trailing backslash", std::string("C:\\FD\\"), "C:\\FD\\KAVIX.SYS"},
      {"unix directory", std::string("/srv/fido"), "/srv/fido\\KAVIX.SYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fd) ScratchDir::setFd(*c.fd);
    else ScratchDir::unsetFd();
    EXPECT_EQ(settingsPath(), c.path);
  }
}

TEST_F(SettingsFileTest, SaveAndLoadGiveBackEveryFieldAlsoAtFullWidth) {
  SystemSettings& s = testRun().settings;
  s.settingsVersion = 4;
  s.systemName = std::string(32, 'N');
  s.systemName[0] = '\xA5';  // Ñ
  s.directVideo = false;
  s.english = true;
  s.costsReportName = "C:\\REPORTS\\" + std::string(29, 'c');
  s.outboundReportName = std::string(40, 'o');
  s.inboundReportName = std::string(40, 'i');
  s.printerDevice = "LPT2xy";
  s.stepPrice = 12.34;
  s.taxPercent = 16.5;
  s.secondsToConnect = 0.07;
  s.tariffCount = 9;
  for (int t = 1; t <= 9; ++t) {
    for (int d = 1; d <= 7; ++d) {
      TariffDayEntry& e = s.tariffs.at(t, d);
      e.hourMask[0] = static_cast<std::uint8_t>(t * 16 + d);
      e.hourMask[1] = static_cast<std::uint8_t>(255 - t);
      e.hourMask[2] = static_cast<std::uint8_t>(d);
      e.marker = MarkerUsed;
    }
  }
  const SystemSettings saved = s;
  saveSettings(testRun().settings);
  ASSERT_EQ(fileBytes().size(), SettingsFileSize);

  testRun().settings = SystemSettings{};
  toolkit().directVideo = true;
  loadSettings(testRun());

  EXPECT_EQ(s.signature, "ZarPo");
  EXPECT_EQ(s.settingsVersion, 4);
  EXPECT_EQ(s.systemName, saved.systemName);
  EXPECT_FALSE(s.directVideo);
  EXPECT_FALSE(toolkit().directVideo);
  EXPECT_TRUE(s.english);
  EXPECT_EQ(s.costsReportName, saved.costsReportName);
  EXPECT_EQ(s.outboundReportName, saved.outboundReportName);
  EXPECT_EQ(s.inboundReportName, saved.inboundReportName);
  EXPECT_EQ(s.printerDevice, "LPT2xy");
  EXPECT_DOUBLE_EQ(s.stepPrice, 12.34);
  EXPECT_DOUBLE_EQ(s.taxPercent, 16.5);
  EXPECT_DOUBLE_EQ(s.secondsToConnect, 0.07);
  EXPECT_EQ(s.tariffCount, 9);
  for (int t = 1; t <= 9; ++t) {
    for (int d = 1; d <= 7; ++d) {
      SCOPED_TRACE("tariff " + std::to_string(t) + " day " + std::to_string(d));
      for (int b = 0; b < 3; ++b) EXPECT_EQ(s.tariffs.at(t, d).hourMask[b], saved.tariffs.at(t, d).hourMask[b]);
      EXPECT_EQ(s.tariffs.at(t, d).marker, MarkerUsed);
    }
  }
  EXPECT_TRUE(s.taxApplies);
  // The report outputs are named after the loaded names.
  EXPECT_EQ(costsReportOutput().name, saved.costsReportName);
  EXPECT_EQ(outboundReportOutput().name, saved.outboundReportName);
  EXPECT_EQ(inboundReportOutput().name, saved.inboundReportName);
}

TEST_F(SettingsFileTest, TextsLongerThanTheirFieldsAreCutWhenSaved) {
  testRun().settings.systemName = std::string(40, 'S');
  testRun().settings.costsReportName = std::string(50, 'C');
  testRun().settings.printerDevice = "LPT1234";
  saveSettings(testRun().settings);
  ASSERT_EQ(fileBytes().size(), SettingsFileSize);
  loadSettings(testRun());
  EXPECT_EQ(testRun().settings.systemName, std::string(32, 'S'));
  EXPECT_EQ(testRun().settings.costsReportName, std::string(40, 'C'));
  EXPECT_EQ(testRun().settings.printerDevice, "LPT123");
}

TEST_F(SettingsFileTest, ZeroBytesInsideNamesAreRemovedOnLoad) {
  std::string bytes = defaultFileBytes();
  bytes.replace(6, 32, std::string("AB\0CD", 5) + zeros(26) + "E");  // system name
  bytes.replace(39, 5, std::string("\0X\0Y\0", 5));         // costs report name
  bytes.replace(159, 6, std::string("L\0\0P\0T", 6));       // printer device
  writeFile(bytes);
  loadSettings(testRun());
  EXPECT_EQ(testRun().settings.systemName, "ABCDE");
  EXPECT_EQ(testRun().settings.costsReportName, "XY.KVX");
  EXPECT_EQ(testRun().settings.printerDevice, "LPT");
}

TEST_F(SettingsFileTest, FlagsByteGivesScreenModeAndLanguage) {
  struct Case {
    std::uint8_t flags;
    bool directVideo;
    bool english;
  };
  const std::vector<Case> cases = {{255, true, true}, {0, false, false}, {128, true, false},
                                   {64, false, true}, {63, false, false}, {0xC0, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    std::string bytes = defaultFileBytes();
    bytes[38] = static_cast<char>(c.flags);
    writeFile(bytes);
    loadSettings(testRun());
    EXPECT_EQ(testRun().settings.directVideo, c.directVideo);
    EXPECT_EQ(toolkit().directVideo, c.directVideo);
    EXPECT_EQ(testRun().settings.english, c.english);
  }
}

TEST_F(SettingsFileTest, ReportFlagsFollowTheNamesOnLoad) {
  struct Case {
    const char* name;
    std::string costs, outbound, inbound;
    bool costsEnabled, callLists;
  };
  const std::vector<Case> cases = {
      {"all named", "Costs.KVX", "FileO.KVX", "FileI.KVX", true, true},
      {"outbound only", "Costs.KVX", "FileO.KVX", "", true, false},
      {"inbound only", "Costs.KVX", "", "FileI.KVX", true, true},
      {"no costs report", "", "FileO.KVX", "FileI.KVX", false, true},
      {"none", "", "", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testRun().settings.costsReportName = c.costs;
    testRun().settings.outboundReportName = c.outbound;
    testRun().settings.inboundReportName = c.inbound;
    saveSettings(testRun().settings);
    testRun().options.costsReportEnabled = !c.costsEnabled;
    testRun().options.callListsEnabled = !c.callLists;
    loadSettings(testRun());
    EXPECT_EQ(testRun().options.costsReportEnabled, c.costsEnabled);
    EXPECT_EQ(testRun().options.callListsEnabled, c.callLists);
  }
}

TEST_F(SettingsFileTest, LoadUndoesARedirectionToThePrinter) {
  saveSettings(testRun().settings);
  nameReportOutput(costsReportOutput(), "Lpt1");
  nameReportOutput(outboundReportOutput(), "Lpt1");
  loadSettings(testRun());
  EXPECT_EQ(costsReportOutput().name, "Costs.KVX");
  EXPECT_EQ(outboundReportOutput().name, "FileO.KVX");
  EXPECT_EQ(inboundReportOutput().name, "FileI.KVX");
}

TEST_F(SettingsFileTest, RealsAreStoredAsWholeAndRoundedHundredths) {
  struct Case {
    const char* name;
    double value;
    int whole, hundredths;
  };
  const std::vector<Case> cases = {
      {"zero", 0, 0, 0},
      {"one hundredth", 0.01, 0, 1},
      {"seven and a half", 7.5, 7, 50},
      {"1.15 keeps its 15", 1.15, 1, 15},
      {"0.29 keeps its 29", 0.29, 0, 29},
      {"16.8", 16.8, 16, 80},
      {"a third rounds to 33", 1.0 / 3.0, 0, 33},
      {"2.999 rounds up to 3", 2.999, 3, 0},
      {"largest storable", 255.99, 255, 99},
      {"just below the top", 255.994, 255, 99},
      {"above the range is clamped", 1000.5, 255, 99},
      {"256 is clamped", 256, 255, 99},
      {"negative is clamped to 0", -3.5, 0, 0},
      {"not a number gives 0", std::numeric_limits<double>::quiet_NaN(), 0, 0},
      {"infinity is clamped", std::numeric_limits<double>::infinity(), 255, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredReal r = encodeReal(c.value);
    EXPECT_EQ(r.whole, c.whole);
    EXPECT_EQ(r.hundredths, c.hundredths);
  }
  EXPECT_DOUBLE_EQ(decodeReal({7, 50}), 7.5);
  EXPECT_DOUBLE_EQ(decodeReal({255, 99}), 255.99);
}

TEST_F(SettingsFileTest, RealsLandAtTheirOffsetsInFileOrder) {
  testRun().settings.stepPrice = 1.15;
  testRun().settings.taxPercent = 0.01;
  testRun().settings.secondsToConnect = 7.5;
  saveSettings(testRun().settings);
  const std::string bytes = fileBytes();
  ASSERT_EQ(bytes.size(), SettingsFileSize);
  EXPECT_EQ(bytes.substr(165, 6), std::string("\x01\x0F\x00\x01\x07\x32", 6));

  struct Case {
    double tax;
    bool applies;
  };
  for (const Case& c : std::vector<Case>{{0, false}, {0.01, true}, {300, true}}) {
    SCOPED_TRACE(c.tax);
    testRun().settings.taxPercent = c.tax;
    saveSettings(testRun().settings);
    loadSettings(testRun());
    EXPECT_EQ(testRun().settings.taxApplies, c.applies);
  }
  EXPECT_DOUBLE_EQ(testRun().settings.taxPercent, 255.99);
}

TEST_F(SettingsFileTest, TariffMaskBytesThirteenAndTwentySixStayInPlace) {
  TariffDayEntry hours;
  for (int h : {5, 6, 8}) setTariffHour(hours, h, true);
  EXPECT_EQ(hours.hourMask[0], 13);
  EXPECT_EQ(hours.marker, MarkerUsed);

  SystemSettings& s = testRun().settings;
  s.tariffCount = 2;
  s.tariffs.at(1, 1) = hours;
  s.tariffs.at(1, 2).hourMask[1] = 26;
  s.tariffs.at(1, 2).hourMask[2] = 13;
  s.tariffs.at(1, 2).marker = MarkerUsed;
  s.tariffs.at(2, 7).hourMask[2] = 1;
  s.tariffs.at(2, 7).marker = MarkerUsed;
  saveSettings(testRun().settings);
  const std::string bytes = fileBytes();
  ASSERT_EQ(bytes.size(), SettingsFileSize);
  EXPECT_EQ(bytes.substr(172, 8), std::string("\x0D\x00\x00\x80\x00\x1A\x0D\x80", 8));
  // Tariff 2, Sunday: entry 14 (0-based 13), at 172 + 13 * 4.
  EXPECT_EQ(bytes.substr(172 + 13 * 4, 4), std::string("\x00\x00\x01\x80", 4));
  EXPECT_EQ(bytes.substr(420, 4), std::string("\x00\x00\x00\x20", 4));

  testRun().settings = SystemSettings{};
  loadSettings(testRun());
  EXPECT_EQ(s.tariffs.at(1, 1).hourMask[0], 13);
  EXPECT_EQ(s.tariffs.at(1, 2).hourMask[1], 26);
  EXPECT_EQ(s.tariffs.at(1, 2).hourMask[2], 13);
  EXPECT_EQ(s.tariffs.at(2, 7).hourMask[2], 1);
  EXPECT_EQ(s.tariffs.at(2, 7).marker, MarkerUsed);
  EXPECT_EQ(s.tariffs.at(3, 1).marker, MarkerEmpty);
  EXPECT_TRUE(tariffHourSet(s.tariffs.at(1, 1), 5));
  EXPECT_FALSE(tariffHourSet(s.tariffs.at(1, 1), 7));
}

TEST_F(SettingsFileTest, HourBitsRunFromTheTopBitOfTheFirstByte) {
  struct Case {
    int hour;
    int byte;
    std::uint8_t value;
  };
  for (const Case& c : std::vector<Case>{{1, 0, 128}, {8, 0, 1}, {9, 1, 128}, {16, 1, 1}, {24, 2, 1}}) {
    SCOPED_TRACE(c.hour);
    TariffDayEntry e;
    setTariffHour(e, c.hour, true);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(e.hourMask[b], b == c.byte ? c.value : 0);
    EXPECT_TRUE(tariffHourSet(e, c.hour));
    setTariffHour(e, c.hour, false);
    EXPECT_EQ(e.marker, MarkerEmpty);
  }
  TariffDayEntry e;
  setTariffHour(e, 0, true);
  setTariffHour(e, 25, true);
  EXPECT_EQ(e.marker, MarkerEmpty);
  EXPECT_FALSE(tariffHourSet(e, 0));
}

TEST_F(SettingsFileTest, TariffNumbersOutsideTheTableReachNoEntry) {
  TariffTable table;
  table.at(10, 1).hourMask[0] = 0xFF;
  table.at(0, 1).hourMask[0] = 0xFF;
  table.at(1, 8).hourMask[0] = 0xFF;
  table.at(-1, 0).marker = MarkerUsed;
  EXPECT_EQ(table.at(10, 1).hourMask[0], 0);
  EXPECT_EQ(table.at(-1, 0).marker, MarkerEmpty);
  for (const auto& row : table.entries) {
    for (const auto& entry : row) {
      EXPECT_EQ(entry.hourMask[0], 0);
      EXPECT_EQ(entry.marker, MarkerEmpty);
    }
  }
}

TEST_F(SettingsFileTest, TariffCountAboveNineIsTakenAsNine) {
  std::string bytes = defaultFileBytes();
  bytes[171] = 12;
  writeFile(bytes);
  loadSettings(testRun());
  EXPECT_EQ(testRun().settings.tariffCount, 9);

  testRun().settings.tariffCount = 0;
  reloadTariffs(testRun());
  EXPECT_EQ(testRun().settings.tariffCount, 9);

  testRun().settings.tariffCount = 200;  // typed in a field that takes any byte
  saveSettings(testRun().settings);
  EXPECT_EQ(static_cast<std::uint8_t>(fileBytes()[171]), 9);
}

TEST_F(SettingsFileTest, ReloadTariffsChangesOnlyTheTariffs) {
  testRun().settings.tariffCount = 2;
  testRun().settings.tariffs.at(2, 3).hourMask[0] = 0x81;
  testRun().settings.tariffs.at(2, 3).marker = MarkerUsed;
  testRun().settings.systemName = "On disk";
  saveSettings(testRun().settings);

  SystemSettings& s = testRun().settings;
  s.systemName = "In memory";
  s.stepPrice = 9;
  s.tariffCount = 5;
  clearTariffTable(s.tariffs);
  s.tariffs.at(9, 7).marker = MarkerUsed;
  reloadTariffs(testRun());
  EXPECT_EQ(s.tariffCount, 2);
  EXPECT_EQ(s.tariffs.at(2, 3).hourMask[0], 0x81);
  EXPECT_EQ(s.tariffs.at(2, 3).marker, MarkerUsed);
  EXPECT_EQ(s.tariffs.at(9, 7).marker, MarkerEmpty);
  EXPECT_EQ(s.systemName, "In memory");
  EXPECT_EQ(s.stepPrice, 9);
}

TEST_F(SettingsFileTest, ReloadTariffsWithoutAFileEndsWithTheMessageInTheLanguage) {
  for (bool english : {true, false}) {
    SCOPED_TRACE(english ? "English" : "Spanish");
    resetVideoMemory();
    resetConsole();
    testRun().settings.english = english;
    EXPECT_EQ(exitStatusOf([] { reloadTariffs(testRun()); }), 0);
    EXPECT_TRUE(screenShows(english ? "KAVIX.SYS not found!"_cp : "¡KAVIX.SYS no encontrado!"_cp));
    EXPECT_EQ(cellChar(9, 4), 0xDC);  // the block frame's top edge
    EXPECT_FALSE(dir.exists("KAVIX.SYS"));
  }
}

TEST_F(SettingsFileTest, ACorruptOrShortFileIsRefusedWithStatusZero) {
  struct Case {
    const char* name;
    std::string bytes;
    bool warning;  // the old-version warning comes first
  };
  std::string badSignature = defaultFileBytes();
  badSignature[0] = 'z';
  std::string oldAndBad = badSignature;
  oldAndBad[5] = 3;
  const std::vector<Case> cases = {
      {"signature in other case", badSignature, false},
      {"old version and bad signature", oldAndBad, true},
      {"one byte short", defaultFileBytes().substr(0, 423), false},
      {"only the signature", "ZarPo", false},
      {"empty", "", false},
      {"old version and short", defaultFileBytes().substr(0, 100).replace(5, 1, "\x03"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetVideoMemory();
    resetConsole();
    writeFile(c.bytes);
    testRun().settings.systemName = "untouched";
    // The way out (keep the file aside) is offered and refused.
    scriptKeys({'n'});
    EXPECT_EQ(exitStatusOf([] { loadSettings(testRun()); }), 0);
    EXPECT_TRUE(screenShows("¡KAVIX.SYS corrupto!"_cp));
    EXPECT_EQ(screenShows(">>> KAVIX /Update <<<"), c.warning);
    EXPECT_EQ(testRun().settings.systemName, "untouched");
    EXPECT_EQ(fileBytes(), c.bytes);
    EXPECT_FALSE(dir.exists("KAVIX.SYS.BAD"));
  }
}

TEST_F(SettingsFileTest, ReloadTariffsRefusesAFileTooShortForTheTable) {
  writeFile(defaultFileBytes().substr(0, 300));
  scriptKeys({bioskey::Esc});
  EXPECT_EQ(exitStatusOf([] { reloadTariffs(testRun()); }), 0);
  EXPECT_TRUE(screenShows("¡KAVIX.SYS corrupto!"_cp));
  EXPECT_EQ(fileBytes(), defaultFileBytes().substr(0, 300));
}

TEST_F(SettingsFileTest, ACorruptFileIsKeptAsideAndTheDefaultsStoredWhenTheUserSaysSo) {
  struct Case {
    const char* name;
    bool english;
    std::vector<std::string> asideBefore;  // names taken before, each with its own bytes
    std::string asideName;
    std::string question;
    std::uint16_t key;
  };
  const std::vector<Case> cases = {
      {"English, y", true, {}, "KAVIX.SYS.BAD", "Keep it as KAVIX.SYS.BAD and start from the defaults? [y/n]", 'y'},
      {"Spanish, s", false, {}, "KAVIX.SYS.BAD", "¿Guardarlo como KAVIX.SYS.BAD y empezar de cero? [s/n]", 's'},
      {"an earlier one is never overwritten", true, {"KAVIX.SYS.BAD", "kavix.sys.bad2"}, "KAVIX.SYS.BAD3",
       "Keep it as KAVIX.SYS.BAD3 and start from the defaults? [y/n]", 'Y'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    for (const char* name : {"KAVIX.SYS.BAD", "kavix.sys.bad2", "KAVIX.SYS.BAD3"}) std::filesystem::remove(dir.file(name));
    std::string damaged = defaultFileBytes();
    damaged.replace(0, 5, "zarpo");
    damaged[200] = '\x5A';
    writeFile(damaged);
    for (const std::string& name : c.asideBefore) dir.write(name, "earlier " + name);
    testRun().settings.english = c.english;
    testRun().options.rescanLog = false;
    // The question waits for its answer, and nothing is changed before it.
    scriptKeys({});
    EXPECT_EQ(exitStatusOf([] { loadSettings(testRun()); }), InputEndedStatus);
    EXPECT_TRUE(screenShows("¡KAVIX.SYS corrupto!"_cp));
    EXPECT_TRUE(screenShows(cp437(c.question)));
    EXPECT_EQ(fileBytes(), damaged);
    EXPECT_FALSE(dir.exists(c.asideName));

    resetVideoMemory();
    resetConsole();
    scriptKeys({c.key});
    loadSettings(testRun());
    EXPECT_EQ(scriptedKeysLeft(), 0u);
    EXPECT_FALSE(screenShows(cp437(c.question))) << "the question's box is put back";
    EXPECT_EQ(dir.read(c.asideName), damaged) << "the damaged file kept whole";
    for (const std::string& name : c.asideBefore) EXPECT_EQ(dir.read(name), "earlier " + name);
    // The defaults stored and loaded, in the language of the moment; the history is not reset.
    SystemSettings defaults;
    defaults.english = c.english;
    defaults.directVideo = testRun().settings.directVideo;
    EXPECT_EQ(fileBytes(), encodeSettings(defaults));
    EXPECT_EQ(testRun().settings.tariffCount, 0);
    EXPECT_EQ(testRun().settings.systemName, DefaultSystemName);
    EXPECT_FALSE(testRun().options.rescanLog);
  }
}

TEST_F(SettingsFileTest, AnOldVersionIsWarnedAboutAndStillLoaded) {
  std::string bytes = defaultFileBytes();
  bytes[5] = 3;
  bytes.replace(6, 7, "Old BBS");
  writeFile(bytes);
  setWindow(5, 5, 20, 10);
  const std::uint64_t before = monotonicMs();
  loadSettings(testRun());
  EXPECT_GE(monotonicMs() - before, 1000u);  // the one-second pause (virtual clock)
  EXPECT_EQ(testRun().settings.settingsVersion, 3);
  EXPECT_EQ(testRun().settings.systemName.substr(0, 7), "Old BBS");
  EXPECT_EQ(screenRowText(1).substr(0, 79),
            " !!! - You're using an old KAVIX.SYS      !!!  -  Estás  usando  un KAVIX.SYS"_cp + "  ");
  EXPECT_TRUE(screenRowText(2).starts_with(" file. You need  to update  it.  For      de  una versión  anterior. Para po-"_cp));
  EXPECT_TRUE(screenRowText(3).starts_with(" that, type:                              nerlo al día, escribe:"_cp));
  EXPECT_TRUE(screenRowText(5).starts_with("                               >>> KAVIX /Update <<<"));
  // The window in use before the warning is current again.
  EXPECT_EQ(console().windowMin.col, 4);
  EXPECT_EQ(console().windowMin.row, 4);
  EXPECT_EQ(console().windowMax.col, 19);
  EXPECT_EQ(console().windowMax.row, 9);

  // A newer version is taken without a word.
  resetVideoMemory();
  bytes[5] = 5;
  writeFile(bytes);
  loadSettings(testRun());
  EXPECT_EQ(testRun().settings.settingsVersion, 5);
  EXPECT_FALSE(screenShows("KAVIX /Update"));
}

TEST_F(SettingsFileTest, SaveReplacesAnExistingFileAndWritesVersionAndSignature) {
  writeFile(std::string(600, 'x'));
  testRun().settings.signature = "Other";
  testRun().settings.settingsVersion = 4;
  saveSettings(testRun().settings);
  const std::string bytes = fileBytes();
  ASSERT_EQ(bytes.size(), SettingsFileSize);
  EXPECT_EQ(bytes.substr(0, 6), "ZarPo\x04");
  EXPECT_EQ(dir.entryCount(), 1u);
}

TEST_F(SettingsFileTest, SavingWhereNoFileCanBeWrittenIsTheFatalIoError) {
  ScratchDir::setFd((dir.path() / "missing-directory").string());
  const int status = exitStatusOf([] { saveSettings(testRun().settings); });
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
}

// ---- Creation dialog ----

TEST_F(SettingsFileTest, CreationDialogMakesADefaultFileInTheChosenLanguage) {
  struct Case {
    const char* name;
    const char* keys;
    bool english;
  };
  const std::vector<Case> cases = {
      // Each yes is followed by the installation set-up's two text fields, left with Esc.
      {"English, yes", "x\rIqY\x1b\x1b", true},
      {"english, yes with s", "is\x1b\x1b", true},
      {"Spanish, si", "zSs\x1b\x1b", false},
      {"spanish, yes with y", "sy\x1b\x1b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.file("KAVIX.SYS"));
    resetVideoMemory();
    resetConsole();
    testRun().settings = SystemSettings{};
    testRun().settings.english = !c.english;
    testRun().settings.systemName = "stale";
    fastWrite(9, 4, 0x1E, "under the dialog");
    scriptTextKeys(c.keys);

    loadSettings(testRun());

    EXPECT_EQ(scriptedKeysLeft(), 0u);
    EXPECT_EQ(testRun().settings.english, c.english);
    EXPECT_EQ(testRun().settings.systemName, DefaultSystemName);
    SystemSettings expected;
    expected.english = c.english;
    EXPECT_EQ(fileBytes(), encodeSettings(expected));
    // The screen under the dialog is back.
    EXPECT_EQ(screenRowText(4).substr(8, 16), "under the dialog");
    EXPECT_EQ(cellAttr(9, 4), 0x1E);
  }
}

TEST_F(SettingsFileTest, RefusingTheCreationEndsWithStatusZeroAndNoFile) {
  struct Case {
    const char* name;
    const char* keys;
    std::string question;
    std::string notFound;
  };
  const std::vector<Case> cases = {
      {"English", "in", "Create a new Kavix.SYS file? [y/n] :", "KAVIX.SYS not found!"},
      {"Spanish", "SN", "¿Crear un nuevo Kavix.SYS?   [s/n] :"_cp, "¡KAVIX.SYS no encontrado!"_cp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetVideoMemory();
    resetConsole();
    scriptTextKeys(c.keys);
    EXPECT_EQ(exitStatusOf([] { loadSettings(testRun()); }), 0);
    EXPECT_FALSE(dir.exists("KAVIX.SYS"));
    EXPECT_EQ(dir.entryCount(), 0u);
    EXPECT_TRUE(screenShows(c.question));
    EXPECT_TRUE(screenShows(c.notFound));
    EXPECT_TRUE(keyboardCursor().cursorVisible);
  }
}

TEST_F(SettingsFileTest, CreationDialogAsksTheLanguageInBothLanguages) {
  scriptTextKeys("");
  // The keyboard input ends while the language question waits: the program ends, nothing written.
  const int status = exitStatusOf([] { loadSettings(testRun()); });
  EXPECT_EQ(status, InputEndedStatus);
  EXPECT_TRUE(screenShows("Idiom to use English/Spanish [I/S]??"));
  EXPECT_TRUE(screenShows("¿Idioma a usar? Inglés/Español [I/S]"_cp));
  EXPECT_EQ(cellChar(9, 4), 0xDC);
  EXPECT_EQ(cellChar(71, 11), 0xDB);
  EXPECT_FALSE(keyboardCursor().cursorVisible);
  EXPECT_FALSE(dir.exists("KAVIX.SYS"));
}

}  // namespace
}  // namespace kavix
