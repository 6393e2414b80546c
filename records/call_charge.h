// The program's one rule for the charge of a call: the costing of every call (logscan/call_cost)
// and the monthly page's "what the same call would have cost under another tariff" both ask it,
// so the two figures can never come from two different rules.
#pragma once

#include <cstdint>

#include "records/destination_list.h"

namespace kavix {

// The charge of a call to a known destination: steps = (seconds + secondsToConnect) / frequency
// (0 when the frequency is 0); charge = initial + whole steps x stepPrice, plus one stepPrice
// more when the steps have a fraction (a started step is charged in full); never below 0.
double callCharge(std::int32_t seconds, double initialCharge, double frequency, double stepPrice,
                  double secondsToConnect);

// The prices that are the same for every call of a scan.
struct StepPrices {
  double stepPrice = 0;
  double secondsToConnect = 0;
};

// The charge of a call of `seconds` to destination d (1..140) of `list` under `tariff` (1..9):
// callCharge with the destination's initial call charge and its charge frequency for the
// tariff. With NoTariff (or any number outside 1..9) there is no charge frequency: the initial
// call charge alone, as for a frequency of 0. 0 for d = 0 (a system not in the list) or a number
// outside the list's slots.
double destinationCallCharge(const DestinationList& list, int d, int tariff, std::int32_t seconds,
                             const StepPrices& prices);

// The program's one tax rule: the tax on a charge (a call's, a destination's, a month's or the
// grand total) is charge x taxPercent / 100. Every figure with tax (the costs report, the call
// lists, the netmail summary, the bill, the page) is worked out by it.
double taxOf(double charge, double taxPercent);

// The costs report shows tax (and the netmail summary, the bill and the page with it): a tax
// above 0 that applies.
bool taxShown(double taxPercent, bool taxApplies);

}  // namespace kavix
