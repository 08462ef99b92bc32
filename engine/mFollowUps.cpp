#include "engine/mFollowUps.h"

#include "engine/mEngineEvents.h"
#include "engine/mPart.h"
#include "model/mConstants.h"

#include <wx/intl.h>

mFollowUps::mFollowUps(mPart &part) : part(part) {}

void mFollowUps::OfferInBrowser() {
    part.PrintMessage(_("You have downloaded a HTML file.\nOpening this file in your browser.\n"), HTMLERROR);
    part.Post(wxEVT_OPEN_URL, 0, mPart::LoggableAddress(part.currentUrl));
}

void mFollowUps::HtmlPageRefused() { OfferInBrowser(); }

bool mFollowUps::AfterFinish() {
    mDownloadFile *record = part.downloadFile;
    if (record->GetStatus() != STATUS_FINISHED)
        return false;
    if (record->IsHtml())
        OfferInBrowser();
    // A page or a document leaves the record waiting for the layout: the
    // other parts end here.
    if (record->WaitingForSplit())
        record->Split(false);
    return false;
}
