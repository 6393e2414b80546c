// The program's one cost rule: the charge of a duration under a charge frequency, and the charge
// of a call to a destination of the list under a tariff.
#include <gtest/gtest.h>

#include <vector>

#include "records/call_charge.h"
#include "records/hour_grid.h"

namespace kavix {
namespace {

TEST(CallCharge, WholeStepsPlusOneForAStartedStep) {
  struct Case {
    const char* name;
    int seconds;
    double initial, frequency, stepPrice, toConnect, charge;
  };
  const std::vector<Case> cases = {
      {"47 / 30 = 1.57 steps", 40, 10, 30, 5, 7, 20},
      {"60 / 30 = 2 steps exactly", 40, 10, 30, 5, 20, 20},
      {"61 / 30", 54, 10, 30, 5, 7, 25},
      {"frequency 0: initial only", 3600, 225, 0, 5, 7, 225},
      {"no steps, no initial", 0, 0, 0, 5, 7, 0},
      {"fractional step price", 75, 2.61, 10, 1.15, 7.5, 2.61 + 9 * 1.15},
      {"negative frequency: never below 0", 60, 1, -30, 5, 7, 0},
      {"negative initial charge", 0, -50, 30, 5, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(callCharge(c.seconds, c.initial, c.frequency, c.stepPrice, c.toConnect), c.charge);
  }
}

TEST(DestinationCallCharge, TheDestinationsPricesUnderTheTariff) {
  DestinationList list;
  list.count = 2;
  list.charges[0][1] = 10;  // initial charge
  list.charges[1][1] = 30;  // seconds per step under tariff 1
  list.charges[2][1] = 60;
  list.charges[9][1] = 0;
  list.charges[0][140] = 3;
  list.charges[1][140] = 1;
  const StepPrices prices{5, 7};
  struct Case {
    const char* name;
    int destination, tariff, seconds;
    double charge;
  };
  const std::vector<Case> cases = {
      {"tariff 1: 47 / 30 = 1.57 steps", 1, 1, 40, 20},
      {"tariff 2: 47 / 60, one started step", 1, 2, 40, 15},
      {"tariff 9 with frequency 0: initial only", 1, 9, 40, 10},
      {"no tariff covers the hour: initial only", 1, NoTariff, 4000, 10},
      {"tariff 0 is no tariff", 1, 0, 40, 10},
      {"a system not in the list", 0, 1, 40, 0},
      {"the last slot: (3 + 7) / 1 = 10 steps", 140, 1, 3, 53},
      {"a number past the slots", 141, 1, 40, 0},
      {"a negative number", -1, 1, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(destinationCallCharge(list, c.destination, c.tariff, c.seconds, prices), c.charge);
  }
}

// The one tax rule: every figure with tax is charge x taxPercent / 100, worked out in that order
// (a call list's total with tax and the costs report's must agree to the cent).
TEST(Tax, IsTheTaxPercentOfTheCharge) {
  struct Case {
    double charge, taxPercent, tax;
  };
  const std::vector<Case> cases = {
      {250, 16, 40}, {250, 0, 0}, {0, 16, 0}, {12.95, 16, 12.95 * 16 / 100}, {1234567.89, 255.99, 1234567.89 * 255.99 / 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.charge << " at " << c.taxPercent << "%");
    EXPECT_EQ(taxOf(c.charge, c.taxPercent), c.tax);
  }
  // Shown only when there is a tax and it applies.
  EXPECT_TRUE(taxShown(16, true));
  EXPECT_FALSE(taxShown(16, false));
  EXPECT_FALSE(taxShown(0, true));
  EXPECT_FALSE(taxShown(-1, true));
}

}  // namespace
}  // namespace kavix
