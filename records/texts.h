// The program's texts, one constant table per language (English and Spanish).
//
// Code asks for a text by its name: `textsFor(english).monthlyBill`, where `english` is the
// settings' language at the point of use (the configuration menu can switch it while the program
// runs). Each text is a view of CP437 bytes that live as long as the program (plain ASCII, or a
// `_cpv` literal made while compiling), so asking costs nothing. A text shared by both languages
// stays a literal where it is used; a module's own table of texts in another character set (the
// monthly page's UTF-8) stays in that module and is chosen through `inLanguage`.
//
// Where the languages differ in a rule rather than a text, the code still asks the language
// itself; that is left in one place only:
//   records/system_settings.cpp  the language's bit in KAVIX.SYS (64 in the flags byte).
// And `inLanguage` below is the one place that picks a table by the language.
//
// A text marked {} has places that fillText fills in order (the languages put them in different
// places of the sentence).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kavix {

struct Texts {
  // ---- Words of the reports: monthly bill, call lists, netmail summary ----
  std::string_view reportOn;     // "Report on  : " (bill and call lists' heading)
  std::string_view logFileLine;  // "Log file   : "
  std::string_view calls;        // "Calls" (the bill's column)
  std::string_view callsShort;   // "Calls" / "Llam." (a narrow column)
  std::string_view time;
  std::string_view charge;
  std::string_view tax;
  std::string_view totals;  // the bill's total row
  std::string_view system;
  std::string_view dateTime;

  // ---- The monthly bill ----
  std::string_view monthlyBill;
  std::string_view taxLine;  // "Tax        : " then the percentage or `noTax`
  std::string_view noTax;
  std::string_view month;
  std::string_view chargeWithTaxPerMonth;
  std::string_view monthAbbreviations[12];

  // ---- The spreadsheet export's first line ----
  std::string_view exportHeader;

  // ---- The costs summary by netmail, and what became of it ----
  std::string_view netmailSubject;  // then the system's name
  std::string_view costsSummaryOf;  // "Kavix v1.14" + this + the system's name
  std::string_view netmailLogFile;
  std::string_view netmailTaxMark;  // after the percentage: "% tax"
  std::string_view netmailTotalCharge;
  std::string_view netmailNotWritten;  // then why
  std::string_view netmailNoAddress;
  std::string_view netmailNoDirectory;  // then the directory and why
  std::string_view netmailWritten;      // then the message file's path

  // ---- The costs report's header and the first steps of a scan ----
  std::string_view deviceWriteFault;
  std::string_view authorshipNotice;
  std::string_view bannerTitle;
  std::string_view bannerReportOn;
  std::string_view bannerAddress;
  std::string_view stepOne;
  std::string_view systemNumber;  // "     * System  Nº" then the number
  std::string_view reportCreatedBy;
  std::string_view stepTwo;
  std::string_view pressEnter;

  // ---- The costs report's body ----
  std::string_view screenHeading;
  std::string_view reportHeading;
  std::string_view totalsLabel;
  std::string_view reportTaxMark;  // after the tax percentage, in the report
  std::string_view screenTaxMark;  // the same on the screen
  std::string_view reportTotalCharge;
  std::string_view screenTotalCharge;

  // ---- A mailer log that cannot be used ----
  std::string_view logFileThe;  // then the log's name
  std::string_view logNotFound;
  std::string_view logCannotBeRead;  // then why
  std::string_view programAborted;

  // ---- The destination list and the unknown-system dialog ----
  std::string_view listLimitWarning;  // {} destinations, {} the list's name
  std::string_view destinationListTemplate[8];
  std::string_view warningTitle;
  std::string_view notInListLine1;
  std::string_view notInListLine2;
  std::string_view defineQuestion;
  std::string_view entryTitle;
  std::string_view entryName;
  std::string_view initChargePrompt;
  std::string_view initChargeTitle;
  std::string_view chargeFrequencyPrompt;  // {} the tariff
  std::string_view chargeFrequencyTitle;   // {} the tariff

  // ---- Start-up and installation ----
  std::string_view fdNotSet;
  std::string_view filesInFd;  // then the directory
  std::string_view startupLine1;
  std::string_view startupLine2;
  std::string_view sysopNameTitle;
  std::string_view nodeAddressTitle;

  // ---- Main, results and history menus, the credits ----
  std::string_view noticeLine;
  std::string_view mainItems[4];
  std::string_view resultsItems[4];
  std::string_view trademark;
  std::string_view toolsIntro;
  std::string_view tools1;
  std::string_view tools2;
  std::string_view rescanLabel;  // then " ON" or "OFF"
  std::string_view historyMainMenu;

  // ---- The configuration menus ----
  std::string_view saveChanges;
  std::string_view ownFile;
  std::string_view costsReportFile;
  std::string_view outboundReportFile;
  std::string_view inboundReportFile;
  std::string_view giveAnotherName;
  std::string_view pressAKey;
  std::string_view configurationTitle;
  std::string_view configurationItems[5];
  std::string_view tariffsTitle;
  std::string_view tariffsItems[6];
  std::string_view fileNamesTitle;
  std::string_view fileNamesItems[5];
  std::string_view costsReportTitle;
  std::string_view outboundReportTitle;
  std::string_view inboundReportTitle;
  std::string_view printerTitle;
  std::string_view miscellaneousTitle;
  std::string_view miscellaneousItems[4];  // the third followed by videoBiosOn or videoBiosOff
  std::string_view videoBiosOn;
  std::string_view videoBiosOff;
  std::string_view systemNameTitle;
  std::string_view languageTitle;

  // ---- The tariff editor ----
  std::string_view tariffsDefinition;
  std::string_view tariffWeekdays;
  std::string_view tariffToEdit;  // then the number of tariffs
  std::string_view tariffEscQuits;
  std::string_view saveButton;
  std::string_view dayNames[7];

  // ---- KAVIX.SYS and the scan's start and end ----
  std::string_view settingsDamaged;
  std::string_view keepDamagedAs;  // {} the name it is kept as
  std::string_view settingsNotFound;
  std::string_view createSettings;
  std::string_view nodeBusyWaiting;  // {} seconds
  std::string_view nodeBusyTryLater;
  std::string_view pressAnyKey;

  // ---- The call lists ----
  std::string_view notInList;
  std::string_view period;
  std::string_view noCallsRecorded;
  std::string_view periodTo;
  std::string_view file;
  std::string_view filesCount;
  std::string_view sessions;
  std::string_view sent;
  std::string_view received;
  std::string_view averageCps;
  std::string_view withTax;
  std::string_view chargePerDestination;
  std::string_view nothingCharged;
  std::string_view outboundCalls;
  std::string_view inboundCalls;
  std::string_view stepThree;
  std::string_view outboundCount;  // then the number of files
  std::string_view inboundCount;
  std::string_view filesArrow;  // then the list's name
};

extern const Texts englishTexts;
extern const Texts spanishTexts;

// Of two tables of one kind, the one in the language asked for.
template <class Table>
constexpr const Table& inLanguage(bool english, const Table& englishTable, const Table& spanishTable) {
  return english ? englishTable : spanishTable;
}

// The program's texts in English or in Spanish.
inline const Texts& textsFor(bool english) { return inLanguage(english, englishTexts, spanishTexts); }

// The pattern with each "{}" replaced by the next value, in order ("{}" past the values stays).
[[nodiscard]] std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace kavix
