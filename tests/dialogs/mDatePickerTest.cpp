#include "DialogTestSupport.h"
#include "dialogs/mDatePicker.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/longlong.h>
#include <wx/sizer.h>

namespace {

// Runs a picker for the text, presses OK (or closes it) and returns what it
// showed and what it wrote.
struct PickerRun {
    wxDateTime shown;
    int result;
    wxString written;
};

PickerRun Pick(const wxString &text, bool pressOk) {
    mDatePicker picker(nullptr, 0, "Select the date...", text);
    PickerRun run;
    run.shown = picker.calendar->GetDate();
    run.result = RunModal(picker, [&picker, pressOk] { Click(picker, pressOk ? wxID_OK : wxID_CANCEL); });
    run.written = picker.dateText;
    return run;
}

TEST(DatePicker, BuildsCalendarAboveOk) {
    mDatePicker picker(nullptr, 0, "Select the date...", "2008/02/29");
    ASSERT_NE(picker.calendar, nullptr);
    ASSERT_NE(picker.okButton, nullptr);
    EXPECT_EQ(picker.calendar->GetName(), "CalendarCtrl");
    EXPECT_EQ(picker.okButton->GetId(), wxID_OK);
    EXPECT_EQ(picker.GetSizer(), static_cast<wxSizer *>(picker.sizer));
    EXPECT_TRUE(picker.dateText.empty());
    EXPECT_EQ(picker.GetTitle(), "Select the date...");
}

TEST(DatePicker, OkWritesTheShownDayBack) {
    const PickerRun leap = Pick("2008/02/29", true);
    EXPECT_EQ(leap.shown.FormatISODate(), "2008-02-29");
    EXPECT_EQ(leap.result, wxID_OK);
    EXPECT_EQ(leap.written, "2008/02/29");
}

TEST(DatePicker, ClosingWithoutOkWritesNothing) {
    const PickerRun closed = Pick("2008/02/29", false);
    EXPECT_NE(closed.result, wxID_OK);
    EXPECT_TRUE(closed.written.empty());
}

TEST(DatePicker, UnreadableTextShowsToday) {
    const wxString today = wxDateTime::Today().Format("%Y/%m/%d");
    for (const char *text : {"", "not a date", "2008/13/45", "////"}) {
        SCOPED_TRACE(text);
        const PickerRun run = Pick(text, true);
        EXPECT_EQ(run.shown.FormatISODate(), wxDateTime::Today().FormatISODate());
        EXPECT_EQ(run.written, today);
    }
}

// A stored moment of -1 (one second before 1970) loads as a valid moment;
// the date fields and the picker must take it like any other day.
TEST(DatePicker, MomentBefore1970FillsTheFieldAndThePicker) {
    const wxDateTime beforeEpoch(wxLongLong(-1000));
    ASSERT_TRUE(beforeEpoch.IsValid());
    EXPECT_EQ(mDatePicker::FieldText(beforeEpoch), "1969/12/31"); // the tests run in UTC
    const PickerRun run = Pick(mDatePicker::FieldText(beforeEpoch), true);
    EXPECT_EQ(run.shown.FormatISODate(), "1969-12-31");
    EXPECT_EQ(run.written, "1969/12/31");
}

TEST(DatePicker, InvalidMomentGivesAnEmptyField) {
    EXPECT_EQ(mDatePicker::FieldText(wxDateTime()), "");
    EXPECT_EQ(mDatePicker::FieldText(wxDateTime(29, wxDateTime::Feb, 2008, 23, 59)), "2008/02/29");
}

} // namespace
