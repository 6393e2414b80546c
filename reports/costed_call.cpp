#include "reports/costed_call.h"

#include "records/text_helpers.h"

namespace kavix {

std::int64_t moneyCents(double amount) {
  // The whole part and cents that the money text prints, so that a figure in cents (the export)
  // is the figure the reports print, to the cent.
  double whole = 0;
  long cents = 0;
  moneyParts(amount, whole, cents);
  // Far beyond any bill; keeps the cents inside 64 bits.
  constexpr double Largest = 9e16;
  if (whole >= Largest) return static_cast<std::int64_t>(Largest) * 100;
  return static_cast<std::int64_t>(whole) * 100 + cents;
}

}  // namespace kavix
