/*
 * Checks the rules for log backups: the size limit for each level, the dated name a backup gets,
 * and which old backups are chosen for deletion. Dates and names are passed in as arguments, so
 * the tests need neither a clock nor files. The purge cases use names of the shape datedFileName
 * produces, whose dates lack leading zeros, so sorting them as plain text would not sort them by
 * time.
 */
#include "log/LogBackupNames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// std::tm counts years from 1900 and months from 0, so day(2026, 3, 10) stores 126, 2 and 10.
std::tm day(int year, int month, int dayOfMonth, int hour = 12, int minute = 0, int second = 0) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = dayOfMonth;
    date.tm_hour = hour;
    date.tm_min = minute;
    date.tm_sec = second;
    // A negative value leaves it to the C library to work out whether daylight saving time
    // applies.
    date.tm_isdst = -1;
    return date;
}

TEST(LogBackupNamesTest, RotationThresholdsByLevel) {
    // The limits are whole mebibytes: 50 * 1048576 here, then 20 and 10 times that unit.
    EXPECT_EQ(orra::rotationThreshold(orra::LogLevel::Trace), 52428800u);
    EXPECT_EQ(orra::rotationThreshold(orra::LogLevel::Debug), 20971520u);
    EXPECT_EQ(orra::rotationThreshold(orra::LogLevel::Info), 10485760u);
    EXPECT_EQ(orra::rotationThreshold(orra::LogLevel::Error), 10485760u);
    EXPECT_EQ(orra::rotationThreshold(static_cast<orra::LogLevel>(45)), 10485760u);
}

TEST(LogBackupNamesTest, DatedNamesHaveNoLeadingZerosInTheDateButTwoDigitsInTheTime) {
    EXPECT_EQ(orra::datedFileName(L"/t/DLM", L".log", day(2026, 1, 5, 9, 7, 3), 1),
              L"/t/DLM 2026-1-5 09-07-03.log");
    // Copy number 2 appears in brackets before the extension, while number 1 above adds nothing to
    // the name.
    EXPECT_EQ(orra::datedFileName(L"/t/DLM", L".log", day(2026, 12, 25, 23, 59, 0), 2),
              L"/t/DLM 2026-12-25 23-59-00 (2).log");
    EXPECT_EQ(orra::dayPrefix(L"DLM", day(2026, 3, 1)), L"DLM 2026-3-1 ");
    // The dot in the folder name does not count as the start of an extension, which is why README
    // below has none.
    const orra::StemAndExtension parts = orra::splitExtension(L"/a.b/DLM.log");
    EXPECT_EQ(parts.stem, L"/a.b/DLM");
    EXPECT_EQ(parts.extension, L".log");
    EXPECT_EQ(orra::splitExtension(L"/a.b/README").extension, L"");
}

struct PurgeCase {
    const char* what;
    std::tm today;
    std::vector<std::wstring> names;
    std::vector<std::wstring> purged;
};

// The three that stay are counted over both days together. In the first case five dated names
// qualify and DLM.log does not, so the 5 - 3 = 2 oldest go, both from the 9th.
TEST(LogBackupNamesTest, PurgeKeepsTheNewestThreeOfTodayAndTheDayBefore) {
    // In the counter case the order is no number, 2, 3, 10, so the name without a number is the
    // oldest and goes. Sorted as text, "(10)" would come first and be deleted instead.
    const PurgeCase cases[] = {
        {"the 10th sorts after the 9th",
         day(2026, 3, 10),
         {L"DLM 2026-3-9 08-00-00.log", L"DLM 2026-3-9 22-00-00.log", L"DLM 2026-3-10 01-00-00.log",
          L"DLM 2026-3-10 02-00-00.log", L"DLM 2026-3-10 10-00-00.log", L"DLM.log"},
         {L"DLM 2026-3-9 08-00-00.log", L"DLM 2026-3-9 22-00-00.log"}},
        {"1 October sorts after 30 September",
         day(2026, 10, 1),
         {L"DLM 2026-9-30 23-59-59.log", L"DLM 2026-10-1 00-00-01.log", L"DLM 2026-9-30 09-00-00.log",
          L"DLM 2026-10-1 10-00-00.log", L"DLM 2026-9-30 12-00-00.log"},
         {L"DLM 2026-9-30 09-00-00.log", L"DLM 2026-9-30 12-00-00.log"}},
        {"yesterday's late backups go before today's early ones",
         day(2026, 10, 1),
         {L"DLM 2026-9-30 23-00-00.log", L"DLM 2026-10-1 00-00-01.log", L"DLM 2026-10-1 00-00-02.log",
          L"DLM 2026-10-1 00-00-03.log"},
         {L"DLM 2026-9-30 23-00-00.log"}},
        {"a counter orders copies of the same second",
         day(2026, 1, 5),
         {L"DLM 2026-1-5 09-07-03 (10).log", L"DLM 2026-1-5 09-07-03 (2).log", L"DLM 2026-1-5 09-07-03.log",
          L"DLM 2026-1-5 09-07-03 (3).log"},
         {L"DLM 2026-1-5 09-07-03.log"}},
        {"the 1st's prefix ends with its space, so the 10th to the 19th are not the 1st",
         day(2026, 3, 1),
         {L"DLM 2026-3-1 01-00-00.log", L"DLM 2026-3-10 01-00-00.log", L"DLM 2026-3-11 01-00-00.log",
          L"DLM 2026-3-12 01-00-00.log", L"DLM 2026-3-19 01-00-00.log"},
         {}},
        {"older days, other shapes and the log itself are never chosen",
         day(2026, 3, 10),
         {L"DLM 2026-3-8 01-00-00.log", L"DLM 2026-3-10 notes.log", L"DLM 2026-3-10 01-00-00.txt", L"DLM.log",
          L"DLM 2026-3-10 01-00-00.log", L"DLM 2026-3-10 02-00-00.log", L"DLM 2026-3-10 03-00-00.log",
          L"DLM 2026-3-10 04-00-00.log", L"Other 2026-3-10 00-00-00.log"},
         {L"DLM 2026-3-10 01-00-00.log"}},
        {"three or fewer stay",
         day(2026, 3, 10),
         {L"DLM 2026-3-9 08-00-00.log", L"DLM 2026-3-10 01-00-00.log", L"DLM 2026-3-10 02-00-00.log"},
         {}},
        {"1 January reaches back into the old year",
         day(2027, 1, 1),
         {L"DLM 2026-12-31 01-00-00.log", L"DLM 2026-12-31 02-00-00.log", L"DLM 2027-1-1 01-00-00.log",
          L"DLM 2027-1-1 02-00-00.log"},
         {L"DLM 2026-12-31 01-00-00.log"}},
    };
    for (const PurgeCase& c : cases) {
        std::vector<std::wstring> purged = orra::backupsToPurge(c.names, L"DLM", L".log", c.today);
        // Both lists are sorted before they are compared, so the order in which backupsToPurge
        // returns the names is left open.
        std::sort(purged.begin(), purged.end());
        std::vector<std::wstring> expected = c.purged;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(purged, expected) << c.what;
    }
}

}  // namespace
