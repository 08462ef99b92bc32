// The tray icon with a real tray (trayer) on the test's display: its menu,
// the bandwidth choices that change the settings in memory only, the
// tooltip refreshed from the main loop, hiding to the tray only where a
// tray is, and a close from its own menu.
#include "ViewTestSupport.h"

#include "model/mConstants.h"
#include "support/TestHome.h"
#include "views/mTaskBarIcon.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/translation.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <memory>
#include <string>

namespace {

// A system tray for the display of the tests, from start to destruction.
class Tray {
public:
    Tray() {
        const wchar_t *argv[] = {L"/bin/sh", L"-c",
                                 L"exec trayer --edge top --align right --widthtype pixel --width 200 "
                                 L"--heighttype pixel --height 32 >/dev/null 2>&1",
                                 nullptr};
        pid = wxExecute(argv, wxEXEC_ASYNC);
        RunEventsFor(10000, [] { return wxTaskBarIcon::IsAvailable(); });
    }
    ~Tray() { End(wxSIGTERM); }
    // A panel that crashes or is restarted ends without a goodbye.
    void End(wxSignal how) {
        if (pid > 0)
            wxKill(pid, how);
        pid = 0;
        RunEventsFor(10000, [] { return !wxTaskBarIcon::IsAvailable(); });
    }
    bool Running() const { return pid > 0 && wxTaskBarIcon::IsAvailable(); }

private:
    long pid = 0;
};

// The main window's tray icon, set up as its constructor does.
struct Icon {
    explicit Icon(TestWindow &window) : icon(new mTaskBarIcon(&window.context)) {
        icon->newBitmap = wxXmlResource::Get()->LoadBitmap("new_png");
        icon->quitBitmap = wxXmlResource::Get()->LoadBitmap("quit_png");
    }
    // An icon docked in a tray that goes away takes GTK down with an X
    // error (the tray's window, its parent, dies with it): the icon always
    // leaves the tray before the tray ends.
    ~Icon() {
        delete icon.get();
        RunEventsFor(200);
    }
    void Remove() {
        icon->RemoveIcon();
        RunEventsFor(200);
    }
    bool Install() {
        wxIcon image;
        image.CopyFromBitmap(wxXmlResource::Get()->LoadBitmap("tarnvale_png"));
        return icon->SetIcon(image, PROGRAM_NAME);
    }
    // Waits until the icon shows in a tray; whether it does.
    bool Docked() {
        RunEventsFor(5000, [this] { return icon->CanHideToTray(); });
        return icon->CanHideToTray();
    }
    void Command(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        icon->ProcessEvent(event);
    }
    wxWeakRef<mTaskBarIcon> icon;
};

void SetActive(mDownloadFile *record, long speed, int progress) {
    record->status = STATUS_ACTIVE;
    record->speed = speed;
    record->progress = progress;
}

// A message catalogue built in memory: the "fr" translation of some texts.
class MemoryCatalogue : public wxTranslationsLoader {
public:
    explicit MemoryCatalogue(const std::map<std::string, std::string> &texts) {
        std::map<std::string, std::string> all = texts;
        all[""] = "Content-Type: text/plain; charset=UTF-8\n";
        const uint32_t n = all.size();
        const uint32_t start = 28 + 16 * n;
        std::string strings;
        std::vector<std::pair<uint32_t, uint32_t>> keys, values;
        for (const auto &entry : all) {
            keys.push_back({uint32_t(entry.first.size()), start + uint32_t(strings.size())});
            strings += entry.first + '\0';
        }
        for (const auto &entry : all) {
            values.push_back({uint32_t(entry.second.size()), start + uint32_t(strings.size())});
            strings += entry.second + '\0';
        }
        auto put = [this](uint32_t v) { data.append(reinterpret_cast<const char *>(&v), 4); };
        put(0x950412de);
        put(0);
        put(n);
        put(28);
        put(28 + 8 * n);
        put(0);
        put(start);
        for (const auto &k : keys) {
            put(k.first);
            put(k.second);
        }
        for (const auto &v : values) {
            put(v.first);
            put(v.second);
        }
        data += strings;
    }
    wxMsgCatalog *LoadCatalog(const wxString &domain, const wxString &lang) override {
        if (!lang.StartsWith("fr"))
            return nullptr;
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(data.data(), data.size()), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString &) const override {
        wxArrayString languages;
        languages.Add("fr");
        return languages;
    }

private:
    std::string data;
};

} // namespace

TEST(TaskBarIcon, MenuOffersShowHideNewBandControlAndClose) {
    Tray tray;
    ASSERT_TRUE(tray.Running()) << "trayer is needed (tools/install-deps installs it)";
    TestWindow window;
    Icon icon(window);
    ASSERT_TRUE(icon.Install());
    window.options.bandWidthGeneral = 20;

    const struct {
        int mode;
        int checked;
    } modes[] = {{BANDWIDTH_UNLIMITED, TRAY_MENU_BAND_UNLIMITED},
                 {BANDWIDTH_PER_DOWNLOAD, TRAY_MENU_BAND_PERDOWNLOAD},
                 {BANDWIDTH_GENERAL, TRAY_MENU_BAND_ACTIVE},
                 {7, TRAY_MENU_BAND_UNLIMITED}};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.mode);
        window.options.bandWidthOption = m.mode;
        std::unique_ptr<wxMenu> menu(icon.icon->CreatePopupMenu());
        const wxMenuItemList &items = menu->GetMenuItems();
        ASSERT_EQ(items.GetCount(), 6u);
        auto item = [&](size_t i) { return items.Item(i)->GetData(); };
        EXPECT_EQ(item(0)->GetId(), TRAY_MENU_SHOWHIDE);
        EXPECT_EQ(item(0)->GetItemLabelText(), "Show the main window"); // the frame is not shown
        EXPECT_TRUE(item(1)->IsSeparator());
        EXPECT_EQ(item(2)->GetId(), TRAY_MENU_NEW);
        EXPECT_EQ(item(2)->GetItemLabelText(), "New download");
        EXPECT_TRUE(item(2)->GetBitmap().IsOk());
        EXPECT_EQ(item(3)->GetId(), TRAY_MENU_BANDCONTROL);
        EXPECT_EQ(item(3)->GetItemLabelText(), "Band control");
        EXPECT_TRUE(item(4)->IsSeparator());
        EXPECT_EQ(item(5)->GetId(), TRAY_MENU_CLOSE);
        EXPECT_EQ(item(5)->GetItemLabelText(), "Close the program");
        EXPECT_TRUE(item(5)->GetBitmap().IsOk());
        for (size_t i : {0, 2, 3, 5})
            EXPECT_TRUE(item(i)->GetHelp().empty());

        wxMenu *band = item(3)->GetSubMenu();
        ASSERT_TRUE(band);
        ASSERT_EQ(band->GetMenuItemCount(), 3u);
        const struct {
            int id;
            const char *label;
        } radios[] = {{TRAY_MENU_BAND_UNLIMITED, "Unlimited"},
                      {TRAY_MENU_BAND_ACTIVE, "Active (20 kB/s)"},
                      {TRAY_MENU_BAND_PERDOWNLOAD, "Per Download"}};
        for (size_t i = 0; i < 3; ++i) {
            wxMenuItem *radio = band->FindItemByPosition(i);
            EXPECT_EQ(radio->GetId(), radios[i].id);
            EXPECT_EQ(radio->GetItemLabelText(), radios[i].label);
            EXPECT_EQ(radio->GetKind(), wxITEM_RADIO);
            EXPECT_EQ(radio->GetHelp(), "Just for this session. To change definitely go to \"Options\"");
            EXPECT_EQ(radio->IsChecked(), radios[i].id == m.checked);
        }
    }
    window.ShowAndWait();
    std::unique_ptr<wxMenu> menu(icon.icon->CreatePopupMenu());
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Hide the main window");
    window.frame->Hide();

    mTaskBarIcon unconnected(nullptr);
    std::unique_ptr<wxMenu> empty(unconnected.CreatePopupMenu());
    EXPECT_EQ(empty->GetMenuItemCount(), 0u);
}

TEST(TaskBarIcon, BandwidthChoicesChangeTheSettingsInMemoryOnly) {
    Tray tray;
    ASSERT_TRUE(tray.Running());
    WriteTextFile(TestConfigPath(), "[config]\nbandwidthoption=2\nbandwidthgeneral=20\n");
    TestWindow window;
    ASSERT_EQ(window.options.bandWidthOption.load(), BANDWIDTH_GENERAL);
    const wxString stored = ReadTextFile(TestConfigPath());
    Icon icon(window);
    ASSERT_TRUE(icon.Install());

    const struct {
        int id;
        int mode;
        const char *status;
    } choices[] = {{TRAY_MENU_BAND_PERDOWNLOAD, BANDWIDTH_PER_DOWNLOAD, "Band control: Per Download"},
                   {TRAY_MENU_BAND_UNLIMITED, BANDWIDTH_UNLIMITED, "Band control: Unlimited"},
                   {TRAY_MENU_BAND_ACTIVE, BANDWIDTH_GENERAL, "Band control: Active (20 kB/s)"}};
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.status);
        icon.Command(choice.id);
        EXPECT_EQ(window.options.bandWidthOption.load(), choice.mode);
        EXPECT_EQ(window.options.bandWidthGeneral.load(), 20);
        EXPECT_EQ(window.StatusText(2), choice.status);
        EXPECT_EQ(ReadTextFile(TestConfigPath()), stored);
    }
    // A new run reads what was stored.
    mOptions again;
    again.Load();
    EXPECT_EQ(again.bandWidthOption.load(), BANDWIDTH_GENERAL);

    // Without a status bar the mode still changes.
    RemoveBars(window.frame);
    icon.Command(TRAY_MENU_BAND_PERDOWNLOAD);
    EXPECT_EQ(window.options.bandWidthOption.load(), BANDWIDTH_PER_DOWNLOAD);
    EXPECT_EQ(ReadTextFile(TestConfigPath()), stored);
}

TEST(TaskBarIcon, TooltipSumsUpTheActiveDownloads) {
    TestWindow window;
    Icon icon(window);
    EXPECT_EQ(icon.icon->TooltipText(), "Tarnvale");
    mDownloadFile *first = window.AddRecord("http://h/a");
    mDownloadFile *second = window.AddRecord("http://h/b");
    mDownloadFile *third = window.AddRecord("http://h/c");
    third->speed = 100000;
    third->progress = 99;
    EXPECT_EQ(icon.icon->TooltipText(), "Tarnvale"); // none active
    SetActive(first, 1536, 40);
    SetActive(second, 512, 61);
    EXPECT_EQ(icon.icon->TooltipText(), "Total Speed: 2.00kB/s\nTotal Complete: 50%\nDownloads in progress: 2");
}

TEST(TaskBarIcon, APercentSignInATranslationIsShownNotFormatted) {
    TestWindow window;
    Icon icon(window);
    SetActive(window.AddRecord("http://h/a"), 1024, 10);
    auto *translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLoader(new MemoryCatalogue({{"Total Speed:", "Vitesse %s%d%n:"},
                                                 {"Total Complete:", "Fait %%:"},
                                                 {"Downloads in progress:", "En cours %ld:"}}));
    translations->SetLanguage("fr");
    ASSERT_TRUE(translations->AddCatalog("tarnvale"));
    const wxString text = icon.icon->TooltipText();
    wxTranslations::Set(nullptr);
    EXPECT_EQ(text, "Vitesse %s%d%n: 1.00kB/s\nFait %%: 10%\nEn cours %ld: 1");
}

TEST(TaskBarIcon, MainLoopRefreshesTheTooltipWhileTheIconIsShown) {
    Tray tray;
    ASSERT_TRUE(tray.Running());
    TestWindow window;
    Icon icon(window);
    mDownloadFile *record = window.AddRecord("http://h/a");
    SetActive(record, 2048, 30);

    icon.icon->RefreshFromTimer(); // not shown yet: nothing to refresh
    EXPECT_EQ(icon.icon->GetTooltip(), "");
    ASSERT_TRUE(icon.Install());
    EXPECT_EQ(icon.icon->GetTooltip(), "Tarnvale");
    icon.icon->RefreshFromTimer();
    EXPECT_EQ(icon.icon->GetTooltip(), "Total Speed: 2.00kB/s\nTotal Complete: 30%\nDownloads in progress: 1");
    record->status = STATUS_STOPPED;
    icon.icon->RefreshFromTimer();
    EXPECT_EQ(icon.icon->GetTooltip(), "Tarnvale");
    EXPECT_TRUE(icon.icon->IsIconInstalled());
}

TEST(TaskBarIcon, HidesToTheTrayAndBackWhereATrayIs) {
    Tray tray;
    ASSERT_TRUE(tray.Running());
    TestWindow window;
    Icon icon(window);
    ASSERT_TRUE(icon.Install());
    ASSERT_TRUE(icon.icon->CanHideToTray());
    window.ShowAndWait();

    icon.Command(TRAY_MENU_SHOWHIDE);
    EXPECT_FALSE(window.frame->IsShown());
    EXPECT_TRUE(icon.icon->hiddenToTray);
    icon.Command(TRAY_MENU_SHOWHIDE);
    EXPECT_TRUE(window.frame->IsShown());
    EXPECT_FALSE(icon.icon->hiddenToTray);

    // A left click on the icon toggles the same way.
    wxTaskBarIconEvent click(wxEVT_TASKBAR_LEFT_DOWN, icon.icon.get());
    icon.icon->ProcessEvent(click);
    EXPECT_FALSE(window.frame->IsShown());
    // While hidden, a dialog of the window does not keep it from coming back.
    window.mayHide = false;
    icon.icon->ProcessEvent(click);
    EXPECT_TRUE(window.frame->IsShown());
    // While one of its dialogs is open the window stays.
    icon.Command(TRAY_MENU_SHOWHIDE);
    EXPECT_TRUE(window.frame->IsShown());
    EXPECT_FALSE(icon.icon->hiddenToTray);
    window.frame->Hide();
}

TEST(TaskBarIcon, WithoutATrayTheWindowIsNeverHidden) {
    TestWindow window;
    Icon icon(window);
    window.ShowAndWait();
    {
        // A tray, but the icon is not shown there ("notray").
        Tray tray;
        ASSERT_TRUE(tray.Running());
        EXPECT_FALSE(icon.icon->CanHideToTray());
        icon.Command(TRAY_MENU_SHOWHIDE);
        EXPECT_TRUE(window.frame->IsShown());
        EXPECT_FALSE(icon.icon->hiddenToTray);
    }
    // The icon is shown, but no tray is running to show it.
    ASSERT_FALSE(wxTaskBarIcon::IsAvailable());
    ASSERT_TRUE(icon.Install());
    EXPECT_FALSE(icon.icon->CanHideToTray());
    icon.Command(TRAY_MENU_SHOWHIDE);
    EXPECT_TRUE(window.frame->IsShown());
    EXPECT_FALSE(icon.icon->hiddenToTray);
    window.frame->Hide();
}

TEST(TaskBarIcon, AWindowHiddenInATrayThatGoesAwayComesBack) {
    TestWindow window;
    Icon icon(window);
    window.ShowAndWait();
    {
        Tray tray;
        ASSERT_TRUE(tray.Running());
        ASSERT_TRUE(icon.Install());
        ASSERT_TRUE(icon.Docked());
        icon.Command(TRAY_MENU_SHOWHIDE);
        ASSERT_FALSE(window.frame->IsShown());
        icon.icon->RefreshFromTimer();
        EXPECT_FALSE(window.frame->IsShown()); // the tray is still there
        icon.Remove();
    }
    // The icon is set again, but there is no tray any more to show it.
    ASSERT_TRUE(icon.Install());
    EXPECT_FALSE(window.frame->IsShown());
    icon.icon->RefreshFromTimer();
    EXPECT_TRUE(window.frame->IsShown());
    EXPECT_FALSE(icon.icon->hiddenToTray);
    window.frame->Hide();
}

TEST(TaskBarIcon, NewDownloadIsQueuedForTheWindow) {
    TestWindow window;
    Icon icon(window);
    int asked = 0;
    window.frame->Bind(wxEVT_MENU, [&](wxCommandEvent &) { ++asked; }, XRCID("menunew"));
    icon.Command(TRAY_MENU_NEW);
    EXPECT_EQ(asked, 0);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(asked, 1);
}

// The close item may end with the window, and so the icon, destroyed: that
// happens after the icon's handler has returned.
TEST(TaskBarIcon, CloseFromItsOwnMenuDestroysTheIconAfterItsHandler) {
    Tray tray;
    ASSERT_TRUE(tray.Running());
    TestWindow window;
    Icon icon(window);
    ASSERT_TRUE(icon.Install());
    int closes = 0;
    window.frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent &event) {
        ++closes;
        EXPECT_TRUE(event.CanVeto()); // Close(false): the window may refuse
        if (icon.icon)
            delete icon.icon.get(); // as the main window's destructor does
    });
    icon.Command(TRAY_MENU_CLOSE);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(icon.icon);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(icon.icon);

    // Destroy() deletes later, also from inside a handler of the icon.
    Icon second(window);
    second.icon->Bind(wxEVT_MENU, [&](wxCommandEvent &) { second.icon->Destroy(); }, 4242);
    second.Command(4242);
    EXPECT_TRUE(second.icon);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(second.icon);
}

// GTK complains on stderr about the windows a dead tray took along (a
// destroyed window, signal handlers of widgets gone); those lines are
// expected where a tray dies, and are no warning of the program's.
void ForgetToolkitComplaints() {
    std::fflush(stderr);
    if (ftruncate(STDERR_FILENO, 0) == 0)
        lseek(STDERR_FILENO, 0, SEEK_SET);
}

// A panel restart: the tray dies while the icon is docked in it. The program
// lives on (the toolkit would end it over the X error that follows), and the
// icon docks in the next tray.
TEST(TaskBarIcon, TheIconSurvivesItsTrayAndDocksInTheNext) {
    TestWindow window;
    Icon icon(window);
    window.ShowAndWait();
    {
        Tray tray;
        ASSERT_TRUE(tray.Running());
        ASSERT_TRUE(icon.Install());
        ASSERT_TRUE(icon.Docked());
        tray.End(wxSIGKILL);
    }
    RunEventsFor(1000);
    EXPECT_FALSE(icon.icon->CanHideToTray());
    Tray next;
    ASSERT_TRUE(next.Running());
    EXPECT_TRUE(icon.Docked());
    icon.Remove();
    ForgetToolkitComplaints();
}
