#ifndef TARNVALE_ENGINE_MFOLLOWUPS_H
#define TARNVALE_ENGINE_MFOLLOWUPS_H

#include "model/mUrlName.h"

class mPart;

// What part 0 does after an HTML page or a metalink document: a page that
// names a location in double quotes moves the download to that address,
// any other page is offered in the browser; a metalink document turns the
// download into the download of the file it describes, and each further
// file of a document opened for the first time becomes a download of its
// own (posted to the main window).
//
// Bounds: at most MAX_FOLLOW_UPS pages and documents are followed per start,
// a document larger than MAX_METALINK_BYTES is not read, and one document
// creates at most MAX_FURTHER_DOWNLOADS further downloads. Addresses found
// in a page or a document that name local files are refused.
//
// Threads: part 0's worker thread; posts events; sleeps 500 ms after each
// further download it asks for, and reads the finished file from the disk.
class mFollowUps {
public:
    static constexpr int MAX_FOLLOW_UPS = 8;
    static constexpr long MAX_METALINK_BYTES = 4 * 1024 * 1024;
    static constexpr int MAX_FURTHER_DOWNLOADS = 32;
    // The HTML check reads this many bytes of the page, at most.
    static constexpr int HTML_SCAN_BYTES = 10240;

    explicit mFollowUps(mPart &part);

    // After a transfer that completed the download (joined and verified,
    // not yet marked finished): true when the download goes on elsewhere (part.reconnect and
    // part.currentUrl set), so the attempt loop connects again at once. A
    // document that cannot be used sets abortDownload.
    bool AfterFinish();

    // The address of the finished page's "location=" (any letter case)
    // between double quotes, or one that is not complete; a page not read
    // (readFile false) or without one is offered in the browser.
    mUrlName CheckHtmlFile(bool readFile);

private:
    bool FollowPage();
    bool FollowMetalink();
    // False, with the download failed, once a start followed too many.
    bool CountFollowUp();
    void MetalinkFailed();
    void EntryWithoutAddress(int entries, int storedIndex, int fileIndex);
    // Sleeps 500 ms after each request.
    void AskForFurtherDownloads(int count);

    mPart &part;
};

#endif
