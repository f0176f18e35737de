/*
 * Turns the system clock into a day count with a time fraction, in local time. The clock is read
 * once, so that date, time and milliseconds all come from the same instant.
 */
#include "platform/system/date_time.h"

#include <chrono>
#include <ctime>

namespace pelagon {

double LocalNowAsDays() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&secs, &local);
    // Days from 1899-12-30 to the local civil date, by the proleptic Gregorian calendar.
    const year_month_day date{year{local.tm_year + 1900}, month{unsigned(local.tm_mon + 1)},
                              day{unsigned(local.tm_mday)}};
    const auto epoch = sys_days{year{1899} / December / 30};
    const double days = static_cast<double>((sys_days{date} - epoch).count());
    const double msOfDay =
        ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec) * 1000.0 + static_cast<double>(ms);
    // Noon is 43200000 of the day's 86400000 milliseconds, so it adds 0.5; midnight on 1900-01-01
    // gives exactly 2.
    return days + msOfDay / 86400000.0;
}

}  // namespace pelagon
