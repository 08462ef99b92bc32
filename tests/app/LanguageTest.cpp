/*
 * Checks the language table against the menu, the installing and restoring of locales, and the
 * switching of a running main window. The window tests send a menu event through ClickLanguage,
 * then pump events, because the rebuild happens after the handler has returned. Tests that need
 * German or British English texts first assert TestLocalesAvailable, which sets LOCPATH for the
 * whole process. An mLocales object handed to a frame is declared before that frame, so that it is
 * destroyed after it.
 */
#include "AppTestSupport.h"
#include "LanguageSupport.h"

#include "app/mApplication.h"
#include "app/mLanguages.h"
#include "app/mLocales.h"
#include "app/mNotebook.h"
#include "model/mConfiguration.h"
#include "model/mConstants.h"
#include "support/TestHome.h"
#include "app/mTimerRules.h"
#include "dialogs/mBoxNew.h"
#include "views/mFinishedList.h"
#include "views/mInProgressList.h"
#include "views/mTaskBarIcon.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/translation.h>
#include <wx/filename.h>
#include <wx/weakref.h>

#include <algorithm>
#include <memory>

namespace {

// One expected row, kept apart from the program's own table so that a change to either shows up as
// a mismatch.
struct LanguageRow {
    const char *item;
    int code;
    wxLanguage language;
};

// The Language menu, in its order: item, stored code, toolkit language.
const LanguageRow languageRows[] = {
    {"menulang_default", 0, wxLANGUAGE_DEFAULT},
    {"menulang_ent", 56, wxLANGUAGE_ENGLISH_UK},
    {"menulang_fr", 78, wxLANGUAGE_FRENCH_FRANCE},
    {"menulang_pt", 150, wxLANGUAGE_PORTUGUESE_PORTUGAL},
    {"menulang_ptbr", 151, wxLANGUAGE_PORTUGUESE_BRAZILIAN},
    {"menulang_de", 87, wxLANGUAGE_GERMAN_GERMANY},
    {"menulang_nl", 54, wxLANGUAGE_DUTCH_NETHERLANDS},
    {"menulang_es", 175, wxLANGUAGE_SPANISH_SPAIN},
    {"menulang_cs", 52, wxLANGUAGE_CZECH_CZECHIA},
    {"menulang_ru", 156, wxLANGUAGE_RUSSIAN_RUSSIA},
    {"menulang_hu", 100, wxLANGUAGE_HUNGARIAN_HUNGARY},
    {"menulang_id", 102, wxLANGUAGE_INDONESIAN_INDONESIA},
    {"menulang_hy", 25, wxLANGUAGE_ARMENIAN},
    {"menulang_pl", 149, wxLANGUAGE_POLISH_POLAND},
    {"menulang_tr", 210, wxLANGUAGE_TURKISH_TURKEY},
};

// The names of the ticked Language items.
std::vector<std::string> Ticked(wxMenuBar *bar) {
    // Collecting the names, instead of stopping at the first, lets a comparison with a one-element
    // vector catch both a missing tick and a second one.
    std::vector<std::string> ticked;
    for (const LanguageRow &row : languageRows)
        if (bar->IsChecked(XRCID(row.item)))
            ticked.push_back(row.item);
    return ticked;
}

// A click on a Language item as the toolkit delivers it: the item ticked
// already, then the menu event.
void ClickLanguage(mMainFrame *frame, const char *item) {
    frame->GetMenuBar()->Check(XRCID(item), true);
    wxCommandEvent click(wxEVT_MENU, XRCID(item));
    click.SetInt(1);
    click.SetEventObject(frame);
    // The handlers run before this returns; work they leave for later needs RunEventsFor.
    frame->ProcessWindowEvent(click);
}

// Counts direct children, so a replaced tool bar that was left behind shows up as a count of 2.
int ToolBars(wxWindow *frame) {
    int count = 0;
    for (wxWindow *child : frame->GetChildren())
        if (wxDynamicCast(child, wxToolBar))
            ++count;
    return count;
}

mDownloadFile *AddLocal(mDownloadList &list, const wxString &source, const wxString &destination, int parts) {
    auto *urls = new mUrlList;
    // The list owns its mUrlName entries from here on: deleting the list deletes them too.
    urls->DeleteContents(true);
    urls->Append(new mUrlName(source));
    return list.NewDownloadRegister(urls, destination, "", -1, parts, "", "", "", "", "", 0, 0, 0);
}

// The window as the user first sees it, switching languages through the
// build's catalogues (the test locales must be available).
struct LocalisedWindow {
    LocalisedWindow() : locales(TestCatalogueDirectories()) {
        app.frame->UseLocales(&locales);
        app.frame->SetSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
        app.frame->Show();
        RunEventsFor(200);
    }
    // Members are destroyed in reverse order, so this must stay declared above app: the frame is
    // given its address.
    mLocales locales; // outlives the window
    AppWindow app;
};

} // namespace

TEST(mLanguages, MenuItemsStoredCodesAndToolkitLanguages) {
    int count = 0;
    const mLanguageEntry *table = mLanguages::Table(&count);
    ASSERT_EQ(count, 15);
    // This bar is not attached to a frame, so the test has to delete it itself.
    std::unique_ptr<wxMenuBar> bar(wxXmlResource::Get()->LoadMenuBar("menubar"));
    ASSERT_TRUE(bar);
    // The Language menu is reached through one of its items, which avoids relying on its position
    // in the bar.
    wxMenu *menu = bar->FindItem(XRCID("menulang_default"))->GetMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 15u);
    for (int i = 0; i < count; ++i) {
        // One index serves the program's table, the expected rows and the menu positions; the two
        // counts asserted above keep it in range. For i = 1 all three must give menulang_ent, code
        // 56.
        const LanguageRow &row = languageRows[i];
        SCOPED_TRACE(row.item);
        EXPECT_EQ(menu->FindItemByPosition(i)->GetId(), XRCID(row.item)) << "the table is in menu order";
        EXPECT_EQ(table[i].storedCode, row.code);
        EXPECT_STREQ(table[i].menuName, row.item);
        EXPECT_EQ(mLanguages::ToToolkit(row.code), row.language);
        // An assertion, because the next line dereferences the result.
        ASSERT_NE(mLanguages::ByMenuId(XRCID(row.item)), nullptr);
        EXPECT_EQ(mLanguages::ByMenuId(XRCID(row.item))->storedCode, row.code);
    }
    // An unlisted code must stay distinct from code 0, which maps to wxLANGUAGE_DEFAULT.
    EXPECT_EQ(mLanguages::ToToolkit(9999), wxLANGUAGE_UNKNOWN);
    EXPECT_EQ(mLanguages::ByMenuId(XRCID("menunew")), nullptr);
}

TEST(mLocales, ALanguageTheSystemLacksGivesItsBoxAndNoLocale) {
    mLocales locales(TestCatalogueDirectories());
    DialogScript script;
    // One answer for each of the two boxes expected below.
    script.Reply(wxID_OK).Reply(wxID_OK);
    mApplication::InstallLanguage(locales, 78); // no French locale is generated here
    mApplication::InstallLanguage(locales, 9999); // a hand-edited code
    ASSERT_EQ(script.shown.size(), 2u);
    EXPECT_TRUE(script.shown[0].message.StartsWith("Cannot set locale to 'French")) << script.shown[0].message;
    EXPECT_TRUE(script.shown[0].message.EndsWith("'.\nThis language is not supported by your system."));
    EXPECT_EQ(script.shown[0].caption, "Error...");
    EXPECT_EQ(script.shown[0].icon, wxICON_ERROR);
    // No toolkit language belongs to 9999, so the box shows the number in place of a name.
    EXPECT_TRUE(script.shown[1].message.StartsWith("Cannot set locale to '9999'"));
    // Neither failure may leave a locale or a global translations object behind.
    EXPECT_EQ(locales.Locales(), 0u);
    EXPECT_EQ(wxTranslations::Get(), nullptr);
    mApplication::InstallLanguage(locales, 0); // the system's own: always there
    EXPECT_EQ(locales.Locales(), 1u);
    EXPECT_EQ(wxGetTranslation("Error..."), "Error...");
}

TEST(mLocales, ASwitchKeepsTheLocalesThatTextsCameFrom) {
    ASSERT_TRUE(TestLocalesAvailable());
    mLocales locales(TestCatalogueDirectories());
    ASSERT_TRUE(locales.Install(87));
    // A reference, not a copy: a copy would still read "Fehler..." after its catalogue was
    // deleted, and the last check would prove nothing.
    const wxString &german = wxGetTranslation("Error...");
    EXPECT_EQ(german, "Fehler...");
    ASSERT_TRUE(locales.Install(56));
    EXPECT_EQ(wxGetTranslation("Error..."), "Error...");
    ASSERT_TRUE(locales.Install(87));
    // Three installs give three locales: 87, 56 and 87 again. The second German one does not reuse
    // the first.
    EXPECT_EQ(locales.Locales(), 3u) << "no locale is deleted while the program runs";
    EXPECT_EQ(german, "Fehler...") << "a text translated before the switches is still there";
}

// The language chosen in an earlier run shows at the next start, not only
// its tick in the menu.
TEST(mApplication, TheStoredLanguageIsRestoredAtStartUp) {
    ASSERT_TRUE(TestLocalesAvailable());
    mLocales locales(TestCatalogueDirectories());
    mApplication::RestoreLanguage(locales); // nothing stored: the system's default, no locale
    EXPECT_EQ(locales.Locales(), 0u);
    // Operation 5 stores the code that RestoreLanguage picks up; operation 4, at the end of the
    // test, reads it back.
    mApplication::Configurations(5, LANGUAGE_REG, 87);
    mApplication::RestoreLanguage(locales);
    EXPECT_EQ(wxGetTranslation("Error..."), "Fehler...");
    // Replaces German before the failing codes are tried, so that "Error..." is the text to expect
    // after each of them.
    ASSERT_TRUE(locales.Install(56));

    // One the system lacks was reported when it was chosen: a start says it
    // on the standard error and shows no box (the script has no answer).
    DialogScript script;
    for (int code : {78, 9999}) {
        SCOPED_TRACE(code);
        mApplication::Configurations(5, LANGUAGE_REG, code);
        // A new capture for each code keeps their outputs apart, so the single newline counted
        // below means one line per failed restore.
        StderrCapture capture;
        mApplication::RestoreLanguage(locales);
        const std::string said = capture.Finish();
        EXPECT_NE(said.find("Tarnvale: Cannot set locale to '"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(wxGetTranslation("Error..."), "Error...");
    }
    EXPECT_TRUE(script.shown.empty());
    EXPECT_EQ(mApplication::Configurations(4, LANGUAGE_REG, 0), 9999) << "the choice is kept";
}

TEST(LanguageSwitch, OneLanguageItemIsTicked) {
    AppWindow app;
    EXPECT_EQ(Ticked(app.frame->menuBar), std::vector<std::string>{"menulang_default"});
    ClickLanguage(app.frame, "menulang_nl"); // no catalogue, no system locale: no locale is made
    EXPECT_EQ(Ticked(app.frame->menuBar), std::vector<std::string>{"menulang_nl"}) << "one choice at once";
    // Waits until the deferred part of the switch has stored 54, then looks at the ticks again:
    // that later work must not disturb them.
    RunEventsFor(500, [&] { return mConfiguration::Configurations(CONFIG_READ, "language", -1) == 54; });
    EXPECT_EQ(Ticked(app.frame->menuBar), std::vector<std::string>{"menulang_nl"});
    // A code without a menu item has to move the tick to the default item, not leave it on Dutch
    // or clear it altogether.
    app.frame->MarkCurrentLanguageMenu(9999); // a hand-edited file
    EXPECT_EQ(Ticked(app.frame->menuBar), std::vector<std::string>{"menulang_default"});
}

TEST(LanguageSwitch, GermanAndBackRebuildsEveryText) {
    ASSERT_TRUE(TestLocalesAvailable());
    // Must be written before the window is built: no later step adds done.zip, yet the finished
    // list has to show it. Its size=2048 appears as "2.0 kB".
    WriteTextFile(TestConfigPath(), "[files/finished/done.zip]\nstatus=2\nsize=2048\ndate_end=1700000000\n");
    LocalisedWindow window;
    AppWindow &app = window.app;
    mMainFrame *frame = app.frame;
    // Gives the timer a known state, running at 500 ms, that each switch has to preserve.
    frame->mainTimer->Start(500);
    auto *notebook = app.Find<mNotebook>("notebook01");
    auto *list = app.Find<mInProgressList>("inprogresslist");
    auto *finished = app.Find<mFinishedList>("finishedlist");
    mDownloadFile *record = AddLocal(app.downloads, "http://h/resumable.bin", "/tmp", 1);
    // Gives the restart column a text that differs by language: "[ Ja   ]" in German, "[ Yes ]" in
    // English.
    record->restartSupport = RESTART_YES;
    list->Insert(record, -1, false);

    // The literals are UTF-8, as in "hinzufügen", hence the FromUTF8 around each of them in the
    // checks.
    struct Texts {
        const char *page0, *page1, *fileMenu, *newTool, *column, *restart;
    } const german{"Laufende Downloads", "Abgeschlossene Downloads", "Datei", "Neuen Download hinzufügen",
                   "Dateiname", "   [ Ja   ]"},
        english{"Downloads in Progress", "Finished Downloads", "File", "Add new download", "Filename",
                "   [ Yes ]"};
    // Holds a reference, so german and english must outlive the steps. The second step starts from
    // a window that has already been rebuilt once.
    struct Step {
        const char *item;
        int code;
        const Texts &texts;
    } const steps[] = {{"menulang_de", 87, german}, {"menulang_ent", 56, english}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.item);
        // A weak reference turns null when its window is destroyed. A raw pointer could not show
        // that, and a new bar might even get the same address.
        wxWeakRef<wxMenuBar> oldMenu(frame->GetMenuBar());
        wxWeakRef<wxToolBar> oldTools(frame->GetToolBar());
        ClickLanguage(frame, step.item);
        // The old bar must survive the click, since its own menu event is still being handled;
        // replacing it there would delete an object in use.
        EXPECT_EQ(frame->GetMenuBar(), oldMenu.get()) << "the switch runs after the menu event";
        // Ends as soon as the old bar is gone, or after 3000 ms at the latest; the checks below
        // need the finished rebuild.
        RunEventsFor(3000, [&] { return !oldMenu; });
        EXPECT_FALSE(oldMenu) << "the replaced menu bar is deleted";
        EXPECT_FALSE(oldTools) << "the replaced tool bar is deleted";
        EXPECT_EQ(ToolBars(frame), 1);
        // The frame's own pointers must follow the replacement, otherwise they would point to
        // deleted bars.
        EXPECT_EQ(frame->menuBar, frame->GetMenuBar());
        EXPECT_EQ(frame->toolBar, frame->GetToolBar());

        EXPECT_EQ(notebook->GetPageText(0), wxString::FromUTF8(step.texts.page0));
        EXPECT_EQ(notebook->GetPageText(1), wxString::FromUTF8(step.texts.page1));
        EXPECT_EQ(frame->menuBar->GetMenuLabelText(0), wxString::FromUTF8(step.texts.fileMenu));
        EXPECT_EQ(frame->toolBar->GetToolShortHelp(XRCID("toolnew")), wxString::FromUTF8(step.texts.newTool));
        wxListItem column;
        // GetColumn fills in just the fields named in the mask, so without this the text would
        // stay empty.
        column.SetMask(wxLIST_MASK_TEXT);
        ASSERT_TRUE(list->GetColumn(2, column));
        EXPECT_EQ(column.GetText(), wxString::FromUTF8(step.texts.column));
        // The rows of both lists come back with their records' texts.
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(list->GetItemText(0, INPROGRESS_COL_FILENAME), "resumable.bin");
        EXPECT_EQ(list->GetItemText(0, INPROGRESS_COL_RESTART), wxString::FromUTF8(step.texts.restart));
        ASSERT_EQ(finished->GetItemCount(), 1);
        EXPECT_EQ(finished->GetItemText(0, FINISHED_COL_FILENAME), "done.zip");
        EXPECT_EQ(finished->GetItemText(0, FINISHED_COL_SIZE), "2.0 kB");
        // The expected text comes from the program's own formatter, so the check does not depend
        // on the machine's time zone.
        EXPECT_EQ(finished->GetItemText(0, FINISHED_COL_FINISHED), mFinishedList::MomentText("1700000000"));

        EXPECT_TRUE(frame->mainTimer->IsRunning());
        EXPECT_EQ(frame->mainTimer->GetInterval(), 500);
        EXPECT_EQ(Ticked(frame->menuBar), std::vector<std::string>{step.item});
        EXPECT_EQ(mConfiguration::Configurations(CONFIG_READ, "language", -1), step.code);
    }
    frame->mainTimer->Stop();
    frame->Hide();
}

// Where the program sets widths, each holds its text whole in the language
// shown: the status fields, the column titles, the new-download dialog's
// buttons; the preview's content type (any length) is cut to its pane.
TEST(LanguageSwitch, WidthsHoldTheirTextsInEitherLanguage) {
    ASSERT_TRUE(TestLocalesAvailable());
    LocalisedWindow window;
    AppWindow &app = window.app;
    mMainFrame *frame = app.frame;
    mDownloadFile *record = AddLocal(app.downloads, "http://h/file.bin", "/tmp", 1);
    // Long enough, with its parameter, to test the cutting of the preview text below.
    record->SetContentType("application/octet-stream; charset=binary");

    for (const char *item : {"menulang_de", "menulang_ent"}) {
        SCOPED_TRACE(item);
        wxWeakRef<wxMenuBar> oldMenu(frame->GetMenuBar());
        ClickLanguage(frame, item);
        RunEventsFor(3000, [&] { return !oldMenu; });

        wxStatusBar *bar = frame->GetStatusBar();
        frame->options.bandWidthOption = BANDWIDTH_GENERAL;
        frame->options.bandWidthGeneral = 500;
        // The empty first entry lets the status field numbers 1 and 2 index this array directly.
        const wxString fields[] = {wxString(), mTimerRules::TotalSpeedText(483.2),
                                   mTaskBarIcon::BandControlText(frame->options)};
        for (int field : {1, 2}) {
            frame->SetStatusText(fields[field], field);
            wxRect rect;
            ASSERT_TRUE(bar->GetFieldRect(field, rect));
            // Leaves at least 4 pixels beyond the text.
            EXPECT_GE(rect.width, bar->GetTextExtent(fields[field]).x + 4) << fields[field];
        }

        for (wxListCtrl *list : {static_cast<wxListCtrl *>(app.Find<mInProgressList>("inprogresslist")),
                                 static_cast<wxListCtrl *>(app.Find<mFinishedList>("finishedlist"))})
            for (int i = 0; i < list->GetColumnCount(); ++i) {
                wxListItem column;
                column.SetMask(wxLIST_MASK_TEXT);
                ASSERT_TRUE(list->GetColumn(i, column));
                // A title 80 pixels wide needs a column of at least 92.
                EXPECT_GE(list->GetColumnWidth(i), list->GetTextExtent(column.GetText()).x + 12) << column.GetText();
            }

        // Loaded anew in each pass, so its labels come from the language just chosen.
        mBoxNew box;
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(&box, frame, "boxnew"));
        for (const char *name : {"btndir", "btnadd", "btnedit"}) {
            auto *button = wxDynamicCast(box.FindWindow(XRCID(name)), wxButton);
            ASSERT_NE(button, nullptr) << name;
            EXPECT_GE(button->GetSize().x, button->GetBestSize().x) << button->GetLabelText();
        }

        auto *inProgress = app.Find<mInProgressList>("inprogresslist");
        // The record was registered but not inserted into this list, so the row selected next
        // exists only after the list is generated.
        inProgress->GenerateList(frame->imageList);
        inProgress->SetCurrentSelection(0);
        // Updates the preview for the selected row without waiting for the timer.
        frame->Tick();
        auto *label = app.Find<wxStaticText>("lblpreview");
        // The type stands below the label's first line, so that line is dropped before measuring.
        const wxString type = label->GetLabel().AfterFirst('\n');
        // The end may be cut off, so just the first eight letters are required.
        EXPECT_TRUE(type.StartsWith("applicat")) << type;
        EXPECT_LE(label->GetTextExtent(type).x, frame->FindWindow(XRCID("panelmessages02"))->GetClientSize().x)
            << type;
    }
    frame->Hide();
}

// Part threads write their logs in the language of the moment, translating
// on their own threads: switching back and forth while they run must leave
// every text they hold valid.
TEST(LanguageSwitch, BackAndForthWhilePartThreadsLog) {
    ASSERT_TRUE(TestLocalesAvailable());
    // Declared outside the inner block, so the locales outlive the window and its part threads.
    mLocales locales(TestCatalogueDirectories());
    const wxString target = TestHomeDir() + "/out";
    wxMkdir(target);
    {
        AppWindow app;
        app.frame->UseLocales(&locales);
        app.frame->options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
        std::vector<std::pair<mDownloadFile *, wxString>> downloads;
        for (int i = 0; i < 4; ++i) {
            // The sizes run from 600000 to 603000 bytes, so files written to the wrong target
            // would not compare equal.
            const wxString source = MakeSourceFile(wxString::Format("source%d.bin", i), 600000 + 1000 * i);
            mDownloadFile *record = AddLocal(app.downloads, source, target, 4);
            // The limit stretches the transfers so that many switches fall while the part threads
            // are at work.
            record->SetBandWidth(400);
            app.Find<mInProgressList>("inprogresslist")->Insert(record, -1, false);
            record->PutOnQueue();
            downloads.emplace_back(record, source);
        }
        int switches = 0;
        const bool done = app.TickUntil([&] {
            // Five direct installs per pass alternate German and English, starting with 87, which
            // changes the language far more often than the window is rebuilt.
            for (int i = 0; i < 5; ++i)
                locales.Install(switches++ % 2 == 0 ? 87 : 56);
            // The count grows by five per pass, so the frame is asked for 87 at 5, 56 at 10 and
            // 15, then 87 at 20 and 25.
            app.frame->SetLanguage(switches % 4 < 2 ? 87 : 56);
            // TickUntil drives the ticks here, so the frame's own timer is kept stopped after each
            // SetLanguage.
            app.frame->mainTimer->Stop();
            return app.downloads.GetCount() == 0;
        }, 30000);
        ASSERT_TRUE(done);
        // The count moves in fives, so passing means at least 25 installs, or five passes.
        EXPECT_GT(switches, 20);
        for (const auto &download : downloads)
            EXPECT_EQ(FileBytes(target + "/" + wxFileName(download.second).GetFullName()), FileBytes(download.second));
    }
    // Counted after the block has destroyed the window, by which time each part thread must have
    // ended.
    EXPECT_EQ(mMainFrame::LivePartThreads(), 0);
}
