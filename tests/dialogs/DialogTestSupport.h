#ifndef TARNVALE_TESTS_DIALOGS_DIALOGTESTSUPPORT_H
#define TARNVALE_TESTS_DIALOGS_DIALOGTESTSUPPORT_H

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Loads a description from the source tree's resources folder, once per
// process. Fails the test when the toolkit refuses it.
void LoadDescription(const wxString &fileName);

// A modal dialog as the script saw it; for message boxes their text,
// caption, icon and buttons.
struct ShownDialog {
    wxString className;
    wxString message;
    wxString caption;
    long icon = 0;    // wxICON_ERROR, wxICON_INFORMATION, wxICON_QUESTION or 0
    long buttons = 0; // wxOK, wxYES_NO ...
};

// Answers every modal dialog that opens while it lives, in order, and
// records what was shown. An answer returns the dialog's result, or
// wxID_NONE to let the dialog run for real. A dialog beyond the script fails
// the test and is cancelled.
class DialogScript : public wxModalDialogHook {
public:
    using Answer = std::function<int(wxDialog *)>;

    DialogScript();
    ~DialogScript() override;

    DialogScript &Reply(int result);
    DialogScript &Then(Answer answer);

    std::vector<ShownDialog> shown;
    size_t Pending() const { return answers.size(); }

protected:
    int Enter(wxDialog *dialog) override;

private:
    std::deque<Answer> answers;
};

// Runs the dialog modally; `action` runs inside the modal loop, and a dialog
// that is still open afterwards is ended with STILL_OPEN.
enum { STILL_OPEN = 424242 };
int RunModal(wxDialog &dialog, std::function<void()> action);

// Sends a button click with the given id to the window.
void Click(wxWindow &window, int id);

// Lets the toolkit map, allocate and paint what is shown.
void SettleWindows();

// Collects what the toolkit libraries print on the standard error stream
// (GTK's warnings and criticals never reach the wx log).
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string Finish(); // stops capturing, returns what was written

private:
    int savedFd = -1;
    wxString path;
};

#endif
