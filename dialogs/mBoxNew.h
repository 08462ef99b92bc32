#ifndef TARNVALE_DIALOGS_MBOXNEW_H
#define TARNVALE_DIALOGS_MBOXNEW_H

#include "model/mUrlName.h"

#include <wx/dialog.h>

class wxCheckListBox;
class wxTextCtrl;

// The new-download dialog, also the properties dialog of a download. The
// owner builds it empty, loads the description "boxnew" into it, fills it,
// sets the different-names permission and runs it modally; ShowModal gives
// XRCID("btnok") when the entries were accepted, anything else is a cancel.
// The dialog edits only edturl, lstaddresslist and edtdestination.
// GUI thread only; every handler runs inside the modal loop.
class mBoxNew : public wxDialog {
public:
    mBoxNew() = default;
    ~mBoxNew() override;

    void SetDifferentNamesPermition(bool permit);
    bool PermitDifferentNames() const;

    // -1: the address is not complete; 1: its full text is an item of the
    // address list already (exact comparison); 2: a new address.
    int CheckURL(mUrlName url);

    void OnOk(wxCommandEvent &event); // validates; may ask to create the destination
    void OnCancel(wxCommandEvent &event);
    void OnButtonAdd(wxCommandEvent &event);
    void OnButtonEdit(wxCommandEvent &event);
    void OnButtonDir(wxCommandEvent &event);

private:
    // The address typed in "edturl" goes to the top of the list, checked,
    // unless listed already, and the field is cleared; false when invalid.
    bool TakeTypedUrl(wxTextCtrl *edit, wxCheckListBox *list);
    void ErrorBox(const wxString &message);
    bool CheckItems(wxCheckListBox *list);
    bool CheckDestination();

    bool permitDifferentNames = false;

    wxDECLARE_EVENT_TABLE();
};

#endif
