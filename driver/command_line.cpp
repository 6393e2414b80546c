/*
 * Checks the program's arguments against a table of slash and dash option forms, comparing each
 * argument after turning it to capitals. applyCommandLine walks every argument and hands each
 * match to apply, which writes into the run record's settings and options, or into the console for
 * /S. unknownArgumentsNotice makes a separate pass that names what matched nothing. The argument
 * after /L is accepted there as the log's name. /UPDATE goes through the settings load and writes
 * the file back only when the stored version is not the current one.
 */
#include "driver/command_line.h"

#include <string_view>

#include "records/run_options.h"
#include "driver/settings_file.h"
#include "records/text_helpers.h"
#include "records/version.h"
#include "platform/pc/console.h"
#include "services/installation.h"

namespace kavix {

namespace {

enum class Option { Log, Bios, Direct, Spanish, English, Snow, Rescan, Mono, Automatic, Update };

struct OptionText {
  std::string_view text;
  Option option;
};

// Both forms of every option, as an argument in capitals must read to match.
constexpr OptionText optionTable[] = {
    {"/L", Option::Log},        {"-L", Option::Log},        {"/B", Option::Bios},
    {"-B", Option::Bios},       {"/D", Option::Direct},     {"-D", Option::Direct},
    {"/E", Option::Spanish},    {"-E", Option::Spanish},    {"/I", Option::English},
    {"-I", Option::English},    {"/S", Option::Snow},       {"-S", Option::Snow},
    {"/R", Option::Rescan},     {"-R", Option::Rescan},     {"/M", Option::Mono},
    {"-M", Option::Mono},       {"/A", Option::Automatic},  {"-A", Option::Automatic},
    {"/UPDATE", Option::Update}, {"-UPDATE", Option::Update},
};

// Brings KAVIX.SYS to the current format. The load shows the old-version warning once more; a
// current file is only read.
void updateSettingsFile(RunRecord& run) {
  // The load may end the program, for example on a corrupt file, before the version is compared.
  loadSettings(run);
  SystemSettings& s = run.settings;
  if (s.settingsVersion == CurrentSettingsVersion) return;
  s.settingsVersion = CurrentSettingsVersion;
  saveSettings(s);
  RunOptions& r = run.options;
  // The installation set-up runs only after the file was rewritten, never for a file already
  // current.
  setupInstallation(s.english, KavixVersion, r.systemSysop, r.systemAddress, r.installationExtra,
                    r.automaticMode, &r.systemAddressFault);
}

void apply(RunRecord& run, Option option, std::size_t position) {
  const std::vector<std::string>& arguments = run.arguments;
  RunOptions& r = run.options;
  switch (option) {
    case Option::Log: {
      const std::size_t next = position + 1;
      // The name is not consumed: the main loop still matches it against the table, so "/L /M"
      // names the log "/M" and also applies /M.
      r.mailerLogName = next < arguments.size() ? cutText(upperAscii(arguments[next])) : std::string();
      break;
    }
    case Option::Bios: setDirectVideo(run.settings, false); break;
    case Option::Direct: setDirectVideo(run.settings, true); break;
    case Option::Spanish: run.settings.english = false; break;
    case Option::English: run.settings.english = true; break;
    // This goes to the console state, not the run record, so it lasts past later passes even
    // though nothing clears it.
    case Option::Snow: console().checkSnow = true; break;
    case Option::Rescan: r.rescanLog = true; break;
    case Option::Mono:
      r.colourAllowed = false;
      // Both backgrounds are forced to black so that a later pass cannot keep colour under /M.
      r.reportBackground = Black;
      r.listBackground = Black;
      break;
    case Option::Automatic: r.automaticMode = true; break;
    case Option::Update: updateSettingsFile(run); break;
  }
}

}  // namespace

std::vector<std::string> programArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  // Index 0 is the program's name and is skipped.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string unknownArgumentsNotice(const std::vector<std::string>& arguments) {
  std::string notice;
  bool logName = false;  // the argument follows /L: the log's name
  for (const std::string& original : arguments) {
    const std::string argument = upperAscii(original);
    // An argument right after /L counts as known whatever it reads: in "/L foo /X", foo passes and
    // only /X is named.
    bool known = logName;
    for (const OptionText& entry : optionTable) known = known || argument == entry.text;
    // Set afresh for every argument, so in "/L /L x" the second /L is itself the name, and x is
    // then taken as a name too.
    logName = argument == "/L" || argument == "-L";
    if (known) continue;
    notice += "kavix: ignoring unknown argument ";
    for (const char c : original) {
      const auto b = static_cast<unsigned char>(c);
      // Only control bytes are replaced; bytes of 128 and above are kept.
      notice += b < 32 || b == 127 ? '?' : c;
    }
    notice += '\n';
  }
  return notice;
}

bool mailerLogNamed(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    for (const OptionText& entry : optionTable)
      if (entry.option == Option::Log && upperAscii(argument) == entry.text) return true;
  }
  return false;
}

void applyCommandLine(RunRecord& run) {
  // Reset before every pass so that colour returns once /M is no longer given.
  run.options.colourAllowed = true;
  for (std::size_t i = 0; i < run.arguments.size(); ++i) {
    const std::string argument = upperAscii(run.arguments[i]);
    for (const OptionText& entry : optionTable) {
      if (argument == entry.text) apply(run, entry.option, i);
    }
  }
}

}  // namespace kavix
