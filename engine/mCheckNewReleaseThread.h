#ifndef TARNVALE_ENGINE_MCHECKNEWRELEASETHREAD_H
#define TARNVALE_ENGINE_MCHECKNEWRELEASETHREAD_H

#include <wx/event.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <string>

// The one-shot background check for a newer release: fetches the release
// page "lastrelease.html" of the project's web site over plain HTTP, without
// the configured proxy, reads the version it names and, when that is
// greater than ours, posts one wxEVT_NEW_RELEASE with the version text to
// the main window. It shows, writes and reports nothing else.
//
// Threads: constructed on the GUI thread (which it makes ready for
// sockets); a detached thread that deletes itself after Entry.
class mCheckNewReleaseThread : public wxThread {
public:
    // The project's web site; the release page sits at its root.
    static const wxString SITE;
    // Version texts longer than this are no version.
    static const size_t MAX_VERSION_LENGTH = 20;

    // handler: the main window's (null: nothing is posted); site: where the
    // release page lies, SITE for the program.
    explicit mCheckNewReleaseThread(wxEvtHandler *handler, const wxString &site = SITE);

    // The whole check on the calling thread (not the GUI thread): fetches
    // the page, posts the event when the published version is greater than
    // ownVersion and returns that version; "" otherwise. Blocks on the
    // network (at most 60 s to connect, 30 s for the header, 60 s for the page).
    static wxString Check(wxEvtHandler *handler, const wxString &site, const wxString &ownVersion);

    // The version of the page's first version="..." attribute: digits and
    // dots only, at most MAX_VERSION_LENGTH characters; "" otherwise.
    static wxString VersionIn(const std::string &page);
    // 100 x first + 10 x second + third number of a dotted version, each
    // number at most MAX_VERSION_NUMBER.
    static long VersionValue(const wxString &version);
    static constexpr long MAX_VERSION_NUMBER = 999999999;

protected:
    ExitCode Entry() override; // this thread; blocks on the network
    void OnExit() override {}

private:
    wxEvtHandler *handler;
    wxString site;
};

#endif
