#ifndef TARNVALE_DIALOGS_MBOXOPTIONSFORM_H
#define TARNVALE_DIALOGS_MBOXOPTIONSFORM_H

#include <wx/datetime.h>
#include <wx/string.h>

class mOptions;
class wxWindow;

// Carries the settings into the loaded options dialog ("boxoptions") and
// back, page by page. GUI thread only; nothing here blocks or stores: the
// options command writes the configuration afterwards.
class mBoxOptionsForm {
public:
    explicit mBoxOptionsForm(wxWindow &dialog) : dialog(dialog) {}

    void Fill(const mOptions &options);

    // What Save cannot take, as the user is told it; empty when the pages
    // hold nothing wrong. Sets the page that shows the fault.
    wxString Problem() const;

    // What the user must be told after a Save.
    struct Notices {
        bool proxyPasswordNeeded = false; // a new proxy user without its password
    };
    // Takes every page back into `options`; the schedule exceptions go into
    // their pending fields, with `exceptionsChanged` set.
    Notices Read(mOptions &options) const;

    // The schedule moment the date text and the two spins give (local time).
    wxDateTime ScheduleMoment(const char *dateField, const char *hourSpin, const char *minuteSpin) const;

private:
    void FillGeneral(const mOptions &options);
    void FillPaths(const mOptions &options);
    void FillProxy(const mOptions &options);
    void FillGraph(const mOptions &options);
    void FillScheduling(const mOptions &options);
    void FillBandwidth(const mOptions &options);
    void ReadGeneral(mOptions &options) const;
    void ReadPaths(mOptions &options) const;
    Notices ReadProxy(mOptions &options) const;
    void ReadGraph(mOptions &options) const;
    void ReadScheduling(mOptions &options) const;
    void ReadBandwidth(mOptions &options) const;
    void ShowPage(int page) const;

    template <class T> T *Get(const char *name) const;

    wxWindow &dialog;
};

// The password box's text while the stored authorization stands for it.
extern const wxString PROXY_PASSWORD_PLACEHOLDER;

#endif
