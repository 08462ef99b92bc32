#ifndef TARNVALE_TESTS_SUPPORT_LOGTEXTS_H
#define TARNVALE_TESTS_SUPPORT_LOGTEXTS_H

#include <wx/arrstr.h>
#include <wx/log.h>

#include <vector>

// Keeps what reaches the toolkit's log (of the main thread) while it lives:
// each text and its level.
class LogTexts : public wxLog {
public:
    LogTexts() : previous(wxLog::SetActiveTarget(this)) {}
    ~LogTexts() override { wxLog::SetActiveTarget(previous); }
    void DoLogTextAtLevel(wxLogLevel level, const wxString &text) override {
        levels.push_back(level);
        texts.Add(text);
    }
    std::vector<wxLogLevel> levels;
    wxArrayString texts;

private:
    wxLog *previous;
};

#endif
