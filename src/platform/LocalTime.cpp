#include "platform/LocalTime.h"

namespace platform {

std::tm localCalendarTime(int64_t secondsSinceEpoch) {
    const std::time_t moment = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm calendar{};
    localtime_r(&moment, &calendar);
    return calendar;
}

std::tm addLocalDays(const std::tm& date, int days) {
    std::tm shifted = date;
    shifted.tm_mday += days;
    // Noon keeps a daylight-saving change from moving the result into the neighbouring day.
    shifted.tm_hour = 12;
    shifted.tm_min = shifted.tm_sec = 0;
    shifted.tm_isdst = -1;
    std::mktime(&shifted);
    shifted.tm_hour = date.tm_hour;
    shifted.tm_min = date.tm_min;
    shifted.tm_sec = date.tm_sec;
    return shifted;
}

}  // namespace platform
