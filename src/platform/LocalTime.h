#pragma once

// Calendar time in the user's time zone. Safe from any thread.

#include <cstdint>
#include <ctime>

namespace platform {

// The local calendar time of a moment given in seconds since 1970.
[[nodiscard]] std::tm localCalendarTime(int64_t secondsSinceEpoch);

// The local calendar date `days` days from `date` (negative goes back), at the same time of day.
[[nodiscard]] std::tm addLocalDays(const std::tm& date, int days);

}  // namespace platform
