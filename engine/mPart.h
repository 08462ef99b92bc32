#ifndef TARNVALE_ENGINE_MPART_H
#define TARNVALE_ENGINE_MPART_H

#include "model/mDownloadFile.h"
#include "model/mUrlName.h"

#include <wx/event.h>
#include <wx/longlong.h>
#include <wx/string.h>

#include <memory>

class mClock;
class mDownloadList;
class mOptions;

// One part of one download as its worker sees it: the shared record and
// settings it works on, where it reports, and the state that the attempt
// loop and the connection steps hand to one another during one start.
//
// Threads: an mPart belongs to its part's worker thread; every step of the
// engine that runs on that thread may use it. The record, the settings and
// the download list it points to are shared and synchronised by themselves.
class mPart {
public:
    // handler may be null (no main window, as in tests): nothing is posted.
    mPart(mDownloadFile *record, int index, mOptions *options, mDownloadList *list,
          wxEvtHandler *handler, mClock &clock);
    mPart(const mPart &) = delete;
    mPart &operator=(const mPart &) = delete;

    mDownloadFile *const downloadFile;
    const int index;
    mOptions *const options;
    mDownloadList *const downloadList;
    wxEvtHandler *const handler;
    mClock &clock;

    // The address being fetched.
    mUrlName currentUrl;
    // The next connection keeps currentUrl (redirect, restart from scratch).
    bool reconnect = false;
    // Part 0's copy of totalSize while the source is a metalink document;
    // -1 = nothing saved.
    wxLongLong_t savedSize = 0;
    // Pages and metalink documents followed since this start began.
    int followUps = 0;
    // The HTTP proxy, while one is in use.
    bool useProxy = false;
    std::unique_ptr<mUrlName> proxyUrl;
    wxString proxyAuthorization;

    // What the network steps learn during one start. Reconnections made at
    // once in a row (redirects, restarts) are bounded; part 0 compares its
    // first usable reply of the start with the file known from before; a
    // source that answered a range with other bytes is fetched whole, from
    // byte 0, for the rest of the start.
    int reconnectsInARow = 0;
    bool sizeChecked = false;
    bool rangesRefused = false;

    // Appends one HTML element to this part's message log. The text is
    // escaped, so a server's reply cannot add markup; "\r" is dropped and
    // "\n" becomes "<BR>". The caller translates.
    void PrintMessage(const wxString &message, const wxString &colour);

    // Posts an event to the main window (a deep copy of text); does
    // nothing without a handler. Never blocks.
    void Post(wxEventType type, int integer = 0, const wxString &text = wxString()) const;

    bool IsStopped() const { return downloadFile->GetStatus() == STATUS_STOPPED; }

    // The download's login goes only to the servers (scheme, host and port)
    // of the addresses it was given, never to one that a redirect, a page
    // or a document named.
    bool LoginBelongsTo(const mUrlName &url) const;

    // "." + name + ".tarnvale" + part, for the record's current name.
    wxString PartFileName(int part) const;
    // That file in the part-file directory.
    wxString PartFilePath(int part) const;
    // The finished file: the destination directory and the record's name.
    wxString DestinationPath() const;
    // Deletes every part file of the record and zeroes the parts' counts,
    // as when the source changed and the download starts over.
    void RemovePartFiles();

    // Part 0, at a source's first answer: a metalink document's size is
    // kept aside while the document is fetched, and the file's size is put
    // back once the file itself answers (savedSize).
    void TakeSavedSize();

    // Part 0, at a usable answer from `from` of a source that resumes:
    // whether it still offers the file the part files hold, judged by its
    // size (-1: not told) and its validator (mHttpFields::Validator; empty:
    // none). The one rule of every protocol:
    // - unchanged: true, and the size and validator are the download's;
    // - changed while this start's layout is in use: false with the download
    //   failed (the other parts fetch ranges of the old file; the next start
    //   notices the change and starts over);
    // - changed at the first check of a start, or with bytes held: false
    //   after StartOver;
    // - changed with nothing held: true, the file is taken as it is now.
    bool KeepsTheFile(const mUrlName &from, wxLongLong_t size, const wxString &validator,
                      wxLongLong_t &position);
    // Another part: false, with the download failed, when the source's size
    // or validator is not the one of the file the layout was made for.
    bool FitsLayout(const mUrlName &from, wxLongLong_t size, const wxString &validator);

    // At the start of every connection step: a reconnection asked for
    // (reconnect) is counted and cleared, a fresh attempt starts a new count.
    // False, with `tooMany` logged, past MAX_RECONNECTS in a row: the
    // attempt has failed.
    bool CountReconnection(const wxString &tooMany);
    static const int MAX_RECONNECTS = 10;

    // A file's length, 0 when it does not exist. Any thread.
    static wxLongLong_t CurrentSize(const wxString &directory, const wxString &fileName);
    // dir + "/" + name, without doubling a separator.
    static wxString JoinPath(const wxString &directory, const wxString &name);
    // An address as it may be logged or posted: a login in it is masked.
    static wxString LoggableAddress(const mUrlName &url);
    // "&", "<" and ">" as HTML entities.
    static wxString EscapeHtml(const wxString &text);
    static wxString Decimal(wxLongLong_t value);

private:
    // The download's validator differs from `validator` of `from`: only one
    // from the server that gave the download's can tell.
    bool ValidatorChanged(const mUrlName &from, const wxString &validator) const;
    // The part files are removed and the download starts over from byte 0
    // at once (reconnect set, position 0) with the file as `from` offers it.
    void StartOver(const mUrlName &from, wxLongLong_t size, const wxString &validator, bool sizeChanged,
                   wxLongLong_t &position);
};

#endif
