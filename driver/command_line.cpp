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

std::vector<std::string> theArguments;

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
void updateSettingsFile() {
  loadSettings();
  SystemSettings& s = settings();
  if (s.settingsVersion == CurrentSettingsVersion) return;
  s.settingsVersion = CurrentSettingsVersion;
  saveSettings();
  RunOptions& r = runOptions();
  setupInstallation(s.english, KavixVersion, r.systemSysop, r.systemAddress, r.installationExtra,
                    r.automaticMode, &r.systemAddressFault);
}

void apply(Option option, std::size_t position) {
  RunOptions& r = runOptions();
  switch (option) {
    case Option::Log: {
      const std::size_t next = position + 1;
      r.mailerLogName = next < theArguments.size() ? cutText(upperAscii(theArguments[next])) : std::string();
      break;
    }
    case Option::Bios: setDirectVideo(false); break;
    case Option::Direct: setDirectVideo(true); break;
    case Option::Spanish: settings().english = false; break;
    case Option::English: settings().english = true; break;
    case Option::Snow: console().checkSnow = true; break;
    case Option::Rescan: r.rescanLog = true; break;
    case Option::Mono:
      r.colourAllowed = false;
      r.reportBackground = Black;
      r.listBackground = Black;
      break;
    case Option::Automatic: r.automaticMode = true; break;
    case Option::Update: updateSettingsFile(); break;
  }
}

}  // namespace

void setProgramArguments(std::vector<std::string> arguments) { theArguments = std::move(arguments); }

void setProgramArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  setProgramArguments(std::move(arguments));
}

const std::vector<std::string>& programArguments() { return theArguments; }

void resetCommandLine() { theArguments.clear(); }

std::string unknownArgumentsNotice() {
  std::string notice;
  bool logName = false;  // the argument follows /L: the log's name
  for (const std::string& original : theArguments) {
    const std::string argument = upperAscii(original);
    bool known = logName;
    for (const OptionText& entry : optionTable) known = known || argument == entry.text;
    logName = argument == "/L" || argument == "-L";
    if (known) continue;
    notice += "kavix: ignoring unknown argument ";
    for (const char c : original) {
      const auto b = static_cast<unsigned char>(c);
      notice += b < 32 || b == 127 ? '?' : c;
    }
    notice += '\n';
  }
  return notice;
}

bool mailerLogNamed() {
  for (const std::string& argument : theArguments) {
    for (const OptionText& entry : optionTable)
      if (entry.option == Option::Log && upperAscii(argument) == entry.text) return true;
  }
  return false;
}

void applyCommandLine() {
  runOptions().colourAllowed = true;
  for (std::size_t i = 0; i < theArguments.size(); ++i) {
    const std::string argument = upperAscii(theArguments[i]);
    for (const OptionText& entry : optionTable) {
      if (argument == entry.text) apply(entry.option, i);
    }
  }
}

}  // namespace kavix
