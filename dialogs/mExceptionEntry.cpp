#include "dialogs/mExceptionEntry.h"

#include "model/MyUtilFunctions.h"
#include "model/mConstants.h"
#include "model/mOptions.h"

#include <wx/intl.h>

namespace {
const wxString separator = " | ";
}

wxString mExceptionEntry::Format(int startHour, int startMinute, int finishHour, int finishMinute,
                                 const wxString &dayName) {
    return MyUtilFunctions::int2wxstr(startHour, 2) + ":" + MyUtilFunctions::int2wxstr(startMinute, 2) +
           separator + MyUtilFunctions::int2wxstr(finishHour, 2) + ":" +
           MyUtilFunctions::int2wxstr(finishMinute, 2) + separator + dayName;
}

wxString mExceptionEntry::Format(const mScheduleException &record) {
    return record.start + separator + record.finish + separator + DayNameOf(record.day);
}

wxString mExceptionEntry::Start(const wxString &entry) {
    return entry.Mid(0, 5);
}

wxString mExceptionEntry::Finish(const wxString &entry) {
    return entry.Mid(8, 5);
}

wxString mExceptionEntry::DayName(const wxString &entry) {
    return entry.length() > 16 ? entry.Mid(16) : wxString();
}

int mExceptionEntry::WeekDay(const wxString &entry) {
    const wxString name = DayName(entry);
    for (int day = 0; day < 7; ++day)
        if (name == wxGetTranslation(days[day]))
            return day;
    return 0;
}

wxString mExceptionEntry::DayNameOf(int weekDay) {
    return wxGetTranslation(days[(weekDay >= 0 && weekDay < 7) ? weekDay : 0]);
}

void mExceptionEntry::ReadInto(const wxString &entry, mScheduleException &record) {
    if (entry.empty()) {
        record.newStart.clear();
        record.newFinish.clear();
        record.newDay = 0;
        return;
    }
    record.newStart = Start(entry);
    record.newFinish = Finish(entry);
    record.newDay = WeekDay(entry);
}
