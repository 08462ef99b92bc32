#ifndef TARNVALE_DIALOGS_MEXCEPTIONENTRY_H
#define TARNVALE_DIALOGS_MEXCEPTIONENTRY_H

#include <wx/string.h>

struct mScheduleException;

// The text of one schedule exception as the options dialog's list shows it,
// "HH:MM | HH:MM | day": start, finish and the translated weekday name,
// joined by " | ". The one form in which the dialog and the options command
// exchange exceptions. Pure functions, any thread (the day names go through
// the message catalogue).
class mExceptionEntry {
public:
    mExceptionEntry() = delete;

    // At most this many entries stand in the list, one per stored record.
    static const unsigned MAX_ENTRIES = 9;

    static wxString Format(int startHour, int startMinute, int finishHour, int finishMinute,
                           const wxString &dayName);
    // The entry of a stored record; a weekday outside 0-6 shows as Sunday's.
    static wxString Format(const mScheduleException &record);

    // An entry read by its fields: two times of the day (H:MM or HH:MM)
    // and one of the seven translated day names, compared exactly.
    struct Fields {
        wxString start;  // HH:MM
        wxString finish; // HH:MM
        int weekDay = 0; // 0 = Sunday
    };
    // False for an entry that is not of that form (the fields are then
    // left as they were).
    static bool Parse(const wxString &entry, Fields *fields);

    // Translated name of weekday 0-6; Sunday's for any other index.
    static wxString DayNameOf(int weekDay);

    // Gives the record the entry as its pending fields (newStart, newFinish,
    // newDay); an empty entry marks the record as not in use. An entry that
    // does not parse changes nothing and gives false.
    static bool ReadInto(const wxString &entry, mScheduleException &record);
};

#endif
