/*
 * Works out a call's charge from its step count, a started step charged in full, with a
 * destination's prices taken from the list's charge table.
 */
#include "records/call_charge.h"

#include <cmath>

namespace kavix {

double callCharge(std::int32_t seconds, double initialCharge, double frequency, double stepPrice,
                  double secondsToConnect) {
  // Example: 100 seconds, 5 to connect and frequency 30 give 3.5 steps, so initial + 3 x stepPrice
  // plus one more stepPrice for the fraction.
  const double steps = std::fabs(frequency) == 0 ? 0 : (seconds + secondsToConnect) / frequency;
  const double wholeSteps = std::trunc(steps);
  double charge = initialCharge + wholeSteps * stepPrice;
  if (steps - wholeSteps != 0) charge += stepPrice;
  return charge < 0 ? 0 : charge;
}

double destinationCallCharge(const DestinationList& list, int d, int tariff, std::int32_t seconds,
                             const StepPrices& prices) {
  if (d < 1 || d > MaxDestinations) return 0;
  // Row 0 of charges holds the initial charges; rows 1 to ChargeRows - 1 hold the frequencies.
  const double frequency = tariff >= 1 && tariff < ChargeRows ? list.charges[tariff][d] : 0;
  return callCharge(seconds, list.charges[0][d], frequency, prices.stepPrice, prices.secondsToConnect);
}

double taxOf(double charge, double taxPercent) { return charge * taxPercent / 100; }

bool taxShown(double taxPercent, bool taxApplies) { return taxPercent > 0 && taxApplies; }

}  // namespace kavix
