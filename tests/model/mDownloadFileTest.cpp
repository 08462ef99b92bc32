/*
 * Exercises a single download record in memory: its status and change marks, its choice of the
 * next URL, the switch between its own URLs and metalink ones, and its classification by content
 * type and name. Most tests build a bare record, while the content type test goes through a list
 * because it needs records that carry a name. A mark can only show the effect of one call if it
 * was clear before that call, so the tests reset the fields directly at such points instead of
 * saving the record.
 */
#include "model/mDownloadFile.h"
#include "model/mDownloadList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a record holding the given URLs in order, with both marks cleared again. AppendUrl sets
// them for each URL it accepts, so without the reset a test could not tell its own changes from
// this setup.
std::unique_ptr<mDownloadFile> RecordWithUrls(std::initializer_list<const char *> urls) {
    auto record = std::make_unique<mDownloadFile>();
    for (const char *text : urls)
        EXPECT_TRUE(record->AppendUrl(new mUrlName(text))) << text;
    record->changedSinceLastSave = false;
    record->writePending = false;
    return record;
}

} // namespace

// Runs each setter on a record that is scheduled but has another status, so status and schedule
// mark are seen to move independently. SetAsStoped(true) and PutOnQueue drop the mark; the other
// setters in the table leave it set.
TEST(mDownloadFile, StatusSettersOverwriteAndKeepOrSetTheScheduleMark) {
    struct Case {
        const char *what;
        // A lambda without captures converts to this plain function pointer, so a table entry must
        // not capture anything.
        void (*apply)(mDownloadFile &);
        int status;
        int scheduledAfter; // from a scheduled record; -1: unchanged (1)
    } cases[] = {
        {"SetAsStoped(false)", [](mDownloadFile &r) { r.SetAsStoped(false); }, STATUS_STOPPED, 1},
        {"SetAsStoped(true)", [](mDownloadFile &r) { r.SetAsStoped(true); }, STATUS_STOPPED, 0},
        {"SetAsActive", [](mDownloadFile &r) { r.SetAsActive(); }, STATUS_ACTIVE, 1},
        {"SetAsFinished", [](mDownloadFile &r) { r.SetAsFinished(); }, STATUS_FINISHED, 1},
        {"ErrorOccurred", [](mDownloadFile &r) { r.ErrorOccurred(); }, STATUS_ERROR, 1},
        {"PutOnQueue", [](mDownloadFile &r) { r.PutOnQueue(); }, STATUS_QUEUE, 0},
        {"PutOnScheduleQueue", [](mDownloadFile &r) { r.PutOnScheduleQueue(); }, STATUS_SCHEDULE_QUEUE, 1},
    };
    for (const Case &c : cases) {
        mDownloadFile record;
        // Sets the schedule mark. The direct write to status below replaces only the status and
        // leaves the mark for the setter under test to keep or clear.
        record.PutOnScheduleQueue();
        record.status = STATUS_FINISHED; // setters never look at the old status
        record.changedSinceLastSave = false;
        c.apply(record);
        EXPECT_EQ(record.GetStatus(), c.status) << c.what;
        EXPECT_EQ(record.IsScheduled(), c.scheduledAfter == 1) << c.what;
        EXPECT_TRUE(record.changedSinceLastSave) << c.what;
    }
}

// The first six calls must leave the change mark as a new record has it, clear, even though they
// do alter the record. Only after that check do the calls follow that are expected to set it.
TEST(mDownloadFile, OnlyMarkingOperationsSetTheChangeMark) {
    mDownloadFile record;
    record.MarkWriteAsPending(false);
    record.MarkRemoveAsPending(true);
    record.SetFree(false);
    record.WaitSplit();
    record.SetExposedName("x");
    record.UnSetExposedName();
    EXPECT_FALSE(record.changedSinceLastSave);
    EXPECT_TRUE(record.RemoveIsPending());
    EXPECT_TRUE(record.WaitingForSplit());
    EXPECT_FALSE(record.IsSplitted());

    // Asking for a write also sets the change mark, but withdrawing the request does not take it
    // back: the data still differs from what was saved.
    record.MarkWriteAsPending(true);
    EXPECT_TRUE(record.WriteIsPending());
    EXPECT_TRUE(record.changedSinceLastSave);
    record.MarkWriteAsPending(false);
    EXPECT_TRUE(record.changedSinceLastSave) << "clearing the write mark keeps the change mark";

    // Cleared again so that the check after Split sees the mark set by Split itself. Split also
    // ends the waiting state that WaitSplit began.
    record.changedSinceLastSave = false;
    record.Split(true);
    EXPECT_TRUE(record.IsSplitted());
    EXPECT_FALSE(record.WaitingForSplit());
    EXPECT_TRUE(record.changedSinceLastSave);

    record.SetRestartSupport(false);
    EXPECT_EQ(record.RestartSupport(), RESTART_NO);
    record.SetRestartSupport(true);
    EXPECT_EQ(record.RestartSupport(), RESTART_YES);
    // The count includes the attempt under way: a reset gives 1, so one increment gives 2.
    record.ResetAttempts();
    record.IncrementAttempt();
    EXPECT_EQ(record.GetCurrentAttempt(), 2);
}

TEST(mDownloadFile, NextUrlGoesRoundRobinAndWrapsToTheSecond) {
    auto record = RecordWithUrls({"http://a/1.iso", "http://b/1.iso", "http://c/1.iso"});
    const char *expected[] = {"http://a/1.iso", "http://b/1.iso", "http://c/1.iso",
                              "http://a/1.iso", "http://b/1.iso"};
    for (const char *text : expected)
        EXPECT_EQ(record->GetNextUrl().GetFullPath(), text);

    auto two = RecordWithUrls({"http://a/1.iso", "http://b/1.iso"});
    // A cursor past the end restarts at the first URL and moves on to 1, so the following call
    // would give the second URL rather than repeat the first.
    two->urlCursor = 5; // the list shrank below the cursor
    EXPECT_EQ(two->GetNextUrl().GetFullPath(), "http://a/1.iso");
    EXPECT_EQ(two->urlCursor, 1);

    auto one = RecordWithUrls({"http://a/1.iso"});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(one->GetNextUrl().GetFullPath(), "http://a/1.iso");

    // Without URLs both getters return an incomplete URL instead of failing, so callers have to
    // test IsComplete().
    mDownloadFile none;
    EXPECT_FALSE(none.GetFirstUrl().IsComplete());
    EXPECT_FALSE(none.GetNextUrl().IsComplete());
}

// Metalink data, once set, decides what GetFirstUrl and GetNextUrl return, even if its list is
// empty. GetUrlArray and FindUrl go on looking at the record's own list, which is why the count
// stays 1 here.
TEST(mDownloadFile, MetalinkDataReplacesTheActiveListEvenWhenEmpty) {
    auto record = RecordWithUrls({"http://a/own.iso"});
    record->SetMetalinkData(std::make_unique<mMetalinkData>());
    EXPECT_FALSE(record->GetFirstUrl().IsComplete());
    EXPECT_FALSE(record->GetNextUrl().IsComplete());
    EXPECT_EQ(record->GetUrlArray().size(), 1u);
    EXPECT_TRUE(record->FindUrl(mUrlName("http://a/own.iso")));

    auto data = std::make_unique<mMetalinkData>();
    data->urlList.Append(new mUrlName("http://m/meta.iso"));
    record->SetMetalinkData(std::move(data));
    EXPECT_EQ(record->GetFirstUrl().GetFullPath(), "http://m/meta.iso");
    // Null takes the metalink data away and the record's own URL is back, so that list was only
    // set aside and not overwritten.
    record->SetMetalinkData(nullptr);
    EXPECT_EQ(record->GetFirstUrl().GetFullPath(), "http://a/own.iso");
}

TEST(mDownloadFile, FindUrlIgnoresLetterCaseAndAppendRefusesIncomplete) {
    auto record = RecordWithUrls({"http://Example.org/Pub/A.iso"});
    EXPECT_TRUE(record->FindUrl(mUrlName("http://example.org/pub/a.ISO")));
    EXPECT_FALSE(record->FindUrl(mUrlName("http://example.org/pub/b.iso")));

    // The text has no scheme, which makes the URL incomplete. A refusal must leave the count and
    // both marks alone, and ownership stays with the caller.
    mUrlName *incomplete = new mUrlName("example.org/g.bin");
    EXPECT_FALSE(record->AppendUrl(incomplete));
    delete incomplete; // still ours
    EXPECT_FALSE(record->WriteIsPending());
    EXPECT_FALSE(record->changedSinceLastSave);
    EXPECT_EQ(record->GetUrlCount(), 1);

    EXPECT_TRUE(record->AppendUrl(new mUrlName("http://mirror/a.iso")));
    EXPECT_TRUE(record->WriteIsPending());
    EXPECT_TRUE(record->changedSinceLastSave);
}

TEST(mDownloadFile, ContentTypeTests) {
    // A zip needs both the content type and the extension, whereas for a metalink either one is
    // enough. Letter case does not matter, and parameters after the type, such as a charset, do
    // not hide HTML.
    struct Case {
        const char *contentType, *name;
        bool html, metalink, zip;
    } cases[] = {
        {"application/ZIP", "a.ZIP", false, false, true},
        {"application/zip", "a.iso", false, false, false},
        {"application/octet-stream", "a.zip", false, false, false},
        {"text/HTML; charset=utf-8", "metalink.html", true, false, false},
        {"application/metalink+xml", "x.bin", false, true, false},
        {"application/octet-stream", "x.Metalink", false, true, false},
        // A name that merely contains the word is a plain file.
        {"application/x-gzip", "libmetalink-0.1.tar.gz", false, false, false},
    };
    mDownloadList list;
    list.DeleteContents(true);
    for (const Case &c : cases) {
        mUrlList *urls = new mUrlList;
        urls->Append(new mUrlName(wxString("http://h/") + c.name));
        mDownloadFile &record =
            *list.NewDownloadRegister(urls, "/d", "", -1, 1, "", "", "", "", "", 0, 0, 0);
        // The checks below depend on the name, hence the assertion. a.ZIP and a.zip share this
        // list and both keep their names: registering does not number duplicates as ChangeName
        // does.
        ASSERT_EQ(record.GetName(), c.name);
        record.SetContentType(c.contentType);
        EXPECT_EQ(record.IsHtml(), c.html) << c.contentType << " " << c.name;
        EXPECT_EQ(record.IsMetalink(), c.metalink) << c.contentType << " " << c.name;
        EXPECT_EQ(record.IsZip(), c.zip) << c.contentType << " " << c.name;
    }
}
