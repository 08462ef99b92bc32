#include "model/mMetalinkData.h"

void mMetalinkData::Clear() {
    publisherName.clear();
    publisherUrl.clear();
    description.clear();
    fileName.clear();
    version.clear();
    size = 0;
    language.clear();
    os.clear();
    md5.clear();
    sha1.clear();
    urlList.Clear(); // deletes the addresses: the list owns them
}
