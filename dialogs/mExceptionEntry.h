#ifndef TARNVALE_DIALOGS_MEXCEPTIONENTRY_H
#define TARNVALE_DIALOGS_MEXCEPTIONENTRY_H

#include <wx/string.h>

struct mScheduleException;

// The text of one schedule exception as the options dialog's list shows it,
// "HH:MM | HH:MM | day": start at characters 0-4, finish at 8-12, the
// translated weekday name from character 16 on. The one form in which the
// dialog and the options command exchange exceptions. Pure functions, any
// thread (the day names go through the message catalogue).
class mExceptionEntry {
public:
    mExceptionEntry() = delete;

    // At most this many entries stand in the list, one per stored record.
    static const unsigned MAX_ENTRIES = 9;

    static wxString Format(int startHour, int startMinute, int finishHour, int finishMinute,
                           const wxString &dayName);
    // The entry of a stored record; a weekday outside 0-6 shows as Sunday's.
    static wxString Format(const mScheduleException &record);

    static wxString Start(const wxString &entry);   // characters 0-4
    static wxString Finish(const wxString &entry);  // characters 8-12
    static wxString DayName(const wxString &entry); // character 16 to the end

    // Index (0 = Sunday) of the translated day name the entry ends with,
    // compared exactly; a name that matches none of the seven gives 0.
    static int WeekDay(const wxString &entry);

    // Translated name of weekday 0-6; Sunday's for any other index.
    static wxString DayNameOf(int weekDay);

    // Gives the record the entry as its pending fields (newStart, newFinish,
    // newDay); an empty entry marks the record as not in use.
    static void ReadInto(const wxString &entry, mScheduleException &record);
};

#endif
