#include "dialogs/mDatePicker.h"

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/intl.h>
#include <wx/sizer.h>

namespace {
const char *const dateFormat = "%Y/%m/%d";

// The form the picker writes must come back as the same day; the free-form
// parser is the fallback for anything else a user or an old file holds.
wxDateTime ParseDay(const wxString &text) {
    wxDateTime date;
    wxString::const_iterator end;
    if (date.ParseFormat(text, dateFormat, &end) && end == text.end())
        return date;
    date = wxDateTime();
    if (!text.empty() && date.ParseDate(text, &end))
        return date;
    return wxDateTime();
}
} // namespace

wxBEGIN_EVENT_TABLE(mDatePicker, wxDialog)
    EVT_BUTTON(wxID_OK, mDatePicker::OnOk)
wxEND_EVENT_TABLE()

mDatePicker::mDatePicker(wxWindow *parent, int id, const wxString &title, wxString date)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    dateText.clear();
    const wxDateTime day = ParseDay(date);

    calendar = new wxCalendarCtrl(this, 0, day.IsValid() ? day : wxDateTime::Today(), wxPoint(0, 0),
                                  wxDefaultSize, wxCAL_SHOW_HOLIDAYS | wxWANTS_CHARS, "CalendarCtrl");
    okButton = new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0);

    sizer = new wxFlexGridSizer(2, 1, 0, 0);
    sizer->Add(calendar, 1, wxEXPAND, 0);
    sizer->Add(okButton, 0, wxALIGN_RIGHT, 0);

    SetAutoLayout(true);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Layout();
    CentreOnParent(wxBOTH);
}

mDatePicker::~mDatePicker() {
    // Each child leaves the sizer as it goes.
    delete calendar;
    calendar = nullptr;
    delete okButton;
    okButton = nullptr;
}

void mDatePicker::OnOk(wxCommandEvent &) {
    dateText = FieldText(calendar->GetDate());
    EndModal(wxID_OK);
}

wxString mDatePicker::FieldText(const wxDateTime &moment) {
    return moment.IsValid() ? moment.Format(dateFormat, wxDateTime::Local) : wxString();
}
