#ifndef TARNVALE_MODEL_MMETALINKDATA_H
#define TARNVALE_MODEL_MMETALINKDATA_H

#include "model/mUrlName.h"

#include <wx/longlong.h>
#include <wx/string.h>

// What was read of one file entry of a metalink document. Its address list
// owns its addresses.
struct mMetalinkData {
    mMetalinkData() { urlList.DeleteContents(true); }
    mMetalinkData(const mMetalinkData &) = delete;
    mMetalinkData &operator=(const mMetalinkData &) = delete;

    wxString publisherName;
    wxString publisherUrl;
    wxString description;
    wxString fileName;
    wxString version;
    wxLongLong_t size = 0;
    wxString language;
    wxString os;
    wxString md5;
    wxString sha1;
    mUrlList urlList;

    void Clear();
};

#endif
