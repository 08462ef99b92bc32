// The tick mode of the benchmark: the real main window over a list of many
// downloads, most of them stopped, ticked by hand; prints what one tick and
// one tick with the periodic save pass cost.
//
//   tarnvale_bench --tick [--downloads 1000] [--ticks 50]
#include "app/mMainFrame.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "resources/InitXmlResource.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

struct Figures {
    double mean = 0, max = 0;
};

Figures Measure(const std::vector<double> &times) {
    Figures f;
    for (double t : times) {
        f.mean += t;
        f.max = std::max(f.max, t);
    }
    if (!times.empty())
        f.mean /= times.size();
    return f;
}

} // namespace

int RunTickBench(int argc, char **argv) {
    int downloads = 1000, ticks = 50;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--downloads") == 0)
            downloads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--ticks") == 0)
            ticks = std::atoi(argv[++i]);
    }
    char pattern[] = "/tmp/tarnvale-tickbench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    setenv("HOME", pattern, 1); // the configuration file of the run

    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    char *wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    wxImage::AddHandler(new wxPNGHandler);
    wxXmlResource::Get()->InitAllHandlers();
    InitXmlResource();

    {
        // The stored list: every record with a known size, as after a run.
        mDownloadList list;
        list.DeleteContents(true);
        for (int i = 0; i < downloads; ++i) {
            auto *urls = new mUrlList;
            urls->Append(new mUrlName(wxString::Format("http://example.net/files/file-%04d.iso", i)));
            mDownloadFile *record = list.NewDownloadRegister(urls, "/tmp/dl", "", -1, 4, "", "", "", "", "", 0, 0, 0);
            record->totalSize = 100000000LL + i;
            for (int k = 0; k < 4; ++k) {
                record->partSize[k] = 25000000;
                record->partCompleted[k] = 1000000LL * (i % 25);
            }
            record->totalCompleted = 4000000LL * (i % 25);
            record->SetProgress(static_cast<int>(record->totalCompleted * 100.0 / record->totalSize));
            record->split = true;
            if (i % 10 == 0)
                record->ErrorOccurred();
        }
        mConfiguration config;
        for (auto node = list.GetFirst(); node; node = node->GetNext())
            node->GetData()->RegisterListItemOnDisk(config);
    }

    int status = 0;
    {
        mDownloadList list;
        list.DeleteContents(true);
        list.LoadDownloadListFromDisk();
        wxCriticalSection lock;
        auto *frame = new mMainFrame(list, lock, true);
        frame->mainTimer->Stop();
        frame->SetSize(1000, 700);
        frame->Show();
        for (int i = 0; i < 20; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
        std::vector<double> plain, saving;
        for (int i = 0; i < ticks; ++i) {
            const bool save = i % 5 == 4;
            if (save)
                frame->saveCounter = 10001; // this tick is the periodic save pass
            // A few downloads move on between ticks, as running ones do.
            int moved = 0;
            for (auto node = list.GetFirst(); node && moved < 5; node = node->GetNext(), ++moved)
                node->GetData()->partCompleted[0] += 1000 + i;
            wxStopWatch watch;
            frame->Tick();
            const double ms = watch.TimeInMicro().ToDouble() / 1000.0;
            (save ? saving : plain).push_back(ms);
            wxYield();
        }
        const Figures a = Measure(plain), b = Measure(saving);
        std::printf("Tarnvale tick benchmark\n  downloads      %zu in the list (%d%% failed, the rest stopped; "
                    "5 of them move on between ticks)\n",
                    list.GetCount(), 10);
        std::printf("  tick           mean %.1f ms, max %.1f ms (%zu ticks)\n", a.mean, a.max, plain.size());
        std::printf("  tick with save mean %.1f ms, max %.1f ms (%zu ticks)\n", b.mean, b.max, saving.size());
        status = b.max < 50.0 && a.max < 50.0 ? 0 : 3;
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFileName::Rmdir(pattern, wxPATH_RMDIR_RECURSIVE);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
