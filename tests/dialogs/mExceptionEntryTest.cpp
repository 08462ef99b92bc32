#include "dialogs/mExceptionEntry.h"
#include "model/mOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(ExceptionEntry, FormatsTwoDigitTimesAndTheDayName) {
    EXPECT_EQ(mExceptionEntry::Format(8, 5, 17, 0, "Mondays"), "08:05 | 17:00 | Mondays");
    EXPECT_EQ(mExceptionEntry::Format(23, 59, 0, 0, "Saturdays"), "23:59 | 00:00 | Saturdays");

    mScheduleException record;
    record.start = "08:30";
    record.finish = "17:00";
    record.day = 1;
    EXPECT_EQ(mExceptionEntry::Format(record), "08:30 | 17:00 | Mondays");
    record.day = 9; // a hand-edited file
    EXPECT_EQ(mExceptionEntry::Format(record), "08:30 | 17:00 | Sundays");
}

struct ReadCase {
    const char *entry;
    const char *start, *finish, *day;
    int weekDay;
};

TEST(ExceptionEntry, ReadsItsFieldsByPosition) {
    const ReadCase cases[] = {
        {"08:30 | 17:00 | Mondays", "08:30", "17:00", "Mondays", 1},
        {"00:00 | 23:59 | Sundays", "00:00", "23:59", "Sundays", 0},
        {"12:00 | 13:00 | Saturdays", "12:00", "13:00", "Saturdays", 6},
        {"12:00 | 13:00 | Wednesdays", "12:00", "13:00", "Wednesdays", 3},
        // Day names compare exactly; one that matches none gives Sunday.
        {"12:00 | 13:00 | mondays", "12:00", "13:00", "mondays", 0},
        {"12:00 | 13:00 | Someday", "12:00", "13:00", "Someday", 0},
        {"12:00 | 13:00 | ", "12:00", "13:00", "", 0},
        {"12:00", "12:00", "", "", 0},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(mExceptionEntry::Start(c.entry), c.start);
        EXPECT_EQ(mExceptionEntry::Finish(c.entry), c.finish);
        EXPECT_EQ(mExceptionEntry::DayName(c.entry), c.day);
        EXPECT_EQ(mExceptionEntry::WeekDay(c.entry), c.weekDay);
    }
}

TEST(ExceptionEntry, ReadIntoGivesPendingFields) {
    mScheduleException record;
    record.newDay = 4;
    mExceptionEntry::ReadInto("08:05 | 17:00 | Fridays", record);
    EXPECT_EQ(record.newStart, "08:05");
    EXPECT_EQ(record.newFinish, "17:00");
    EXPECT_EQ(record.newDay, 5);

    mExceptionEntry::ReadInto("", record);
    EXPECT_EQ(record.newStart, "");
    EXPECT_EQ(record.newFinish, "");
    EXPECT_EQ(record.newDay, 0);
}

} // namespace
