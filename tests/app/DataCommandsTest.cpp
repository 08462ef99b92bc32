// The commands on the stored data of downloads, driven through the real
// menu ids, the preview button and the real dialogs of the main window.
#include "AppTestSupport.h"

#include "dialogs/mBoxFind.h"
#include "model/mConfiguration.h"
#include "model/wxMD5.h"
#include "support/TestHome.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/wfstream.h>
#include <wx/mstream.h>
#include <wx/stattext.h>
#include <wx/zipstrm.h>
#include <wx/zstream.h>

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// The event is handled before the call returns, with any modal dialog it opens, so the replies
// must be scripted beforehand and the result can be checked right after.
void Command(AppWindow &app, const char *id) {
    wxCommandEvent event(wxEVT_MENU, XRCID(id));
    app.frame->ProcessWindowEvent(event);
}

// Writes through the program's own configuration class. The test calls it before it builds the
// window, so the groups are there when the finished list is filled.
void WriteGroup(const wxString &group, std::initializer_list<std::pair<const char *, wxString>> keys) {
    mConfiguration config;
    for (const auto &key : keys)
        config->Write(group + "/" + key.first, key.second);
}

// Looks the row up by its name, so the cases do not depend on the order of the list. A missing
// name gives -1, the value the tests also pass on to select nothing.
int FinishedRow(AppWindow &app, const wxString &name) {
    auto *list = app.Find<mFinishedList>("finishedlist");
    for (int row = 0; row < list->GetItemCount(); ++row)
        if (list->GetItemText(row, FINISHED_COL_FILENAME) == name)
            return row;
    return -1;
}

// An empty text can mean an empty clipboard, one without text, or one that could not be opened.
// The tests therefore put a known text there first.
wxString ClipboardText() {
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    return text;
}

void SetClipboardText(const wxString &text) {
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it is created with new and not
        // deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
}

// The file is closed on return, so the bytes are complete for whoever opens the path next.
void WriteFile(const wxString &path, const std::string &bytes) {
    wxFFile file(path, "wb");
    file.Write(bytes.data(), bytes.size());
}

struct ZipEntry {
    wxString name; // ending in "/" for a directory
    std::string bytes;
};

// The archive is built in a file and read back only after the inner block. There the zip stream is
// destroyed first and writes the central directory, then the file stream closes; read any earlier,
// the archive would lack its end.
std::string ZipBytes(const std::vector<ZipEntry> &entries) {
    const wxString path = TestHomeDir() + "/built.zip";
    {
        wxFFileOutputStream file(path);
        wxZipOutputStream zip(file, 0); // stored: the sizes stay what they are
        for (const ZipEntry &entry : entries) {
            // A directory entry has no data, so its `bytes` are ignored.
            if (entry.name.EndsWith("/")) {
                zip.PutNextDirEntry(entry.name);
                continue;
            }
            zip.PutNextEntry(entry.name);
            zip.Write(entry.bytes.data(), entry.bytes.size());
        }
    }
    return FileBytes(path);
}

// A fixed seed gives the same bytes on each run, so sizes and digests built on them stay the same
// as well.
std::string Noise(size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (char &byte : bytes) {
        state = state * 1103515245u + 12345u;
        // Bits 16 to 23 of the state are used because the lowest bits of such a generator repeat
        // after very few steps. The multiplication may overflow, which is well defined for
        // unsigned numbers.
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Writes the lowest `bytes` bytes of the value, the least significant first: Le(0x1234, 2) gives
// 0x34, 0x12. Zero bytes are kept, so the length is the one asked for.
std::string Le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

// One local entry as a streaming writer leaves it: with `descriptor`, flag 8
// set, the header's sizes zero (unless `declared` is given) and a signed data
// descriptor after the data. Method 8 is deflate, 0 stored.
std::string LocalEntry(const std::string &name, const std::string &data, int method, bool descriptor,
                       uint32_t declared = 0) {
    // Without a descriptor the header tells the real length. With one it tells `declared`: the
    // entry "a.txt" with "aaa" has 0 in its header and 3 only in the descriptor behind the data.
    const uint32_t size = descriptor ? declared : static_cast<uint32_t>(data.size());
    // The fields follow the order of a ZIP local header, 30 bytes before the name. The two sizes
    // start at 4 + 2 + 2 + 2 + 4 + 4 = 18 and take 8 bytes, which is where the preview test
    // overwrites them; a change of the layout here has to be matched there. The checksum stays
    // zero.
    std::string out = Le(0x04034b50, 4) + Le(20, 2) + Le(descriptor ? 8 : 0, 2) + Le(method, 2) + Le(0, 4) +
                      Le(0, 4) + Le(size, 4) + Le(size, 4) + Le(name.size(), 2) + Le(0, 2) + name + data;
    if (descriptor)
        out += Le(0x08074b50, 4) + Le(0, 4) + Le(data.size(), 4) + Le(data.size(), 4);
    return out;
}

// Gives a bare deflate stream without the zlib header, as method 8 in a ZIP entry requires.
std::string Deflated(const std::string &bytes) {
    wxMemoryOutputStream memory;
    {
        // The inner block matters: the stream writes its last block when it is destroyed, so the
        // size of the memory is right only after that.
        wxZlibOutputStream zlib(memory, -1, wxZLIB_NO_HEADER);
        zlib.Write(bytes.data(), bytes.size());
    }
    std::string out(memory.GetSize(), '\0');
    memory.CopyTo(&out[0], out.size());
    return out;
}

// What the dialog says above its list.
wxString MessageOf(wxDialog *dialog) {
    // Joins the labels of the direct children without a separator, which is enough to search for a
    // word in them. Texts nested deeper are not seen.
    wxString message;
    for (wxWindow *child : dialog->GetChildren())
        if (auto *text = wxDynamicCast(child, wxStaticText))
            message += text->GetLabel();
    return message;
}

// Gives the strings of the last list box among the direct children, or an empty array if there is
// none.
wxArrayString ChoicesOf(wxDialog *dialog) {
    wxArrayString choices;
    for (wxWindow *child : dialog->GetChildren())
        if (auto *list = wxDynamicCast(child, wxListBox))
            choices = list->GetStrings();
    return choices;
}

} // namespace

TEST(DataCommands, ClipboardTexts) {
    // The values are picked for their formatting: 1536 bytes are 1.5 kB, and 3725000 milliseconds
    // are 3725 seconds, that is 1h 2m 5s.
    WriteGroup("/files/finished/f.zip", {{"name", "f.zip"},
                                         {"status", "2"},
                                         {"date_end", "300"},
                                         {"destination", "/data/"},
                                         {"md5", "ABC"},
                                         {"contenttype", "application/zip"},
                                         {"size", "1536"},
                                         {"timepassed", "3725000"},
                                         {"reference", "http://ref/"},
                                         {"comments", "hello"},
                                         {"url1", "http://a/f.zip"},
                                         {"url2", "http://b/f.zip"},
                                         {"url3", "http://c/f.zip"}});
    // url2 is missing here, and the expected text ends the URLs at url1, so url3 behind the gap is
    // not copied. 1023 bytes show as 0.0 kB, and 65000 milliseconds as 1m 5s, without hours.
    WriteGroup("/files/finished/gap.zip", {{"name", "gap.zip"},
                                           {"status", "2"},
                                           {"date_end", "200"},
                                           {"size", "1023"},
                                           {"timepassed", "65000"},
                                           {"url1", "http://a/gap.zip"},
                                           {"url3", "http://c/gap.zip"}});
    // The address is stored in protected form, while the copied text has to be the readable one
    // with user and password.
    WriteGroup("/files/finished/secret.zip",
               {{"name", "secret.zip"}, {"status", "2"}, {"date_end", "100"},
                {"url1", mProtectSecret("http://user:pw@h/secret.zip")}});
    AppWindow app;
    auto *urls = new mUrlList;
    // Makes the list own its entries, which are created with new.
    urls->DeleteContents(true);
    urls->Append(new mUrlName("http://a/live.zip"));
    mDownloadFile *live = app.downloads.NewDownloadRegister(urls, "/dl/", "", -1, 1, "", "", "", "", "", 0, 0, 0);
    // The expected text for this row has no MD5 line at all, unlike the one for a finished
    // download, so a digest that slipped in would be noticed.
    live->SetMD5("NOT SHOWN");
    // 5 * 1024 * 1024 bytes, expected as "5.0 MB".
    live->totalSize = 5242880;
    app.Find<mInProgressList>("inprogresslist")->Insert(live, -1, false);
    app.frame->Tick(); // its group is written

    // Each case names a row for each list, where -1 or null selects nothing, and the clipboard
    // text expected after the command.
    struct Case {
        const char *command;
        int inProgressRow;
        const char *finished; // the finished row's name, or null
        const char *text;
    } cases[] = {
        {"menucopyurl", -1, "f.zip", "http://a/f.zip"},
        {"menucopydownloaddata", -1, "f.zip",
         "Name: f.zip\nFile type: application/zip\nSize: 1.5 kB\nTime: 1h 2m 5s\nDestination: /data/\nMD5: ABC\n"
         "Reference URL: http://ref/\nComments: hello\nURLs:\thttp://a/f.zip\n\thttp://b/f.zip\n\thttp://c/f.zip\n"},
        {"menucopydownloaddata", -1, "gap.zip",
         "Name: gap.zip\nFile type: \nSize: 0.0 kB\nTime: 1m 5s\nDestination: \nMD5: \nReference URL: \n"
         "Comments: \nURLs:\thttp://a/gap.zip\n"},
        {"menucopyurl", -1, "secret.zip", "http://user:pw@h/secret.zip"},
        {"menucopydownloaddata", 0, nullptr,
         "Name: live.zip\nFile type: \nSize: 5.0 MB\nTime: 0m 0s\nDestination: /dl/\nReference URL: \nComments: \n"
         "URLs:\thttp://a/live.zip\n"},
        {"menucopyurl", 0, "f.zip", "http://a/live.zip"}, // both lists: the in-progress row
        {"menucopyurl", -1, nullptr, "left alone"},
        {"menucopydownloaddata", -1, nullptr, "left alone"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(wxString::Format("%s %d %s", test.command, test.inProgressRow, test.finished ? test.finished : ""));
        // Put there anew for each case, so a command that copies nothing can be told from one that
        // copies an empty text.
        SetClipboardText("left alone");
        // Both selections are set in each round, also to none, because the window is shared and
        // the last case's rows would otherwise stay selected.
        app.Find<mInProgressList>("inprogresslist")->SetCurrentSelection(test.inProgressRow);
        app.Find<mFinishedList>("finishedlist")->SetCurrentSelection(test.finished ? FinishedRow(app, test.finished)
                                                                                   : -1);
        Command(app, test.command);
        EXPECT_EQ(ClipboardText(), test.text);
    }
}

TEST(DataCommands, FindThroughTheDialog) {
    AppWindow app;
    auto *list = app.Find<mInProgressList>("inprogresslist");
    for (const char *name : {"alpha.bin", "beta.bin", "Beta-2.bin"}) {
        auto *urls = new mUrlList;
        urls->DeleteContents(true);
        urls->Append(new mUrlName(wxString("http://a/") + name));
        list->Insert(app.downloads.NewDownloadRegister(urls, "/dl/", "", -1, 1, "", "", "", "", "", 0, 0, 0), -1,
                     false);
    }
    // The dialog is modeless: the command returns while it stays open, so it can be sent twice in
    // a row.
    Command(app, "menufind");
    Command(app, "menufind");
    std::vector<mBoxFind *> dialogs;
    // Windows are listed in the order of their creation, so dialogs[0] is the one the first
    // command opened.
    for (wxWindow *window : wxTopLevelWindows)
        if (auto *dialog = wxDynamicCast(window, mBoxFind))
            dialogs.push_back(dialog);
    ASSERT_EQ(dialogs.size(), 2u) << "each Find opens one more";
    EXPECT_EQ(dialogs[0]->GetTitle(), "Find file...");
    EXPECT_TRUE(app.frame->mayHide);

    // Sends what the dialog itself would send on Find Next. The flags travel in the event, so the
    // controls of the dialog need not be operated.
    auto find = [&](const wxString &text, int flags) {
        wxFindDialogEvent event(wxEVT_FIND_NEXT, dialogs[0]->GetId());
        event.SetEventObject(dialogs[0]);
        event.SetFindString(text);
        event.SetFlags(flags);
        dialogs[0]->GetEventHandler()->ProcessEvent(event);
    };
    // The rows are alpha.bin, beta.bin and Beta-2.bin. The first search stops at row 1; the second
    // goes on from row 2 and matches there, since letter case does not count yet.
    find("beta", wxFR_DOWN);
    EXPECT_EQ(list->GetCurrentLastSelection(), 1);
    find("beta", wxFR_DOWN); // from the row after: the other letter case
    EXPECT_EQ(list->GetCurrentLastSelection(), 2);
    DialogScript script;
    // Queued before the search, because the message box opens and closes within the call.
    script.Reply(wxID_OK);
    // The search starts behind row 2, the last one. beta.bin in row 1 would match, but it could be
    // reached only by wrapping around.
    find("beta", wxFR_DOWN | wxFR_MATCHCASE); // no wrapping
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].message, "File not found.");
    for (mBoxFind *dialog : dialogs)
        dialog->Destroy();
}

TEST(DataCommands, MoveInTemporaryDirectories) {
    // The first four cases name the source directory itself in different spellings: plain, with a
    // slash, with "/./" and through a link. The file must survive such a move and the stored text
    // stay as it is. The others go to a second directory.
    struct Case {
        const char *stored; // the stored destination, below the case's directory
        bool fileThere;
        bool targetTaken; // "old" at the target already
        bool targetIsDirectory;
        int answer;         // to the question for a missing file, 0 for none
        bool moved;         // the file is at the target, gone from the source
        bool storedChanges; // "destination" names the target afterwards
        const char *box;    // the message shown, or null
    } cases[] = {
        {"src", true, false, false, 0, false, false, nullptr},
        {"src/", true, false, false, 0, false, false, nullptr},
        {"src/./", true, false, false, 0, false, false, nullptr},
        {"link", true, false, false, 0, false, false, nullptr},
        {"src/", true, false, false, 0, true, true, nullptr},
        {"src/", true, true, false, 0, true, true, nullptr},
        {"src/", true, false, true, 0, false, false, "Error moving file."},
        {"src/", false, false, false, wxID_YES, false, true, nullptr},
        {"src/", false, false, false, wxID_NO, false, false, nullptr},
    };
    int number = 0;
    for (const Case &test : cases) {
        SCOPED_TRACE(wxString::Format("%s, case %d", test.stored, number));
        // The number is raised within this line, so below it `number` is already one more than the
        // case's own index.
        const wxString root = TestHomeDir() + wxString::Format("/case%d", number++);
        wxMkdir(root);
        wxMkdir(root + "/src");
        wxMkdir(root + "/dst");
        ASSERT_EQ(symlink((root + "/src").fn_str(), (root + "/link").fn_str()), 0);
        // True for the indexes 0 to 3, whose `number` is now 1 to 4. A case added among the first
        // four has to be counted here.
        const bool sameDirectory = number <= 4;
        const wxString target = sameDirectory ? root + "/src" : root + "/dst";
        if (test.fileThere)
            WriteFile(root + "/src/file.bin", "the only copy");
        if (test.targetTaken)
            WriteFile(root + "/dst/file.bin", "old");
        if (test.targetIsDirectory)
            wxMkdir(root + "/dst/file.bin");
        // Replaces the configuration of the case before and has to be on the disk before the
        // window is built, which loads the finished list from it.
        WriteTextFile(TestConfigPath(), "[files/finished/file.bin]\nname=file.bin\nstatus=2\ndestination=" + root +
                                            "/" + test.stored + "\n");
        AppWindow app;
        app.Find<wxNotebook>("notebook01")->SetSelection(1);
        app.Find<mFinishedList>("finishedlist")->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        DialogScript script;
        // The directory dialog gets `target` as its answer, and the replies queued after it serve
        // the boxes that follow.
        NativeChoice choose(script, target, NativeChoice::DIRECTORY);
        if (test.answer)
            script.Reply(test.answer);
        if (test.box)
            script.Reply(wxID_OK);
        Command(app, "menumove");
        // No reply may be left over: a queued answer that nothing asked for would mean that an
        // expected box did not appear.
        EXPECT_EQ(script.Pending(), 0u);
        if (test.box) {
            // The directory dialog is the first entry and the message the second. The size is
            // asserted first because the next line reads the second one.
            ASSERT_EQ(script.shown.size(), 2u);
            EXPECT_EQ(script.shown[1].message, test.box);
        }
        // In the two cases without a file there is nothing to look for at the source; only the
        // stored destination tells them apart.
        if (test.fileThere) {
            EXPECT_EQ(wxFileExists(root + "/src/file.bin"), !test.moved);
            if (!test.moved) {
                EXPECT_EQ(FileBytes(root + "/src/file.bin"), "the only copy");
            }
        }
        if (test.moved) {
            EXPECT_EQ(FileBytes(root + "/dst/file.bin"), "the only copy");
        }
        mConfiguration config;
        wxString stored;
        config.ReadText("/files/finished/file.bin/destination", &stored);
        // A changed destination is stored with a slash at its end, and an unchanged one letter for
        // letter, "src/./" included. Answering Yes for a missing file changes the entry although
        // nothing was moved.
        EXPECT_EQ(stored, test.storedChanges ? root + "/dst/" : root + "/" + test.stored);
        wxArrayString leftovers;
        // The pattern starts with a dot, so the hidden flag is needed for a leftover to be found.
        wxDir::GetAllFiles(root + "/dst", &leftovers, ".file.bin*", wxDIR_FILES | wxDIR_HIDDEN);
        EXPECT_EQ(leftovers.size(), 0u) << "no temporary copy stays behind";
    }
}

// The source lies in /proc, another file system, so a plain rename cannot move it and the data has
// to be copied. The copy fails at its first read, when the target's older file must not have been
// touched yet.
TEST(DataCommands, AMoveWhoseCopyFailsKeepsTheFileAtTheTarget) {
    const wxString target = TestHomeDir() + "/dst";
    wxMkdir(target);
    WriteFile(target + "/mem", "someone's older file");
    // A file every reader can open whose reads fail (EIO at offset 0).
    WriteTextFile(TestConfigPath(), "[files/finished/mem]\nname=mem\nstatus=2\ndestination=/proc/self\n");
    AppWindow app;
    app.Find<wxNotebook>("notebook01")->SetSelection(1);
    app.Find<mFinishedList>("finishedlist")->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    DialogScript script;
    NativeChoice choose(script, target, NativeChoice::DIRECTORY);
    // Answers the error box; the directory dialog is served by the choice above.
    script.Reply(wxID_OK);
    Command(app, "menumove");
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_EQ(script.shown[1].message, "Error moving file.");
    EXPECT_EQ(FileBytes(target + "/mem"), "someone's older file");
    wxArrayString leftovers;
    wxDir::GetAllFiles(target, &leftovers, ".mem*", wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(leftovers.size(), 0u) << "no temporary copy stays behind";
    mConfiguration config;
    wxString stored;
    config.ReadText("/files/finished/mem/destination", &stored);
    // After the failed move the entry still names the old directory, without a slash added.
    EXPECT_EQ(stored, "/proc/self");
}

TEST(DataCommands, CheckIntegrity) {
    const wxString directory = TestHomeDir() + "/done";
    wxMkdir(directory);
    WriteFile(directory + "/file.bin", Noise(100000));
    // Calculated from the file just written, whose bytes are the same on each run.
    const wxString digest = wxMD5::GetDigest(wxFileName(directory + "/file.bin"));
    // Covers a match, a mismatch, a missing file and a missing digest. The second case shows that
    // the digests are compared as exact text: the same digits in lower case count as different.
    struct Case {
        wxString md5;
        const char *name;
        wxString message;
        const char *caption;
    } cases[] = {
        {digest, "file.bin", "The file was verified successfully.", "Success..."},
        {digest.Lower(), "file.bin",
         "The MD5 calculated previously is different from the current one.\nOld MD5 =\t\t" + digest.Lower() +
             "\nCurrent MD5 =\t" + digest,
         "Error..."},
        {digest, "gone.bin", "File not found.", "Error..."},
        {"", "file.bin", "No MD5 digest is stored for this download, so the file cannot be checked.",
         "Information..."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.message);
        // Written before the window is built, so each case starts with one finished download of
        // its own. For the last case the md5 key is there but empty.
        WriteTextFile(TestConfigPath(), "[files/finished/x]\nname=" + wxString(test.name) + "\nstatus=2\nmd5=" +
                                            test.md5 + "\ndestination=" + directory + "\n");
        AppWindow app;
        app.Find<mFinishedList>("finishedlist")->SetCurrentSelection(0);
        DialogScript script;
        // Each outcome, success included, is told in one message box, so one reply is enough.
        script.Reply(wxID_OK);
        Command(app, "menumd5");
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_EQ(script.shown[0].message, test.message);
        EXPECT_EQ(script.shown[0].caption, test.caption);
        EXPECT_TRUE(app.frame->mayHide);
    }
}

TEST(DataCommands, DoubleClickOpensTheDirectoryInTheFileManager) {
    const wxString script = TestHomeDir() + "/file-manager.sh";
    const wxString record = TestHomeDir() + "/arguments.txt";
    // The script prints each argument followed by "|", so a path split at its spaces would read
    // "/a|dir/with|space|". It writes under another name and renames at the end, so the record is
    // complete as soon as it exists.
    WriteTextFile(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record + ".new\"\nmv \"" + record + ".new\" \"" +
                              record + "\"\n");
    // The file was written as plain text and needs the execute permission before it can be started
    // as a program.
    chmod(script.fn_str(), 0755);
    WriteTextFile(TestConfigPath(), "[files/finished/x.bin]\nname=x.bin\nstatus=2\ndestination=/a dir/with space\n");
    AppWindow app;
    app.frame->options.fileManagerPath = script;
    auto *finished = app.Find<mFinishedList>("finishedlist");
    finished->SetCurrentSelection(0);
    // Built by hand in place of a real double click; the handler is called directly, with the list
    // as the event's source and row 0 as its item.
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, finished->GetId());
    activated.SetEventObject(finished);
    activated.SetIndex(0);
    finished->GetEventHandler()->ProcessEvent(activated);
    // The script runs as a process of its own, so the test waits until its record appears, for
    // five seconds at most.
    RunEventsFor(5000, [&] { return wxFileExists(record); });
    EXPECT_EQ(ReadTextFile(record), "/a dir/with space|") << "the directory, as one argument";
}

TEST(DataCommands, PreviewOfZipArchives) {
    // The names are out of alphabetical order on purpose of the check: the preview has to list
    // them as the archive holds them, with "Zebra.txt" before "apple.txt" and the directory with
    // its slash.
    const std::string whole = ZipBytes({{"Zebra.txt", "z"}, {"apple.txt", "a"}, {"docs/", ""}, {"docs/a.txt", "d"}});
    // The noise is stored, so the archive has a little over 900000 bytes. A quarter of it plus
    // 1000 is about 226000, which ends inside first.bin: part 0 holds one local header and no
    // central directory.
    const std::string big = ZipBytes({{"first.bin", Noise(300000)}, {"second.bin", Noise(300000)},
                                      {"third.bin", Noise(300000)}, {"last.txt", "end"}});
    // A central directory record of 4 + 42 = 46 bytes, the length of its fixed part. Placed after
    // the local entries, it marks where they end.
    const std::string directory = Le(0x02014b50, 4) + std::string(42, '\0');
    // A deflated stream the toolkit would have to inflate to find the next
    // entry; the preview stops before it.
    const std::string streamed = LocalEntry("one.bin", Deflated(std::string(100000, '\0')), 8, true) +
                                 LocalEntry("two.bin", Deflated("two"), 8, true) + directory;
    // Stored data has no end mark of its own, so with zero sizes in the header the second entry
    // cannot be located from the first. Only a.txt is expected, with the note that the list may be
    // incomplete.
    const std::string storedStreamed =
        LocalEntry("a.txt", "aaa", 0, true) + LocalEntry("b.txt", "bbb", 0, true) + directory;
    // Sizes known before the data, the descriptor as well: every entry.
    const std::string sized = LocalEntry("x.bin", Deflated("xx"), 8, true, Deflated("xx").size()) +
                              LocalEntry("y.txt", "y", 0, false) + directory;
    // A declared size far beyond what has arrived: listed, and never read.
    const std::string huge = LocalEntry("huge.bin", "", 0, false).replace(18, 8, Le(3000000000u, 4) + Le(3000000000u, 4)) +
                             std::string(5000, 'h');
    struct Case {
        const char *what;
        std::string partZero; // empty: no part file
        int parts;
        std::vector<wxString> listed; // empty: the box below
        const char *box;
        bool mayLack; // the dialog says that the list may be incomplete
    } cases[] = {
        {"a whole archive", whole, 1, {"Zebra.txt", "apple.txt", "docs/", "docs/a.txt"}, nullptr, false},
        {"the first part file of four", big.substr(0, big.size() / 4 + 1000), 4, {"first.bin"}, nullptr, true},
        {"no part file", "", 4, {}, "File not found.", false},
        {"not an archive", "plain text", 1, {}, "Unable to extract zip file content!", false},
        {"deflated entries sized after their data", streamed, 1, {"one.bin"}, nullptr, true},
        {"stored entries sized after their data", storedStreamed, 1, {"a.txt"}, nullptr, true},
        {"sizes in the headers and descriptors", sized, 1, {"x.bin", "y.txt"}, nullptr, false},
        {"an entry larger than the file", huge, 1, {"huge.bin"}, nullptr, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // The directory is shared by all cases, so it is created once and the part file of the
        // case before is removed further down.
        const wxString parts = TestHomeDir() + "/parts";
        if (!wxDirExists(parts))
            wxMkdir(parts);
        AppWindow app;
        auto *urls = new mUrlList;
        urls->DeleteContents(true);
        urls->Append(new mUrlName("http://a/archive.zip"));
        mDownloadFile *record =
            app.downloads.NewDownloadRegister(urls, "/dl/", parts, -1, test.parts, "", "", "", "", "", 0, 0, 0);
        // The record counts as split only if the case has more than one part.
        record->Split(test.parts > 1);
        auto *list = app.Find<mInProgressList>("inprogresslist");
        list->Insert(record, -1, false);
        list->SetCurrentSelection(0);
        // The path comes from the program's own function. The file name in it has to be the one at
        // the end of the record's URL.
        const wxString path = mPartFilePath(parts, "archive.zip", 0);
        if (wxFileExists(path))
            wxRemoveFile(path);
        // An empty text stands for "no part file", so nothing is written and the path stays free.
        if (!test.partZero.empty())
            WriteFile(path, test.partZero);
        DialogScript script;
        wxArrayString shown;
        wxString message;
        // The texts are read while the dialog is still open, since its controls are gone after it
        // closes. Returning wxID_OK closes it.
        script.Then([&](wxDialog *dialog) {
            shown = ChoicesOf(dialog);
            message = MessageOf(dialog);
            return int(wxID_OK);
        });
        wxCommandEvent click(wxEVT_BUTTON, XRCID("btnpreview"));
        app.frame->ProcessWindowEvent(click);
        ASSERT_EQ(script.shown.size(), 1u);
        // These cases end in a message box without a list, so the checks on the choices below do
        // not apply.
        if (test.box) {
            EXPECT_EQ(script.shown[0].message, test.box);
            continue;
        }
        EXPECT_EQ(message.Contains("incomplete"), test.mayLack) << message;
        // Asserted, not just expected, because the loop below indexes `shown` up to the length of
        // `listed`.
        ASSERT_GE(shown.size(), test.listed.size());
        for (size_t i = 0; i < test.listed.size(); ++i)
            EXPECT_EQ(shown[i], test.listed[i]);
        // For a split download the list is checked for its beginning and for the absence of the
        // archive's last entry. For a single part the number of names has to match exactly.
        if (test.parts > 1) {
            EXPECT_EQ(shown.Index("last.txt"), wxNOT_FOUND) << "only what part 0 holds";
        } else {
            EXPECT_EQ(shown.size(), test.listed.size());
        }
    }
}
