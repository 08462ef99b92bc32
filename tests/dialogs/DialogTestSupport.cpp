/*
 * Lets dialog tests run without a user by answering modal dialogs from a script or driving them
 * from inside their own loop. RunModal enters its dialog in the set behind DrivenDialogs and
 * DialogScript::Enter looks there first, so a test can run one dialog for real while the script
 * answers the message boxes it opens. Other helpers load descriptions, send clicks, let pending
 * events run and divert standard error into a temporary file.
 */
#include "DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace {
// The dialogs a test runs modally itself; the script leaves them alone.
std::set<wxDialog *> &DrivenDialogs() {
    static std::set<wxDialog *> driven;
    return driven;
}
} // namespace

void LoadDescription(const wxString &fileName) {
    static std::set<wxString> loaded;
    if (loaded.count(fileName))
        return;
    const wxString path = wxString(TARNVALE_RESOURCES_DIR) + "/" + fileName;
    ASSERT_TRUE(wxXmlResource::Get()->Load(path)) << path.utf8_str().data();
    // Reached after a successful load, because a failed ASSERT_TRUE returns first; a later call
    // then tries again.
    loaded.insert(fileName);
}

DialogScript::DialogScript() {
    Register();
}

DialogScript::~DialogScript() {
    Unregister();
    EXPECT_TRUE(answers.empty()) << answers.size() << " scripted dialog(s) never opened";
}

DialogScript &DialogScript::Reply(int result) {
    answers.push_back([result](wxDialog *) { return result; });
    return *this;
}

DialogScript &DialogScript::Then(Answer answer) {
    answers.push_back(std::move(answer));
    return *this;
}

// Called by ShowModal before it displays anything: a result other than wxID_NONE goes straight
// back to the caller.
int DialogScript::Enter(wxDialog *dialog) {
    if (DrivenDialogs().count(dialog))
        return wxID_NONE;
    ShownDialog seen;
    seen.className = dialog->GetClassInfo()->GetClassName();
    if (auto *box = dynamic_cast<wxMessageDialog *>(dialog)) {
        seen.message = box->GetMessage();
        seen.caption = box->GetCaption();
        const long style = box->GetMessageDialogStyle();
        seen.icon = style & (wxICON_ERROR | wxICON_INFORMATION | wxICON_QUESTION | wxICON_WARNING);
        seen.buttons = style & (wxOK | wxYES_NO | wxCANCEL);
    }
    shown.push_back(seen);
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected dialog " << seen.className.utf8_str().data() << ": "
                      << seen.message.utf8_str().data();
        return wxID_CANCEL;
    }
    // Taken off the queue before it runs, so a dialog opened from within the answer gets the next
    // one.
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer(dialog);
}

int RunModal(wxDialog &dialog, std::function<void()> action) {
    // Queued before ShowModal, so it waits for the modal loop. The IsModal check is needed because
    // action may already have ended the dialog with a result of its own.
    dialog.CallAfter([&dialog, action] {
        action();
        if (dialog.IsModal())
            dialog.EndModal(STILL_OPEN);
    });
    DrivenDialogs().insert(&dialog);
    const int result = dialog.ShowModal();
    DrivenDialogs().erase(&dialog);
    return result;
}

void Click(wxWindow &window, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(click);
}

void SettleWindows() {
    for (int i = 0; i < 20; ++i) {
        wxYield();
        wxMilliSleep(5);
    }
}

StderrCapture::StderrCapture() {
    path = wxFileName::CreateTempFileName("tarnvale-stderr");
    // Flushed while descriptor 2 still has its old target, so text buffered earlier stays out of
    // the capture.
    fflush(stderr);
    savedFd = dup(2);
    const int fd = open(path.fn_str(), O_WRONLY | O_TRUNC);
    dup2(fd, 2);
    close(fd);
}

StderrCapture::~StderrCapture() {
    Finish();
}

std::string StderrCapture::Finish() {
    // A second call, such as the destructor's after an explicit Finish, finds -1 and returns an
    // empty string.
    if (savedFd < 0)
        return std::string();
    fflush(stderr);
    dup2(savedFd, 2);
    close(savedFd);
    savedFd = -1;
    std::string text;
    if (FILE *file = fopen(path.fn_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        fclose(file);
    }
    wxRemoveFile(path);
    return text;
}
