/*
 * Lets the user put together the address list and the destination directory of a download, and
 * ends with the id of the OK or the cancel button. Addresses typed or edited pass through
 * CheckURL, and new ones go in at the top, ticked. OnOk takes in what is still in the address box,
 * then checks the ticked items, the destination and the number of parts; the first check that
 * fails leaves the dialog open. The controls are looked up by their XRC names on each use, so
 * those names must match the resource.
 */
#include "dialogs/mBoxNew.h"

#include <wx/checklst.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

namespace {
// A record holds this many parts at most.
const int maxSplit = 32;

// The index page a bare host or a directory address stands for.
wxString WithIndexPage(wxString text) {
    // Leaving out the last character tells a bare host from a path: "example.net" and
    // "example.net/" both become "example.net/index.html", while "example.net/a/" goes to the
    // second branch. The text must not be empty, which CheckItems sees to.
    const wxString allButLast = text.Left(text.length() - 1);
    if (allButLast.Find('/') == wxNOT_FOUND) {
        if (!text.EndsWith("/"))
            text += "/";
        text += "index.html";
    } else if (text.EndsWith("/")) {
        text += "index.html";
    }
    return text;
}
} // namespace

wxBEGIN_EVENT_TABLE(mBoxNew, wxDialog)
    EVT_BUTTON(XRCID("btnok"), mBoxNew::OnOk)
    EVT_BUTTON(XRCID("btncancel"), mBoxNew::OnCancel)
    EVT_BUTTON(XRCID("btndir"), mBoxNew::OnButtonDir)
    EVT_BUTTON(XRCID("btnadd"), mBoxNew::OnButtonAdd)
    EVT_BUTTON(XRCID("btnedit"), mBoxNew::OnButtonEdit)
wxEND_EVENT_TABLE()

mBoxNew::~mBoxNew() = default;

void mBoxNew::SetDifferentNamesPermition(bool permit) {
    permitDifferentNames = permit;
}

bool mBoxNew::PermitDifferentNames() const {
    return permitDifferentNames;
}

// Returns -1 for an incomplete address, 1 for one already in the list and 2 for a new one; the
// switches in TakeTypedUrl and OnButtonEdit rely on these values. The comparison is exact, upper
// and lower case included.
int mBoxNew::CheckURL(mUrlName url) {
    if (!url.IsComplete())
        return -1;
    wxCheckListBox *list = XRCCTRL(*this, "lstaddresslist", wxCheckListBox);
    if (list) {
        const wxString full = url.GetFullPath();
        for (unsigned i = 0; i < list->GetCount(); ++i)
            if (list->GetString(i) == full)
                return 1;
    }
    return 2;
}

// An address listed already counts as taken and merely clears the box. Only an incomplete one
// returns false, and its text stays there to be corrected.
bool mBoxNew::TakeTypedUrl(wxTextCtrl *edit, wxCheckListBox *list) {
    const mUrlName url(edit->GetValue());
    switch (CheckURL(url)) {
    case 1: // listed already
        break;
    case 2:
        list->Insert(url.GetFullPath(), 0);
        list->Check(0);
        break;
    default:
        return false;
    }
    edit->Clear();
    return true;
}

void mBoxNew::ErrorBox(const wxString &message) {
    wxMessageBox(message, _("Error..."), wxOK | wxICON_ERROR, this);
}

void mBoxNew::OnButtonAdd(wxCommandEvent &) {
    wxTextCtrl *edit = XRCCTRL(*this, "edturl", wxTextCtrl);
    wxCheckListBox *list = XRCCTRL(*this, "lstaddresslist", wxCheckListBox);
    if (!edit || !list)
        return;
    if (!TakeTypedUrl(edit, list)) {
        ErrorBox(_("The URL is invalid!"));
        return;
    }
    edit->SetFocus();
}

void mBoxNew::OnButtonEdit(wxCommandEvent &) {
    wxCheckListBox *list = XRCCTRL(*this, "lstaddresslist", wxCheckListBox);
    if (!list)
        return;
    const int item = list->GetSelection();
    if (item == wxNOT_FOUND)
        return;
    // Asks again after an invalid address, each time starting from the text in the list, until the
    // entry is accepted or cancelled.
    for (;;) {
        wxTextEntryDialog entry(this, _("Edit the URL"), _("Edit the URL"), list->GetString(item),
                                wxOK | wxCANCEL | wxCENTRE);
        if (entry.ShowModal() != wxID_OK)
            return;
        const mUrlName url(entry.GetValue());
        // An unchanged address also gives 1, since it matches its own item; the comparison below
        // keeps that item from being deleted.
        switch (CheckURL(url)) {
        case 1:
            // Edited into an address listed elsewhere: the duplicate goes.
            if (url.GetFullPath().Lower() != list->GetString(item).Lower())
                list->Delete(item);
            return;
        case 2:
            list->Insert(url.GetFullPath(), 0);
            list->Check(0);
            return;
        default:
            ErrorBox(_("The URL is invalid!"));
            break;
        }
    }
}

void mBoxNew::OnButtonDir(wxCommandEvent &) {
    wxTextCtrl *destination = XRCCTRL(*this, "edtdestination", wxTextCtrl);
    if (!destination)
        return;
    const wxString dir = wxDirSelector(_("Select the directory:"), destination->GetValue(),
                                       wxDD_DEFAULT_STYLE, wxDefaultPosition, nullptr);
    // Cancelling gives an empty string, and the directory entered before then stays.
    if (!dir.empty())
        destination->SetValue(dir);
}

void mBoxNew::OnCancel(wxCommandEvent &) {
    EndModal(XRCID("btncancel"));
}

void mBoxNew::OnOk(wxCommandEvent &) {
    wxTextCtrl *edit = XRCCTRL(*this, "edturl", wxTextCtrl);
    wxCheckListBox *list = XRCCTRL(*this, "lstaddresslist", wxCheckListBox);
    wxSpinCtrl *split = XRCCTRL(*this, "spinsplit", wxSpinCtrl);
    if (!edit || !list || !split)
        return;

    // An address typed but not added counts as added.
    if (!edit->IsEmpty() && !TakeTypedUrl(edit, list)) {
        ErrorBox(_("The following URL is invalid:\n") + mUrlName(edit->GetValue()).GetFullPath());
        return;
    }

    // The list comes first, so that no directory is offered for creation while the addresses are
    // still refused.
    if (!CheckItems(list) || !CheckDestination())
        return;

    // 32 parts pass, 33 do not.
    if (split->GetValue() > maxSplit) {
        ErrorBox(_("I can't split the file into so many pieces!"));
        return;
    }
    EndModal(XRCID("btnok"));
}

// Checks the ticked items only and writes each back in its completed form, so the list holds full
// addresses once this returns true. Items before a refused one have been rewritten by then.
bool mBoxNew::CheckItems(wxCheckListBox *list) {
    wxString referenceName;
    bool anyChecked = false;
    for (unsigned i = 0; i < list->GetCount(); ++i) {
        if (!list->IsChecked(i))
            continue;
        anyChecked = true;
        wxString text = list->GetString(i);
        if (text.length() < 3) {
            ErrorBox(_("The URL is invalid!"));
            return false;
        }
        text = WithIndexPage(text);
        const mUrlName url(text);
        if (!url.IsComplete()) {
            ErrorBox(_("The following URL is invalid:\n") + text);
            return false;
        }
        list->SetString(i, url.GetFullPath());
        list->Check(i);
        // The first ticked item sets the file name the others must share: a.iso followed by b.iso
        // is refused unless different names are permitted.
        if (referenceName.empty())
            referenceName = url.GetFullName();
        if (!permitDifferentNames && url.GetFullName() != referenceName) {
            ErrorBox(_("The following URL has a different filename:\n") + url.GetFullPath());
            return false;
        }
    }
    if (!anyChecked) {
        wxMessageBox(_("Select at least one item of the address list!\n"), _("Information..."),
                     wxOK | wxICON_INFORMATION, this);
        return false;
    }
    return true;
}

// True only when the directory exists or has just been created. Declining to create it returns
// false without a further message.
bool mBoxNew::CheckDestination() {
    wxTextCtrl *destination = XRCCTRL(*this, "edtdestination", wxTextCtrl);
    if (!destination)
        return false;
    const wxString dir = destination->GetValue();
    // An empty name would silently mean the working directory.
    if (dir.Strip(wxString::both).empty()) {
        ErrorBox(_("Choose the destination directory!"));
        return false;
    }
    if (wxFileName::DirExists(dir))
        return true;
    // A file of that name can never be made a directory: offering to create
    // it would only end in a misleading permission error.
    if (wxFileName::FileExists(dir)) {
        ErrorBox(_("The destination is not a directory!"));
        return false;
    }
    const int answer = wxMessageBox(_("The destination directory does not exist!\nDo you want to create it?"),
                                    _("Continue..."), wxYES_NO | wxICON_QUESTION, this);
    if (answer != wxYES)
        return false;
    bool created;
    {
        // Silences the toolkit's own error log for this block alone, so a failure shows just the
        // message below.
        wxLogNull quiet;
        // Creates missing parent directories as well; the umask narrows the mode.
        created = wxFileName::Mkdir(dir, 0777, wxPATH_MKDIR_FULL);
    }
    if (!created) {
        ErrorBox(_("You don't have permission to create the directory!"));
        return false;
    }
    return true;
}
