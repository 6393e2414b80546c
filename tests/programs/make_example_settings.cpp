// Writes the KAVIX.SYS of the sample node in examples/ to standard output, with the program's own
// encoder:  build/tests/make_example_settings > examples/KAVIX.SYS
// tests/e2e/example_node.sh checks that the file in examples/ is exactly what this writes.
//
// The node: English, step price 4.70, 16 % tax, 7 seconds to connect, two tariffs:
//   1  day:     Monday to Friday, 08:00 to 21:59
//   2  reduced: Monday to Friday, 22:00 to 07:59, and all of Saturday and Sunday
// The costing applies hour index h to calls that start in clock hour h, and index 24 to 00.
#include <iostream>
#include <string>

#include "driver/settings_file.h"

int main() {
  using namespace kavix;
  SystemSettings s;
  s.systemName = "Puerto Azul BBS";
  s.english = true;
  s.directVideo = true;
  s.stepPrice = 4.70;
  s.taxPercent = 16;
  s.secondsToConnect = 7;
  s.tariffCount = 2;
  clearTariffTable(s.tariffs);
  for (int day = 1; day <= 5; ++day)
    for (int hour = 1; hour <= 24; ++hour) {
      const bool daytime = hour >= 8 && hour <= 21;
      setTariffHour(s.tariffs.at(daytime ? 1 : 2, day), hour, true);
    }
  for (int day = 6; day <= 7; ++day)
    for (int hour = 1; hour <= 24; ++hour) setTariffHour(s.tariffs.at(2, day), hour, true);
  const std::string bytes = encodeSettings(s);
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return std::cout ? 0 : 1;
}
