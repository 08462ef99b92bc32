#ifndef TARNVALE_DIALOGS_MDATEPICKER_H
#define TARNVALE_DIALOGS_MDATEPICKER_H

#include <wx/calctrl.h>
#include <wx/datetime.h>
#include <wx/dialog.h>

class wxButton;
class wxFlexGridSizer;

// The calendar dialog of the options dialog's date buttons: a calendar above
// an OK button. Run modally; wxID_OK means `dateText` holds the chosen day.
// GUI thread only.
class mDatePicker : public wxDialog {
public:
    // Shows the day that `date` names (the "%Y/%m/%d" form of the date
    // fields, or any form the toolkit's date parser reads); text that names
    // no date shows today.
    mDatePicker(wxWindow *parent, int id, const wxString &title, wxString date);
    ~mDatePicker() override;

    void OnOk(wxCommandEvent &event);

    // A moment as the date fields show it, "%Y/%m/%d" in local time; an
    // invalid moment gives "" (the picker then opens on today).
    static wxString FieldText(const wxDateTime &moment);

    wxFlexGridSizer *sizer = nullptr; // owned by the dialog once set
    wxCalendarCtrl *calendar = nullptr;
    wxButton *okButton = nullptr;
    wxString dateText; // the chosen day as "%Y/%m/%d"; empty until OK

private:
    wxDECLARE_EVENT_TABLE();
};

#endif
