#pragma once

namespace pelagon {

// The local date and time as days since 1899-12-30: the whole part counts
// days, the fraction is the time of day, milliseconds included.
double LocalNowAsDays();

}  // namespace pelagon
