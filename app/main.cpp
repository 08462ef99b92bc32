// Until the main window exists, the program shows what the model holds: the
// settings file and the downloads stored in it.
#include "model/MyUtilFunctions.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"

#include <wx/init.h>

#include <cstdio>

namespace {

const char *StatusText(int status) {
    static const char *const texts[] = {"stopped", "active", "finished", "error", "queued", "scheduled"};
    return status >= 0 && status <= 5 ? texts[status] : "?";
}

} // namespace

int main(int argc, char **argv) {
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 1;
    std::printf("%s %s\n", PROGRAM_NAME.utf8_str().data(), VERSION.utf8_str().data());
    std::printf("configuration: %s\n", mConfiguration::LocalFilePath().utf8_str().data());

    mDownloadList downloads;
    downloads.DeleteContents(true);
    downloads.LoadDownloadListFromDisk();
    std::printf("%zu download(s) in progress\n", downloads.GetCount());
    for (auto node = downloads.GetFirst(); node; node = node->GetNext()) {
        const mDownloadFile *record = node->GetData();
        std::printf("  %-40s %-9s %s of %s\n", record->GetName().utf8_str().data(), StatusText(record->GetStatus()),
                    MyUtilFunctions::ByteString(record->totalCompleted.load()).utf8_str().data(),
                    MyUtilFunctions::ByteString(record->totalSize.load()).utf8_str().data());
    }
    return 0;
}
