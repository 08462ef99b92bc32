#ifndef TARNVALE_DIALOGS_MBOXOPTIONS_H
#define TARNVALE_DIALOGS_MBOXOPTIONS_H

#include <wx/dialog.h>

// The options dialog. The caller builds it empty, loads the description
// "boxoptions" into it, fills its controls from the settings and reads them
// back when ShowModal returns XRCID("btnoptionsave") (mBoxOptionsForm does
// both); the dialog itself only picks paths, colours and dates, edits the
// exception list, checks the pages at Save and ends the modal loop.
// GUI thread only; every handler runs inside the modal loop.
class mBoxOptions : public wxDialog {
public:
    mBoxOptions() = default;
    ~mBoxOptions() override;

    // Ends with XRCID("btnoptionsave"), unless the pages hold what Save
    // cannot take: the user is told, and the dialog stays open.
    void OnOk(wxCommandEvent &event);
    void OnCancel(wxCommandEvent &event); // ends with XRCID("btnoptioncancel")
    void OnButtonDir(wxCommandEvent &event);
    void OnTempPath(wxCommandEvent &event);
    void OnBrowserPath(wxCommandEvent &event);
    void OnFileManagerPath(wxCommandEvent &event);
    void OnGraphBackgroundColour(wxCommandEvent &event);
    void OnGraphGridColour(wxCommandEvent &event);
    void OnGraphLineColour(wxCommandEvent &event);
    void OnGraphFontColour(wxCommandEvent &event);
    void OnButtonStartDate(wxCommandEvent &event);
    void OnButtonFinishDate(wxCommandEvent &event);
    void OnAdd(wxCommandEvent &event);    // a tenth exception is refused with a message
    void OnRemove(wxCommandEvent &event); // deletes the selected exception, if any

private:
    void ChooseDirectory(const wxString &field);
    void ChooseFile(const wxString &field);
    void ChooseColour(const wxString &panel);
    void ChooseDate(const wxString &field);

    wxDECLARE_EVENT_TABLE();
};

#endif
