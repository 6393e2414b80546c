#include "reports/costed_call.h"

#include <cmath>

namespace kavix {

std::int64_t moneyCents(double amount) {
  if (!std::isfinite(amount) || !(amount > 0)) return 0;
  // Far beyond any bill; keeps the cents inside 64 bits.
  constexpr double Largest = 9e16;
  if (amount >= Largest) return static_cast<std::int64_t>(Largest) * 100;
  // The whole part is kept apart from the hundredths, as the money text does, so that a large
  // amount rounds its cents exactly as printed.
  const double whole = std::trunc(amount);
  return static_cast<std::int64_t>(whole) * 100 + std::llround((amount - whole) * 100.0);
}

}  // namespace kavix
