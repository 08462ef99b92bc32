/*
 * Checks both directions of the exception list's text form, "start | finish | day": formatting
 * from numbers or from a stored record, and parsing back into times and a day number. Parsing is
 * table-driven, with accepted and refused lines side by side, and ReadInto is checked on one
 * record over several calls, so its steps depend on their order.
 */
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
    // Outside 0 to 6, so the name falls back to that of day 0.
    record.day = 9; // a hand-edited file
    EXPECT_EQ(mExceptionEntry::Format(record), "08:30 | 17:00 | Sundays");
}

// For a refused line the times and day are fillers and are not compared.
struct ReadCase {
    const char *entry;
    bool parses;
    const char *start, *finish;
    int weekDay;
};

TEST(ExceptionEntry, ReadsItsFieldsNotFixedPlaces) {
    const ReadCase cases[] = {
        {"08:30 | 17:00 | Mondays", true, "08:30", "17:00", 1},
        {"00:00 | 23:59 | Sundays", true, "00:00", "23:59", 0},
        {"12:00 | 13:00 | Saturdays", true, "12:00", "13:00", 6},
        // Short times of a hand-edited file: read by their fields.
        {"9:00 | 17:00 | Fridays", true, "09:00", "17:00", 5},
        {"9:00 | 7:05 | Wednesdays", true, "09:00", "07:05", 3},
        // Refused, never misread.
        {"12:00 | 13:00 | mondays", false, "", "", 0},
        {"12:00 | 13:00 | Someday", false, "", "", 0},
        {"12:00 | 13:00 | ", false, "", "", 0},
        {"12:00", false, "", "", 0},
        {"12:00 13:00 Mondays", false, "", "", 0},
        {"24:00 | 13:00 | Mondays", false, "", "", 0},
        {"12:60 | 13:00 | Mondays", false, "", "", 0},
        {"12:0 | 13:00 | Mondays", false, "", "", 0},
        {"ab:cd | 13:00 | Mondays", false, "", "", 0},
        {"12:00 | 13:00 | Mondays | Tuesdays", false, "", "", 0},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.entry);
        mExceptionEntry::Fields fields;
        // Parse reports success by its return value; the fields are read just when it is true.
        // "9:00" is accepted and comes back padded as "09:00".
        ASSERT_EQ(mExceptionEntry::Parse(c.entry, &fields), c.parses);
        if (!c.parses)
            continue;
        EXPECT_EQ(fields.start, c.start);
        EXPECT_EQ(fields.finish, c.finish);
        EXPECT_EQ(fields.weekDay, c.weekDay);
    }
}

TEST(ExceptionEntry, ReadIntoGivesPendingFields) {
    mScheduleException record;
    // Preset to a different day, so that the 5 expected below must come from the text.
    record.newDay = 4;
    EXPECT_TRUE(mExceptionEntry::ReadInto("08:05 | 17:00 | Fridays", record));
    EXPECT_EQ(record.newStart, "08:05");
    EXPECT_EQ(record.newFinish, "17:00");
    EXPECT_EQ(record.newDay, 5);

    // Without the separators nothing can be split, so the values of the call above must remain.
    EXPECT_FALSE(mExceptionEntry::ReadInto("08:05 17:00 Fridays", record));
    EXPECT_EQ(record.newStart, "08:05") << "a line that does not parse changes nothing";

    EXPECT_TRUE(mExceptionEntry::ReadInto("", record));
    EXPECT_EQ(record.newStart, "");
    EXPECT_EQ(record.newFinish, "");
    EXPECT_EQ(record.newDay, 0);
}

} // namespace
