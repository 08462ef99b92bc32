// Until the main window exists, the program shows what the model holds:
// the stored downloads of the user's configuration file.
#include "model/mConfiguration.h"
#include "model/mConstants.h"

#include <wx/init.h>

#include <cstdio>

int main(int argc, char **argv) {
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 1;
    std::printf("%s %s\n", PROGRAM_NAME.utf8_str().data(), VERSION.utf8_str().data());
    std::printf("configuration: %s\n", mConfiguration::LocalFilePath().utf8_str().data());
    return 0;
}
