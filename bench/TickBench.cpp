// The tick mode of the benchmark: the real main window over a list of many
// downloads, most of them stopped, ticked by hand; prints what one tick and
// one tick with the periodic save pass cost, how many cell texts a tick and
// the drawing after it compute, and with --idle what the window costs left
// alone with its timer running: the share of one core and the resident
// memory. --home writes the stored lists into a directory for the real
// program and ends.
//
//   tarnvale_bench --tick [--downloads 1000] [--finished 0] [--ticks 50] [--idle SECONDS] [--home DIR]
#include "app/mMainFrame.h"
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "resources/InitXmlResource.h"
#include "views/mInProgressList.h"
#include "views/mViewTools.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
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
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>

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

double CpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory in MB, from the kernel's own account.
double ResidentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::atol(line.c_str() + 6) / 1024.0;
    return 0;
}

// The stored lists: `downloads` in progress (every tenth failed, the rest
// stopped, each with a known size) and `finished` filed ones.
void WriteStoredLists(int downloads, int finished) {
    mDownloadList list;
    list.DeleteContents(true);
    auto add = [&list](const wxString &address) {
        auto *urls = new mUrlList;
        urls->Append(new mUrlName(address));
        return list.NewDownloadRegister(urls, "/tmp/dl", "", -1, 4, "", "", "", "", "", 0, 0, 0);
    };
    for (int i = 0; i < downloads; ++i) {
        mDownloadFile *record = add(wxString::Format("http://example.net/files/file-%04d.iso", i));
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
    for (int i = 0; i < finished; ++i) {
        mDownloadFile *record = add(wxString::Format("http://example.net/done/archive-%04d.tar.gz", i));
        record->totalSize = 5000000LL + i;
        record->SetAsFinished();
    }
    mConfiguration config;
    for (auto node = list.GetFirst(); node; node = node->GetNext())
        node->GetData()->RegisterListItemOnDisk(config);
}

// The real timer and event loop for `seconds`, nothing else happening.
void MeasureIdle(mMainFrame *frame, int seconds) {
    frame->mainTimer->Start(frame->options.timerInterval);
    wxGUIEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent &) { loop.Exit(); });
    const double cpu = CpuSeconds();
    wxStopWatch watch;
    stop.StartOnce(seconds * 1000);
    loop.Run();
    const double share = (CpuSeconds() - cpu) / (watch.Time() / 1000.0) * 100.0;
    std::printf("  idle           %.2f %% of one core over %d s (timer every %d ms), %.1f MB resident\n", share,
                seconds, frame->options.timerInterval, ResidentMB());
}

} // namespace

int RunTickBench(int argc, char **argv) {
    int downloads = 1000, finished = 0, ticks = 50, idle = 0;
    const char *home = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--downloads") == 0)
            downloads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--finished") == 0)
            finished = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--ticks") == 0)
            ticks = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--idle") == 0)
            idle = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--home") == 0)
            home = argv[++i];
    }
    char pattern[] = "/tmp/tarnvale-tickbench-XXXXXX";
    if (!home && !mkdtemp(pattern))
        return 1;
    setenv("HOME", home ? home : pattern, 1); // the configuration file of the run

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

    WriteStoredLists(downloads, finished);
    if (home) {
        wxTheApp->OnExit();
        wxEntryCleanup();
        return 0;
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
        const auto *inProgress = mViewTools::FindChild<mInProgressList>(frame, "inprogresslist");
        std::vector<double> plain, saving, cellTexts;
        for (int i = 0; i < ticks; ++i) {
            const bool save = i % 5 == 4;
            if (save)
                frame->saveCounter = 10001; // this tick is the periodic save pass
            // A few downloads move on between ticks, as running ones do.
            int moved = 0;
            for (auto node = list.GetFirst(); node && moved < 5; node = node->GetNext(), ++moved)
                node->GetData()->partCompleted[0] += 1000 + i;
            wxStopWatch watch;
            const long texts = inProgress->FormattedCells();
            frame->Tick();
            const double ms = watch.TimeInMicro().ToDouble() / 1000.0;
            (save ? saving : plain).push_back(ms);
            // The list formats the texts of the rows it draws: counted over
            // the drawing that follows the tick.
            for (int k = 0; k < 5; ++k) {
                wxYield();
                wxMilliSleep(2);
            }
            cellTexts.push_back(inProgress->FormattedCells() - texts);
        }
        const Figures a = Measure(plain), b = Measure(saving);
        std::printf("Tarnvale tick benchmark\n  downloads      %zu in the list (%d%% failed, the rest stopped; "
                    "5 of them move on between ticks), %d finished\n",
                    list.GetCount(), 10, finished);
        std::printf("  tick           mean %.1f ms, max %.1f ms (%zu ticks)\n", a.mean, a.max, plain.size());
        std::printf("  tick with save mean %.1f ms, max %.1f ms (%zu ticks)\n", b.mean, b.max, saving.size());
        std::printf("  cell texts     %.1f computed per tick and the drawing after it (%d downloads, 5 of them "
                    "changed)\n",
                    Measure(cellTexts).mean, downloads);
        if (idle > 0)
            MeasureIdle(frame, idle);
        status = b.max < 50.0 && a.max < 50.0 ? 0 : 3;
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    wxFileName::Rmdir(pattern, wxPATH_RMDIR_RECURSIVE);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return status;
}
