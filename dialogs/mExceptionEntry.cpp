/*
 * Turns schedule exceptions into list text and back. Both Format overloads write three fields
 * joined by the separator; Parse splits them again, passing the times through ParseTime and
 * comparing the day with the same translated names that DayNameOf gives, so text reads back only
 * under the translation that wrote it. ReadInto builds on Parse and fills the record's pending
 * fields, whereas Format shows its current ones.
 */
#include "dialogs/mExceptionEntry.h"

#include "model/MyUtilFunctions.h"
#include "model/mConstants.h"
#include "model/mOptions.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

namespace {

const wxString separator = " | ";

// "H:MM" or "HH:MM" within a day, given back as "HH:MM".
bool ParseTime(const wxString &text, wxString *time) {
    // With "7:05" the pieces are "7" and "05", giving "07:05"; "7:5" is refused, and so is
    // "1:02:03", whose minutes piece is "02:03".
    const wxString hours = text.BeforeFirst(':');
    const wxString minutes = text.AfterFirst(':');
    unsigned long hour = 0, minute = 0;
    if (!text.Contains(":") || hours.empty() || hours.length() > 2 || minutes.length() != 2 ||
        !hours.IsNumber() || !minutes.IsNumber() || !hours.ToULong(&hour) || !minutes.ToULong(&minute) ||
        hour > 23 || minute > 59 || hours[0] == '+' || hours[0] == '-' || minutes[0] == '+' || minutes[0] == '-')
        return false;
    *time = MyUtilFunctions::int2wxstr(static_cast<long>(hour), 2) + ":" +
            MyUtilFunctions::int2wxstr(static_cast<long>(minute), 2);
    return true;
}

} // namespace

wxString mExceptionEntry::Format(int startHour, int startMinute, int finishHour, int finishMinute,
                                 const wxString &dayName) {
    return MyUtilFunctions::int2wxstr(startHour, 2) + ":" + MyUtilFunctions::int2wxstr(startMinute, 2) +
           separator + MyUtilFunctions::int2wxstr(finishHour, 2) + ":" +
           MyUtilFunctions::int2wxstr(finishMinute, 2) + separator + dayName;
}

wxString mExceptionEntry::Format(const mScheduleException &record) {
    return record.start + separator + record.finish + separator + DayNameOf(record.day);
}

bool mExceptionEntry::Parse(const wxString &entry, Fields *fields) {
    // Split at the bars, not at fixed places: a time of one hour digit (a
    // hand-edited file) must not shift the others.
    const wxArrayString parts = wxStringTokenize(entry, "|", wxTOKEN_RET_EMPTY_ALL);
    // Empty pieces count too, so one bar more, even at the very end, makes four pieces and the
    // entry is refused.
    if (parts.size() != 3)
        return false;
    Fields read;
    if (!ParseTime(parts[0].Strip(wxString::both), &read.start) ||
        !ParseTime(parts[1].Strip(wxString::both), &read.finish))
        return false;
    // The name as written after the separator's blank (day names have no
    // outer blanks of their own).
    wxString name = parts[2];
    // One blank goes at most: a second one stays in the name, which then matches no day.
    if (name.StartsWith(" "))
        name.Remove(0, 1);
    for (int day = 0; day < 7; ++day) {
        if (name == wxGetTranslation(days[day])) {
            read.weekDay = day;
            *fields = read;
            return true;
        }
    }
    return false;
}

wxString mExceptionEntry::DayNameOf(int weekDay) {
    return wxGetTranslation(days[(weekDay >= 0 && weekDay < 7) ? weekDay : 0]);
}

bool mExceptionEntry::ReadInto(const wxString &entry, mScheduleException &record) {
    // The record's current start, finish and day stay as they are; only the pending values are
    // reset.
    if (entry.empty()) {
        record.newStart.clear();
        record.newFinish.clear();
        record.newDay = 0;
        return true;
    }
    Fields fields;
    if (!Parse(entry, &fields))
        return false;
    record.newStart = fields.start;
    record.newFinish = fields.finish;
    record.newDay = fields.weekDay;
    return true;
}
