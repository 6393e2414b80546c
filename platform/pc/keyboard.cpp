#include "platform/pc/keyboard.h"

#include <cstring>
#include <deque>

#include "platform/pc/display.h"
#include "platform/pc/program_exit.h"
#include "platform/pc/video_memory.h"

namespace kavix {

namespace {

std::deque<std::uint16_t> script;

bool scriptAvailable() { return !script.empty(); }

bool scriptRead(std::uint16_t& key) {
  if (script.empty()) return false;
  key = script.front();
  script.pop_front();
  return true;
}

const KeySource scriptSource{scriptAvailable, scriptRead};
const KeySource* source = &scriptSource;

}  // namespace

void setKeySource(const KeySource* s) { source = s ? s : &scriptSource; }

std::uint16_t biosReadKey() {
  displayBeforeWait();
  std::uint16_t key = 0;
  if (!source->read || !source->read(key)) endProgram(InputEndedStatus, "kavix: keyboard input ended");
  return key;
}

bool biosKeyAvailable() {
  // A look at the keyboard is no wait: the screen is drawn as during long output (at most every
  // 30 ms). An unattended scan looks once per call to an unknown system; drawing the whole
  // warning box each time made a scan in a terminal several times slower. Every real wait (a key
  // read, a delay) still draws first.
  videoChanged();
  return source->available && source->available();
}

void scriptKeys(std::initializer_list<std::uint16_t> keys) {
  source = &scriptSource;
  script.assign(keys.begin(), keys.end());
}

void scriptKeys(const std::vector<std::uint16_t>& keys) {
  source = &scriptSource;
  script.assign(keys.begin(), keys.end());
}

void scriptTextKeys(const char* text) {
  source = &scriptSource;
  script.clear();
  for (std::size_t i = 0, n = std::strlen(text); i < n; ++i)
    script.push_back(static_cast<std::uint8_t>(text[i]));
}

std::size_t scriptedKeysLeft() { return script.size(); }

}  // namespace kavix
