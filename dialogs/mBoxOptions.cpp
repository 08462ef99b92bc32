/*
 * Serves the buttons of the options dialog. Most handlers only pass a control's name to one of the
 * four Choose helpers, which opens a modal picker and writes the result into that control. The
 * settings are not touched here: edits live in the controls, and the number given to EndModal
 * tells the caller whether to read them back. Save alone goes through the checks of
 * mBoxOptionsForm before the loop ends. The exception list is edited in place, as text lines that
 * mExceptionEntry formats here and parses again at Save.
 */
#include "dialogs/mBoxOptions.h"

#include "dialogs/mBoxOptionsColorPanel.h"
#include "dialogs/mBoxOptionsForm.h"
#include "dialogs/mDatePicker.h"
#include "dialogs/mExceptionEntry.h"

#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

// Buttons are bound by the names in the loaded description. Renaming one there without changing it
// here leaves a button that does nothing, with no error at build time.
wxBEGIN_EVENT_TABLE(mBoxOptions, wxDialog)
    EVT_BUTTON(XRCID("btnoptionsave"), mBoxOptions::OnOk)
    EVT_BUTTON(XRCID("btnoptioncancel"), mBoxOptions::OnCancel)
    EVT_BUTTON(XRCID("btnoptiondestination"), mBoxOptions::OnButtonDir)
    EVT_BUTTON(XRCID("btnfilemanagerpath"), mBoxOptions::OnFileManagerPath)
    EVT_BUTTON(XRCID("btnbrowserpath"), mBoxOptions::OnBrowserPath)
    EVT_BUTTON(XRCID("btntemppath"), mBoxOptions::OnTempPath)
    EVT_BUTTON(XRCID("graphbtnback"), mBoxOptions::OnGraphBackgroundColour)
    EVT_BUTTON(XRCID("graphbtngrid"), mBoxOptions::OnGraphGridColour)
    EVT_BUTTON(XRCID("graphbtnline"), mBoxOptions::OnGraphLineColour)
    EVT_BUTTON(XRCID("graphbtnfont"), mBoxOptions::OnGraphFontColour)
    EVT_BUTTON(XRCID("btnstartdate"), mBoxOptions::OnButtonStartDate)
    EVT_BUTTON(XRCID("btnfinishdate"), mBoxOptions::OnButtonFinishDate)
    EVT_BUTTON(XRCID("btnexceptionadd"), mBoxOptions::OnAdd)
    EVT_BUTTON(XRCID("btnexceptionremove"), mBoxOptions::OnRemove)
wxEND_EVENT_TABLE()

mBoxOptions::~mBoxOptions() = default;

void mBoxOptions::OnOk(wxCommandEvent &) {
    // The form object holds only a reference to this dialog, so a temporary is enough for one
    // check. Problem has already turned to the page by the time the message box appears.
    const wxString problem = mBoxOptionsForm(*this).Problem();
    if (!problem.empty()) {
        wxMessageBox(problem, _("Error..."), wxOK | wxICON_ERROR, this);
        return; // the dialog stays open on the page at fault
    }
    EndModal(XRCID("btnoptionsave"));
}

void mBoxOptions::OnCancel(wxCommandEvent &) {
    EndModal(XRCID("btnoptioncancel"));
}

void mBoxOptions::OnButtonDir(wxCommandEvent &) {
    ChooseDirectory("edtdestination");
}

void mBoxOptions::OnTempPath(wxCommandEvent &) {
    ChooseDirectory("edttemppath");
}

void mBoxOptions::OnBrowserPath(wxCommandEvent &) {
    ChooseFile("edtbrowserpath");
}

void mBoxOptions::OnFileManagerPath(wxCommandEvent &) {
    ChooseFile("edtfilemanagerpath");
}

void mBoxOptions::OnGraphBackgroundColour(wxCommandEvent &) {
    ChooseColour("graphpanelback");
}

void mBoxOptions::OnGraphGridColour(wxCommandEvent &) {
    ChooseColour("graphpanelgrid");
}

void mBoxOptions::OnGraphLineColour(wxCommandEvent &) {
    ChooseColour("graphpanelline");
}

void mBoxOptions::OnGraphFontColour(wxCommandEvent &) {
    ChooseColour("graphpanelfont");
}

void mBoxOptions::OnButtonStartDate(wxCommandEvent &) {
    ChooseDate("edtstartdate");
}

void mBoxOptions::OnButtonFinishDate(wxCommandEvent &) {
    ChooseDate("edtfinishdate");
}

void mBoxOptions::OnAdd(wxCommandEvent &) {
    wxListBox *list = XRCCTRL(*this, "lstexceptionlist", wxListBox);
    wxSpinCtrl *startHour = XRCCTRL(*this, "spinexceptionstarthour", wxSpinCtrl);
    wxSpinCtrl *startMinute = XRCCTRL(*this, "spinexceptionstartminute", wxSpinCtrl);
    wxSpinCtrl *finishHour = XRCCTRL(*this, "spinexceptionfinishhour", wxSpinCtrl);
    wxSpinCtrl *finishMinute = XRCCTRL(*this, "spinexceptionfinishminute", wxSpinCtrl);
    wxComboBox *day = XRCCTRL(*this, "comboweekdays", wxComboBox);
    if (!list || !startHour || !startMinute || !finishHour || !finishMinute || !day)
        return;
    // The limit matches the slots in the settings: ReadScheduling copies only MAX_ENTRIES rows, so
    // a row beyond them would be lost at Save.
    if (list->GetCount() >= mExceptionEntry::MAX_ENTRIES) {
        wxMessageBox(_("Remove some items before adding a new one."), wxMessageBoxCaptionStr,
                     wxOK | wxCENTRE, nullptr);
        return;
    }
    // New lines go on top, and ReadScheduling numbers the slots from the top. With rows A and B,
    // adding C gives C, A, B for slots 0, 1 and 2.
    list->Insert(mExceptionEntry::Format(startHour->GetValue(), startMinute->GetValue(),
                                         finishHour->GetValue(), finishMinute->GetValue(),
                                         day->GetValue()),
                 0);
}

void mBoxOptions::OnRemove(wxCommandEvent &) {
    wxListBox *list = XRCCTRL(*this, "lstexceptionlist", wxListBox);
    if (!list)
        return;
    for (unsigned row = 0; row < mExceptionEntry::MAX_ENTRIES && row < list->GetCount(); ++row) {
        if (list->IsSelected(row)) {
            // Deleting moves the later rows up by one, so the scan ends here; one click removes
            // one row.
            list->Delete(row);
            return;
        }
    }
}

void mBoxOptions::ChooseDirectory(const wxString &field) {
    wxTextCtrl *text = XRCCTRL(*this, field, wxTextCtrl);
    if (!text)
        return;
    const wxString dir =
        wxDirSelector(_("Select the directory:"), wxEmptyString, wxDD_DEFAULT_STYLE, wxDefaultPosition, nullptr);
    // A cancelled selector returns an empty string, and the path already in the field is then
    // kept.
    if (!dir.empty())
        text->SetValue(dir);
}

void mBoxOptions::ChooseFile(const wxString &field) {
    wxTextCtrl *text = XRCCTRL(*this, field, wxTextCtrl);
    if (!text)
        return;
    // The "*" pattern hides nothing, so files without an extension can be picked too.
    wxFileDialog dialog(this, _("Choose a file..."), wxEmptyString, wxEmptyString, "*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        text->SetValue(dialog.GetPath());
}

void mBoxOptions::ChooseColour(const wxString &panelName) {
    mBoxOptionsColorPanel *panel = XRCCTRL(*this, panelName, mBoxOptionsColorPanel);
    if (!panel)
        return;
    // Deliberately no initial colour: the chooser opens on its own default.
    const wxColour chosen = wxGetColourFromUser(this, wxNullColour, wxEmptyString);
    // Cancelling the chooser gives an invalid colour; the panel then keeps its old one.
    if (!chosen.IsOk())
        return;
    // ReadGraph takes the colour from this member at Save. Assigning it draws nothing by itself;
    // Refresh queues the paint event that shows it.
    panel->colour = chosen;
    panel->Refresh(true);
}

void mBoxOptions::ChooseDate(const wxString &field) {
    wxTextCtrl *text = XRCCTRL(*this, field, wxTextCtrl);
    if (!text)
        return;
    // The picker starts from the field's present text. What it hands back is parsed later by
    // ScheduleMoment as "%Y/%m/%d", so dateText has to keep that form or the moment becomes
    // invalid.
    mDatePicker picker(this, 0, _("Select the date..."), text->GetValue());
    if (picker.ShowModal() == wxID_OK)
        text->SetValue(picker.dateText);
}
