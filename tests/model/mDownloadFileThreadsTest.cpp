// The hand-over between the GUI thread and the part threads; run under
// ThreadSanitizer in CI.
#include "model/mConfiguration.h"
#include "model/mDownloadList.h"
#include "model/mOptions.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

// Makes the one-entry URL list that NewDownloadRegister expects, allocated on the heap because it
// is passed on as a pointer.
mUrlList *Urls(const wxString &first) {
    mUrlList *urls = new mUrlList;
    urls->Append(new mUrlName(first));
    return urls;
}

} // namespace

// One thread per part updates the record while another plays the GUI. The interleaving is random,
// but each part's totals are not, so they can be checked exactly once all threads are joined.
TEST(RecordThreads, PartThreadsAndTheGuiShareOneRecord) {
    mDownloadList list;
    list.DeleteContents(true);
    mDownloadFile *record =
        list.NewDownloadRegister(Urls("http://127.0.0.1/big.iso"), "/d", "", -1, MAX_PARTS, "", "", "", "", "", 0, 0, 0);
    const int rounds = 200;
    std::atomic<bool> workersDone{false};

    std::vector<std::thread> parts;
    for (int part = 0; part < MAX_PARTS; ++part) {
        parts.emplace_back([record, part] {
            for (int i = 0; i < rounds; ++i) {
                // Each part thread adds only to its own slot and the GUI thread merely reads the
                // slots, so no addition may get lost: 200 rounds of 10 make 2000 per part.
                record->partCompleted[part] += 10;
                record->partWindowBytes[part] += 10;
                record->AppendPartMessage(part, "x");
                // All part threads advance the same URL cursor while the GUI thread may be
                // appending a mirror, and still each call has to yield a complete URL.
                EXPECT_TRUE(record->GetNextUrl().IsComplete());
                if (part == 0) {
                    record->speed = i;
                    record->SetChangedSinceLastSave();
                }
                // The record starts out stopped. Test and set are two separate steps, so several
                // threads may get through in round 100; the outcome is the same because the setter
                // just overwrites the status.
                if (record->GetStatus() == STATUS_STOPPED && i == rounds / 2)
                    record->SetAsActive();
            }
            record->partEnded[part] = true;
        });
    }

    // The GUI thread: row updates, saves and a new mirror while the parts run.
    std::thread gui([&] {
        int mirrors = 0;
        while (!workersDone) {
            wxLongLong_t sum = 0;
            for (int part = 0; part < MAX_PARTS; ++part) {
                sum += record->partCompleted[part];
                (void)record->GetPartMessage(part);
            }
            record->totalCompleted = sum;
            record->RegisterListItemOnDisk();
            if (mirrors < 5)
                record->AppendUrl(new mUrlName(wxString::Format("http://127.0.0.%d/big.iso", 2 + mirrors++)));
            (void)record->GetUrlArray();
            (void)record->GetExposedName();
        }
    });
    for (std::thread &t : parts)
        t.join();
    // Must come after the part threads are joined, so that the GUI loop overlaps their whole run,
    // and before gui.join(), which would otherwise wait forever.
    workersDone = true;
    gui.join();

    for (int part = 0; part < MAX_PARTS; ++part) {
        EXPECT_EQ(record->partCompleted[part], 10 * rounds);
        EXPECT_EQ(record->GetPartMessage(part).length(), static_cast<size_t>(rounds));
        EXPECT_TRUE(record->partEnded[part]);
    }
    // The GUI loop may have made its last save before or after the final counts were in. Marking
    // the record and saving once more makes the file reflect the finished state.
    record->SetChangedSinceLastSave();
    record->RegisterListItemOnDisk();
    mDownloadList loaded;
    loaded.DeleteContents(true);
    loaded.LoadDownloadListFromDisk();
    // Stops the test on an empty list, where GetFirst() would give no node to read from.
    ASSERT_EQ(loaded.GetCount(), 1u);
    // Compared with the live record and not with a fixed number, since the count of mirrors added
    // varies from run to run.
    EXPECT_EQ(loaded.GetFirst()->GetData()->GetUrlCount(), record->GetUrlCount());
    EXPECT_EQ(loaded.GetFirst()->GetData()->partCompleted[MAX_PARTS - 1], 10 * rounds);
}

// Eight threads rename their records to the same names while the main thread registers, saves and
// removes others. At the end names must be unique and the configuration must match the list.
TEST(RecordThreads, RenamesOnPartThreadsWhileTheGuiChangesTheList) {
    mDownloadList list;
    list.DeleteContents(true);
    std::vector<mDownloadFile *> renamed;
    for (int i = 0; i < 8; ++i) {
        renamed.push_back(list.NewDownloadRegister(Urls(wxString::Format("http://h/r%d.iso", i)), "/d", "", -1, 1,
                                                   "", "", "", "", "", 0, 0, 0));
        // Saved under the first name, so that the later rename has an old group to delete.
        renamed.back()->RegisterListItemOnDisk();
    }

    std::vector<std::thread> workers;
    for (int i = 0; i < 8; ++i) {
        // The record pointer and i are captured by value because the loop moves on while the
        // worker runs.
        workers.emplace_back([&list, record = renamed[i], i] {
            // All want the same name: the series must keep them apart.
            list.ChangeName(record, "Same.ISO");
            // Three final names for eight records: workers 0, 3 and 6 all ask for final-0.iso, so
            // two of them must end up with a numbered name.
            list.ChangeName(record, wxString::Format("final-%d.iso", i % 3));
            (void)list.GetNumberofActiveDownloads();
        });
    }
    // The GUI thread registers, saves and removes other records meanwhile.
    for (int i = 0; i < 40; ++i) {
        mDownloadFile *other = list.NewDownloadRegister(Urls(wxString::Format("http://h/o%d.iso", i)), "/d", "",
                                                        -1, 1, "", "", "", "", "", 0, 0, i % 2);
        other->RegisterListItemOnDisk();
        list.SetNumberofActiveDownloads(i);
        // Records with an odd i are removed again, first from disk and then from the list. The 20
        // even ones stay, which with the 8 renamed records leaves 28.
        if (i % 2) {
            other->RemoveListItemFromDisk();
            list.RemoveDownloadRegister(other);
        }
        for (mDownloadFile *record : renamed)
            record->RegisterListItemOnDisk();
    }
    for (std::thread &t : workers)
        t.join();
    // A worker's last rename may come after the loop's last save, so each record is saved once
    // more under its final name before the file is compared.
    for (mDownloadFile *record : renamed)
        record->RegisterListItemOnDisk();

    std::set<wxString> names;
    for (auto node = list.GetFirst(); node; node = node->GetNext())
        EXPECT_TRUE(names.insert(node->GetData()->GetName().Lower()).second) << node->GetData()->GetName();

    // The file holds exactly the records of the list: no group was left
    // behind by a rename racing a save.
    mConfiguration config;
    // Each saved record is a group below this path. Comparing whole sets catches both a group left
    // under an old name and a record that was not written.
    config->SetPath("/files/inprogress");
    std::set<wxString> groups;
    wxString group;
    long cookie;
    for (bool more = config->GetFirstGroup(group, cookie); more; more = config->GetNextGroup(group, cookie))
        groups.insert(group.Lower());
    EXPECT_EQ(groups, names);
}

// The timer files finished records while it holds one configuration access,
// and removes them from the list under it; part threads rename meanwhile.
// With two lock orders the threads would wait for each other for good.
TEST(RecordThreads, ListChangesUnderAConfigurationAccessMeetRenames) {
    mDownloadList list;
    list.DeleteContents(true);
    std::vector<mDownloadFile *> renamed;
    for (int i = 0; i < 4; ++i)
        renamed.push_back(list.NewDownloadRegister(Urls(wxString::Format("http://h/p%d.iso", i)), "/d", "", -1, 1,
                                                   "", "", "", "", "", 0, 0, 0));
    // Counts the threads that ran to their end; with four renaming threads and one changing the
    // list, 5 means that none is stuck.
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&list, &finished, record = renamed[i], i] {
            for (int round = 0; round < 200; ++round)
                list.ChangeName(record, wxString::Format("n%d-%d.iso", i, round));
            ++finished;
        });
    }
    threads.emplace_back([&list, &finished] {
        for (int round = 0; round < 200; ++round) {
            // Held for the whole round, so registering, saving and removing all happen inside this
            // access. The save is given the access instead of opening its own.
            mConfiguration open;
            mDownloadFile *other = list.NewDownloadRegister(Urls(wxString::Format("http://h/f%d.iso", round)), "/d",
                                                            "", -1, 1, "", "", "", "", "", 0, 0, 0);
            other->RegisterListItemOnDisk(open);
            list.RemoveDownloadRegister(other);
        }
        ++finished;
    });
    // A deadlock never ends: the test reports it instead of hanging.
    for (int waited = 0; finished < 5 && waited < 30000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Reached after roughly 30 seconds of waiting at the latest. Joining stuck threads would hang,
    // and destroying them unjoined would end in std::terminate, so the process leaves through
    // _Exit, which need not flush stdout by itself.
    if (finished < 5) {
        ADD_FAILURE() << "the threads wait for each other's locks";
        fflush(stdout);
        std::_Exit(1);
    }
    for (std::thread &t : threads)
        t.join();
}

// Eight threads write 160 different keys. An access that saved an outdated view of the file would
// drop another thread's key, which then reads as the default -1, a value no thread writes. Thread
// 3 with i = 7, for example, stores 307.
TEST(RecordThreads, ConfigurationAccessesNeverLoseAWrite) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < 20; ++i)
                mConfiguration::Configurations(CONFIG_WRITE, wxString::Format("key%d_%d", t, i), t * 100 + i);
        });
    }
    for (std::thread &t : writers)
        t.join();
    for (int t = 0; t < 8; ++t)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, wxString::Format("key%d_%d", t, i), -1), t * 100 + i);
}

TEST(RecordThreads, PartThreadsReadSettingsWhileTheGuiChangesThem) {
    mOptions options;
    options.Load();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                // One call copies the whole group of settings, so server and port can be compared
                // without a change slipping in between.
                const mProxySettings proxy = options.GetProxy();
                // Server and port always come from the same change.
                if (!proxy.server.empty()) {
                    EXPECT_EQ(proxy.server.AfterLast('.'), proxy.port);
                }
                (void)options.bandWidthOption.load();
                (void)options.bandWidthGeneral.load();
                (void)options.readBufferSize.load();
                (void)options.attempts.load();
            }
        });
    }
    for (int i = 0; i < 500; ++i) {
        mProxySettings proxy;
        proxy.use = i % 2;
        proxy.server = wxString::Format("10.0.0.%d", i);
        proxy.port = wxString::Format("%d", i);
        options.SetProxy(proxy);
        options.bandWidthOption = i % 3;
        options.bandWidthGeneral = i;
    }
    stop = true;
    for (std::thread &t : readers)
        t.join();
}
