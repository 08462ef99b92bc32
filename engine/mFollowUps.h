#ifndef TARNVALE_ENGINE_MFOLLOWUPS_H
#define TARNVALE_ENGINE_MFOLLOWUPS_H

class mPart;

// What part 0 does after an HTML page or a metalink document: the place
// where a redirect found in a page and the files a metalink document names
// are to be followed. Until that reading exists, a page is offered in the
// browser and a document stays the finished file; either way the parts that
// still wait for the layout are let go.
//
// Threads: part 0's worker thread; posts events, never blocks.
class mFollowUps {
public:
    explicit mFollowUps(mPart &part);

    // The server answered with an HTML page that cannot be fetched as a file.
    void HtmlPageRefused();

    // After a transfer that finished the download (status finished): true
    // when the download goes on elsewhere (part.reconnect and
    // part.currentUrl set), so the attempt loop connects again at once.
    bool AfterFinish();

private:
    // The page's address is offered in the browser.
    void OfferInBrowser();

    mPart &part;
};

#endif
