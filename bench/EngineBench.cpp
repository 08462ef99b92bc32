// Runs one download through the real engine, of a generated local file or
// of an address (an HTTP server on the loopback, say), and prints what it
// cost: throughput, CPU time per GB, peak memory, the rate achieved against
// a bandwidth limit, and the time of the join and digest.
//
//   tarnvale_bench [--size 1G] [--parts 8] [--buffer 1024] [--limit 0]
//                  [--dir DIR] [--keep] [--url ADDRESS [--md5 DIGEST]] [--compare]
//   tarnvale_bench --digest FILE                            (MD5 against md5sum)
//   tarnvale_bench --tick [--downloads 1000] [--ticks 50]   (the main timer)
#include "engine/mDownloadStarter.h"
#include "model/mDownloadList.h"
#include "model/mOptions.h"
#include "model/wxMD5.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stopwatch.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the command line sets, with the values that hold when an option is left out. main later
// overwrites size with the record's own when an address is fetched.
struct Settings {
    // In bytes; 1 GiB unless --size says otherwise.
    long long size = 1LL << 30;
    int parts = 8;
    int buffer = 1024;
    // In units of 1024 bytes per second; 0 means no limit.
    int limitKBs = 0;
    // Empty means a new temporary directory, which main removes after a completed run unless keep
    // is set.
    std::string dir;
    bool keep = false;
    bool compare = false; // also time cat + md5sum on parts of the same sizes
    std::string url; // fetched instead of a generated file
    std::string md5; // the digest the fetched file must have
};

// Reads a number with an optional binary suffix: "1.5G" gives 1.5 x 2^30 = 1610612736, and a plain
// "4096" stays in bytes. Only the first character after the number counts, so "10MB" equals "10M".
// Text that does not start with a number gives 0.
long long ParseSize(const char *text) {
    char *end = nullptr;
    const double value = std::strtod(text, &end);
    long long unit = 1;
    if (end && (*end == 'k' || *end == 'K'))
        unit = 1LL << 10;
    else if (end && (*end == 'm' || *end == 'M'))
        unit = 1LL << 20;
    else if (end && (*end == 'g' || *end == 'G'))
        unit = 1LL << 30;
    return static_cast<long long>(value * unit);
}

// Fills the settings from left to right, so a repeated option keeps its last value. Returns false
// for an unknown option, a missing value or a number out of range, and main then prints the usage.
bool ParseArguments(int argc, char **argv, Settings *settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--keep") {
            settings->keep = true;
            continue;
        }
        if (arg == "--compare") {
            settings->compare = true;
            continue;
        }
        // The options without a value were handled above; from here on each needs one, so a last
        // argument standing alone is refused.
        if (!value)
            return false;
        if (arg == "--size")
            settings->size = ParseSize(value);
        else if (arg == "--parts")
            settings->parts = std::atoi(value);
        else if (arg == "--buffer")
            settings->buffer = std::atoi(value);
        else if (arg == "--limit")
            settings->limitKBs = std::atoi(value);
        else if (arg == "--dir")
            settings->dir = value;
        else if (arg == "--url")
            settings->url = value;
        else if (arg == "--md5")
            settings->md5 = value;
        else
            return false;
        // Steps over the value, which would otherwise be read as the next option.
        ++i;
    }
    // atoi turns text that is no number into 0, which is refused here for parts and buffer. The
    // upper bound on parts matters because main's polling loop indexes the record's partCompleted
    // with every number below it.
    return settings->size >= 0 && settings->parts >= 1 && settings->parts <= MAX_PARTS &&
           settings->buffer >= 1 && settings->limitKBs >= 0;
}

// Writes `size` pseudo-random bytes and returns their MD5 digest.
wxString MakeSource(const wxString &path, long long size) {
    FILE *file = std::fopen(path.fn_str(), "wb");
    if (!file)
        return wxString();
    // Working in blocks of 1 MiB keeps the memory use small whatever the size of the file.
    std::vector<unsigned char> block(1 << 20);
    MD5Context context;
    MD5Init(&context);
    // The seed must not be zero, because the shifts and xors below would then yield zero for ever.
    // As it is fixed, the same size gives the same bytes and digest in each run.
    unsigned long long x = 0x9E3779B97F4A7C15ULL;
    for (long long left = size; left > 0;) {
        // The last block may be shorter: 2.5 MiB is written as 1, 1 and 0.5 MiB.
        const size_t n = static_cast<size_t>(std::min<long long>(left, static_cast<long long>(block.size())));
        for (size_t i = 0; i + 8 <= n; i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&block[i], &x, 8);
        }
        // The loop above fills whole groups of 8 bytes only; n with its low three bits cleared is
        // where it stopped. With n = 13 it wrote bytes 0 to 7, and this one writes 8 to 12.
        for (size_t i = n & ~size_t(7); i < n; ++i)
            block[i] = static_cast<unsigned char>(i);
        // Digests the very bytes that are written next, so the file need not be read again to
        // learn what the download must match.
        MD5Update(&context, block.data(), static_cast<uint32_t>(n));
        // A short write, as on a full disk, ends in the empty string that main takes for failure.
        if (std::fwrite(block.data(), 1, n, file) != n) {
            std::fclose(file);
            return wxString();
        }
        left -= static_cast<long long>(n);
    }
    std::fclose(file);
    unsigned char digest[16];
    MD5Final(digest, &context);
    return MD5Text(digest);
}

// User plus system time of all the threads of this process, children excluded. It only ever grows,
// so callers take one reading before and one after and use the difference.
double CpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The calling thread's own CPU time: the benchmark's polling, not the engine's.
double ThreadCpuSeconds() {
    rusage usage;
    // RUSAGE_THREAD covers whichever thread makes the call, so the two readings to be subtracted
    // must come from the same thread; in main that is the one that polls.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The high-water mark over the life of the process, which never falls again: making the source
// file counts too, not just the download.
double PeakMegabytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kB on Linux
}

// Counts only children that have ended and been waited for. RunCommand can rely on it because
// std::system waits for its shell before it returns.
double ChildCpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall and CPU seconds of a shell command (its children's CPU time).
struct Timed {
    double wall = 0, cpu = 0;
    bool ok = false;
};

// Runs the command to its end and takes the children's CPU time as a difference, since that
// account adds up over all commands so far. ok is set only when the shell exits with 0.
Timed RunCommand(const std::string &command) {
    Timed t;
    const double cpu = ChildCpuSeconds();
    wxStopWatch watch;
    t.ok = std::system(command.c_str()) == 0;
    t.wall = watch.Time() / 1000.0;
    t.cpu = ChildCpuSeconds() - cpu;
    return t;
}

std::string Quoted(const wxString &path) {
    return "'" + std::string(path.utf8_str().data()) + "'";
}

// --digest FILE: the program's own MD5 of a file against md5sum's.
int RunDigestBench(const char *path) {
    const wxString file = wxString::FromUTF8(path);
    if (!wxFileExists(file)) {
        std::fprintf(stderr, "no file %s\n", path);
        return 2;
    }
    std::printf("Tarnvale digest benchmark\n  file           %s (%.1f MiB)\n", path,
                wxFileName::GetSize(file).ToDouble() / 1048576.0);
    // Read once beforehand, so both read from the page cache.
    RunCommand("cat " + Quoted(file) + " >/dev/null");
    const double cpu = CpuSeconds();
    wxStopWatch watch;
    const wxString digest = wxMD5(wxFileName(file)).GetDigest(false);
    // Both readings are taken before md5sum starts, so they hold the program's own work alone.
    const double wall = watch.Time() / 1000.0, used = CpuSeconds() - cpu;
    const Timed tool = RunCommand("md5sum " + Quoted(file) + " >/dev/null");
    std::printf("  wxMD5          %.3f s (cpu %.3f s) %s\n", wall, used,
                static_cast<const char *>(digest.utf8_str()));
    std::printf("  md5sum         %.3f s (cpu %.3f s)\n", tool.wall, tool.cpu);
    // A ratio above 1 means the program was slower: 0.9 s against 0.6 s prints 1.50. A time too
    // short to measure prints 0.00 instead of dividing by zero.
    std::printf("  ratio          %.2f (wall), %.2f (cpu)\n", tool.wall > 0 ? wall / tool.wall : 0.0,
                tool.cpu > 0 ? used / tool.cpu : 0.0);
    return digest.empty() || !tool.ok ? 1 : 0;
}

// What a user would compare the join and digest with: `cat` of part files
// of the download's own part sizes, then `md5sum` of the result, all in the
// page cache as the engine's were. Seconds, wall; -1 when it failed.
double CatAndMd5sum(const wxString &dir, const wxString &joined, const mDownloadFile &record) {
    const wxString refDir = dir + "/reference";
    wxFileName::Mkdir(refDir, 0700, wxPATH_MKDIR_FULL);
    // An unsplit download is copied as one part of the full size.
    const int parts = record.IsSplitted() ? record.GetNumberofParts() : 1;
    std::string names;
    FILE *in = std::fopen(joined.fn_str(), "rb");
    if (!in)
        return -1;
    std::vector<char> block(1 << 20);
    for (int i = 0; i < parts; ++i) {
        const wxString name = refDir + wxString::Format("/part%d", i);
        names += " " + Quoted(name);
        FILE *out = std::fopen(name.fn_str(), "wb");
        // The one input stream is read on from part to part, so each file gets the stretch that
        // follows the previous one.
        long long left = parts == 1 ? record.totalSize.load() : record.partSize[i].load();
        while (out && left > 0) {
            // Bounded by what the part still lacks, so that no read runs into the bytes of the
            // next part.
            const size_t n = std::fread(block.data(), 1, std::min<long long>(left, block.size()), in);
            if (n == 0 || std::fwrite(block.data(), 1, n, out) != n)
                break;
            left -= static_cast<long long>(n);
        }
        if (out)
            std::fclose(out);
    }
    std::fclose(in);
    // Nothing left to write back: the reference runs at its fastest.
    RunCommand("sync");
    // names lists the files in part order, and cat joins them in the order given.
    const Timed cat = RunCommand("cat" + names + " > " + Quoted(refDir + "/joined"));
    const Timed md5 = RunCommand("md5sum " + Quoted(refDir + "/joined") + " >/dev/null");
    // Removed before the results are looked at, so a failed command leaves no reference files
    // behind either.
    wxFileName::Rmdir(refDir, wxPATH_RMDIR_RECURSIVE);
    if (!cat.ok || !md5.ok)
        return -1;
    std::printf("  cat            %.2f s (cpu %.2f s)\n  md5sum         %.2f s (cpu %.2f s)\n", cat.wall, cat.cpu,
                md5.wall, md5.cpu);
    return cat.wall + md5.wall;
}

} // namespace

#ifdef TARNVALE_TICK_BENCH
// Defined in bench/TickBench.cpp and built in only with this macro. Without it --tick reaches
// ParseArguments, which does not know it, and the usage is printed.
int RunTickBench(int argc, char **argv);
#endif

// Picks the mode, then for a download prepares the directory, source and record, starts the engine
// and polls the record until it is free, noting when each stage is first seen. Everything is
// printed from those marks afterwards. Returns 0 for a good download, 1 for a failed one and 2 for
// wrong arguments or a toolkit that does not start.
int main(int argc, char **argv) {
#ifdef TARNVALE_TICK_BENCH
    // Comes before the wxInitializer below, because the tick mode starts the toolkit itself with
    // an application object of its own.
    if (argc > 1 && std::strcmp(argv[1], "--tick") == 0)
        return RunTickBench(argc, argv);
#endif
    if (argc == 3 && std::strcmp(argv[1], "--digest") == 0) {
        wxInitializer init(argc, argv);
        return init.IsOk() ? RunDigestBench(argv[2]) : 2;
    }
    Settings settings;
    if (!ParseArguments(argc, argv, &settings)) {
        std::fprintf(stderr,
                     "usage: %s [--size 1G] [--parts 1..32] [--buffer bytes] [--limit kB/s] [--dir DIR] [--keep]\n"
                     "          [--url ADDRESS [--md5 DIGEST]] [--compare]   (--compare: also cat + md5sum)\n"
                     "       %s --digest FILE   (the program's MD5 against md5sum)\n"
                     "       %s --tick [--downloads 1000] [--ticks 50]   (the main window's timer over many\n"
                     "          downloads, ticked by hand; needs a display)\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    // Has to stand before the first use of the toolkit here, and shuts it down when main returns.
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;

    wxString dir = wxString::FromUTF8(settings.dir.c_str());
    if (dir.empty()) {
        // mkdtemp writes the name it chose over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/tarnvale-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return 1;
        dir = pattern;
    }
    wxFileName::Mkdir(dir + "/parts", 0700, wxPATH_MKDIR_FULL);
    wxFileName::Mkdir(dir + "/out", 0700, wxPATH_MKDIR_FULL);
    // A rename would write a configuration file: keep it away from the user's.
    wxSetEnv("HOME", dir);

    const wxString source = dir + "/source.bin";
    wxString address = "file://" + source;
    wxString expected;
    std::printf("Tarnvale engine benchmark\n");
    if (settings.url.empty()) {
        std::printf("  file           %lld bytes (%.1f MiB), local, in the page cache\n", settings.size,
                    settings.size / 1048576.0);
        // Shows the heading before the source is written, which can take a while for a large size.
        std::fflush(stdout);
        expected = MakeSource(source, settings.size);
        if (expected.empty()) {
            std::fprintf(stderr, "cannot write %s\n", static_cast<const char *>(source.utf8_str()));
            return 1;
        }
    } else {
        address = wxString::FromUTF8(settings.url.c_str());
        // The comparison with the record's digest is exact, while md5sum prints lower case.
        // Without --md5 this stays empty and the result reads "finished", not "verified".
        expected = wxString::FromUTF8(settings.md5.c_str()).Upper();
        std::printf("  address        %s\n", settings.url.c_str());
        std::fflush(stdout);
    }

    mOptions options;
    options.attempts = 1;
    options.attemptsTime = 0;
    options.readBufferSize = settings.buffer;
    // This picks only the kind of limit; the figure itself goes into the record below.
    options.bandWidthOption = settings.limitKBs > 0 ? BANDWIDTH_PER_DOWNLOAD : BANDWIDTH_UNLIMITED;
    mDownloadList list;
    // The list deletes its records when it goes, so the record used below must not be deleted
    // here.
    list.DeleteContents(true);
    mUrlList *urls = new mUrlList;
    urls->Append(new mUrlName(address));
    mDownloadFile *record = list.NewDownloadRegister(urls, dir + "/out", dir + "/parts", -1, settings.parts, "", "",
                                                     "", "", "", 0, settings.limitKBs, 0);
    record->PutOnQueue();
    wxCriticalSection startLock;
    // Declared after the options, the list and the lock it is given, and therefore destroyed
    // before them.
    mDownloadStarter starter(&options, &list, nullptr, startLock);

    const double cpuStart = CpuSeconds();
    const double pollStart = ThreadCpuSeconds();
    double pollCopy = 0;
    wxStopWatch watch;
    if (starter.Start(record) != mDownloadStarter::STARTED) {
        std::fprintf(stderr, "the download did not start\n");
        return 1;
    }
    // Milliseconds on the watch; -1 means that the stage has not been seen yet.
    long copyEnd = -1, joinStart = -1, digestStart = -1;
    double cpuCopy = 0;
    // The engine works on threads of its own while this one only looks. A mark can therefore come
    // a little over 2 ms late, and a stage shorter than that may be missed.
    while (!record->IsFree()) {
        wxMilliSleep(2);
        const long now = watch.Time();
        // The total is not known from the start, and without this test 0 bytes done of 0 would
        // pass for a finished copy.
        if (copyEnd < 0 && record->totalSize > 0) {
            wxLongLong_t done = 0;
            for (int i = 0; i < settings.parts; ++i)
                done += record->partCompleted[i];
            if (done >= record->totalSize || (!record->IsSplitted() && record->partCompleted[0] >= record->totalSize)) {
                copyEnd = now;
                // Read at the same moment as the polling thread's own share, so that the one can
                // be subtracted from the other.
                cpuCopy = CpuSeconds() - cpuStart;
                pollCopy = ThreadCpuSeconds() - pollStart;
            }
        }
        if (copyEnd >= 0 && (joinStart < 0 || digestStart < 0)) {
            // The later stages are recognised only by these texts in the log of part 0. Whoever
            // rewords the engine's messages has to change them here too.
            const wxString log = record->GetPartMessage(0);
            // The digest message also marks the start of the join, for a download that logs no
            // joining; both marks then agree and the join shows as 0.00 s.
            if (joinStart < 0 && (log.Contains("Putting all the pieces together") || log.Contains("Checking MD5")))
                joinStart = now;
            if (digestStart < 0 && log.Contains("Checking MD5"))
                digestStart = now;
        }
    }
    const long end = watch.Time();
    const double cpuTotal = CpuSeconds() - cpuStart;
    // A mark that was missed takes the value of the one before it, so its stage shows as 0 s. The
    // three tests must keep this order, each relying on the previous one. Afterwards copyEnd <=
    // joinStart <= digestStart <= end holds, and no stage comes out negative.
    if (copyEnd < 0)
        copyEnd = end;
    if (joinStart < 0)
        joinStart = copyEnd;
    if (digestStart < 0)
        digestStart = joinStart;

    const bool ok = record->GetStatus() == STATUS_FINISHED && (expected.empty() || record->GetMD5() == expected);
    if (!settings.url.empty()) {
        // For an address the size is known only now; the rates below are worked out from it, not
        // from --size.
        settings.size = record->totalSize;
        std::printf("  file           %lld bytes (%.1f MiB)\n", settings.size, settings.size / 1048576.0);
    }
    if (!ok)
        std::printf("%s", static_cast<const char *>(record->GetPartMessage(0).utf8_str()));
    const double copySeconds = copyEnd / 1000.0;
    // Decimal, unlike the MiB of the file line: a file of 1 GiB counts as 1.07 GB.
    const double gigabytes = settings.size / 1e9;
    std::printf("  parts          %d\n  buffer         %d bytes\n", settings.parts, settings.buffer);
    if (settings.limitKBs > 0)
        std::printf("  limit          %d kB/s (per download)\n", settings.limitKBs);
    else
        std::printf("  limit          none\n");
    std::printf("  copy           %.2f s, %.1f MB/s\n", copySeconds,
                copySeconds > 0 ? settings.size / 1e6 / copySeconds : 0.0);
    // Each part reads at most one buffer per millisecond: the design's ceiling.
    const int partsUsed = record->IsSplitted() ? record->GetNumberofParts() : 1;
    // In bytes per second: 8 parts x 1024 bytes x 1000 = 8192000, or 8.2 MB/s, at which 1 GiB
    // takes about 131 s.
    const double ceiling = partsUsed * static_cast<double>(settings.buffer) * 1000.0;
    // Under a limit the ceiling would say nothing about the engine, so the achieved rate is
    // printed instead.
    if (settings.limitKBs == 0 && copySeconds > 0) {
        std::printf("  of ceiling     %.1f %% (%d parts x %d bytes per ms = %.1f MB/s)\n",
                    100.0 * settings.size / copySeconds / ceiling, partsUsed, settings.buffer, ceiling / 1e6);
        // The same share as a plain fraction: 4.096 MB/s of the 8.192 above gives 50.0 % and 0.500
        // buffers.
        std::printf("  buffers/ms     %.3f per part\n", settings.size / copySeconds / ceiling);
    }
    if (settings.limitKBs > 0 && copySeconds > 0) {
        // Divided by 1024 to match the unit of the limit: 100 MiB in 100 s are 1024 kB/s.
        const double achieved = settings.size / 1024.0 / copySeconds;
        std::printf("  achieved rate  %.1f kB/s of %d kB/s (%.1f %%)\n", achieved, settings.limitKBs,
                    100.0 * achieved / settings.limitKBs);
    }
    std::printf("  cpu            %.2f s in all, %.2f s per GB (copy %.2f s per GB)\n", cpuTotal,
                gigabytes > 0 ? cpuTotal / gigabytes : 0.0, gigabytes > 0 ? cpuCopy / gigabytes : 0.0);
    if (copySeconds > 0)
        std::printf("  cpu use        %.1f %% of one core while copying (engine threads; the benchmark's own\n"
                    "                 polling, %.1f %%, not counted)\n",
                    100.0 * (cpuCopy - pollCopy) / copySeconds, 100.0 * pollCopy / copySeconds);
    std::printf("  peak memory    %.1f MB (resident)\n", PeakMegabytes());
    std::printf("  wait for parts %.2f s\n  join           %.2f s\n  digest         %.2f s\n",
                (joinStart - copyEnd) / 1000.0, (digestStart - joinStart) / 1000.0, (end - digestStart) / 1000.0);
    // The CPU figure is all that was used after the copy ended, so the wait for the parts is in
    // it, while the wall time starts at the join.
    std::printf("  join+digest    %.2f s (cpu %.2f s)\n", (end - joinStart) / 1000.0, cpuTotal - cpuCopy);
    // Needs the complete joined file, so it is left out after a failure and has to run before the
    // directory is removed below.
    if (settings.compare && ok) {
        const double reference = CatAndMd5sum(dir, dir + "/out/" + record->GetName(), *record);
        // Also skips the -1 of a failed reference run.
        if (reference > 0)
            std::printf("  cat+md5sum     %.2f s; join+digest takes %.2f x that\n", reference,
                        (end - joinStart) / 1000.0 / reference);
    }
    std::printf("  result         %s (MD5 %s)\n", !ok ? "FAILED" : expected.empty() ? "finished" : "verified",
                static_cast<const char *>(record->GetMD5().utf8_str()));

    // Only a directory made by this run is removed; one named with --dir keeps its files even
    // without --keep.
    if (!settings.keep && settings.dir.empty())
        wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
    return ok ? 0 : 1;
}
