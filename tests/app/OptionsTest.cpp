/*
 * Opens the options dialog through its menu item, changes its controls from a script and checks
 * what saving or cancelling does to the configuration file, the frame's live options and the
 * status bar. RunOptions is the shared path: it scripts the edit, the closing button and an OK for
 * each message box expected afterwards, then returns the dialogs that were shown. Earlier settings
 * must be in place before the dialog opens, either in the file before the window is created or
 * directly in the frame's options.
 */
#include "AppTestSupport.h"

#include "dialogs/mBoxOptionsColorPanel.h"
#include "model/MyUtilFunctions.h"
#include "model/mConfiguration.h"
#include "support/TestHome.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

// A name that is not found, or that belongs to another type of control, records a failure and
// gives null. Callers use the result at once, so the name must exist in the dialog.
template <class T> T *Control(wxDialog *dialog, const char *name) {
    T *control = wxDynamicCast(dialog->FindWindow(XRCID(name)), T);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The default "(none)" marks a missing key, so that a key stored with an empty text can be told
// apart from it.
wxString Stored(const char *key) { return mConfiguration::Configurations(CONFIG_READ, key, wxString("(none)")); }

// Opens the options through their menu item; `edit` changes the dialog's
// controls, and the dialog ends with `button`. Further boxes get OK.
std::vector<ShownDialog> RunOptions(AppWindow &app, const std::function<void(wxDialog *)> &edit,
                                    const char *button = "btnoptionsave", int boxes = 0) {
    DialogScript script;
    // Capturing by reference is enough here, because the menu event below is handled, dialog
    // included, before this function returns.
    script.Then([&](wxDialog *dialog) {
        edit(dialog);
        return XRCID(button);
    });
    // These replies are for boxes that open after the options dialog. If an expected box does not
    // appear, its reply stays pending and the check below fails.
    for (int i = 0; i < boxes; ++i)
        script.Reply(wxID_OK);
    wxCommandEvent event(wxEVT_MENU, XRCID("menuoptions"));
    app.frame->ProcessWindowEvent(event);
    EXPECT_EQ(script.Pending(), 0u);
    // Has to be true once the command is over, whichever button ended the dialog.
    EXPECT_TRUE(app.frame->mayHide);
    return script.shown;
}

// Comparing the raw bytes also reveals a rewrite that keeps the same values but changes their
// order or layout.
std::string ConfigBytes() { return FileBytes(mConfiguration::LocalFilePath()); }

} // namespace

TEST(Options, SaveStoresEveryKindOfControl) {
    AppWindow app;
    // One row for each control: what to put in and the text expected under its key. Spin and check
    // rows use `number` and text rows use `text`; a radio button is just switched on, so its
    // number is not read.
    struct Row {
        const char *control;
        enum { SPIN, CHECK, TEXT, RADIO } kind;
        int number;
        const char *text;
        const char *key;
        const char *stored;
    } const rows[] = {
        {"spinattempts", Row::SPIN, 7, "", "attempts", "7"},
        {"spinattemptstime", Row::SPIN, 12, "", "attemptstime", "12"},
        {"spinsimultaneous", Row::SPIN, 3, "", "simultaneous", "3"},
        {"spintimerinterval", Row::SPIN, 750, "", "timerinterval", "750"},
        {"spinreadbuffersize", Row::SPIN, 4096, "", "readbuffersize", "4096"},
        {"spingraphpoints", Row::SPIN, 120, "", "graphhowmanyvalues", "120"},
        {"spingraphheight", Row::SPIN, 60, "", "graphheight", "60"},
        {"spingraphlinewidth", Row::SPIN, 2, "", "graphlinewidth", "2"},
        {"chkclosedialog", Row::CHECK, 0, "", "closewindow", "0"},
        {"chkshutdown", Row::CHECK, 1, "", "shutdown", "1"},
        {"chkhidemainframe", Row::CHECK, 1, "", "hidemainframe", "1"},
        {"chkcheckforupdates", Row::CHECK, 0, "", "checkforupdates", "0"},
        {"edtshutdown", Row::TEXT, 0, "systemctl poweroff", "shutdowncmd", "systemctl poweroff"},
        {"edtbrowserpath", Row::TEXT, 0, "/usr/bin/browser", "browserpath", "/usr/bin/browser"},
        {"edtdestination", Row::TEXT, 0, "/srv/files", "dirdestination", "/srv/files"},
        {"optdefaulttemp", Row::RADIO, 1, "", "downloadpartsdefaultdir", ""},
        {"optbandwidthcustom", Row::RADIO, 1, "", "bandwidthoption", "2"},
        {"spinbandwithcustom", Row::SPIN, 35, "", "bandwidthgeneral", "35"},
    };
    const std::vector<ShownDialog> shown = RunOptions(app, [&](wxDialog *dialog) {
        for (const Row &row : rows) {
            switch (row.kind) {
            case Row::SPIN: Control<wxSpinCtrl>(dialog, row.control)->SetValue(row.number); break;
            case Row::CHECK: Control<wxCheckBox>(dialog, row.control)->SetValue(row.number != 0); break;
            case Row::TEXT: Control<wxTextCtrl>(dialog, row.control)->SetValue(row.text); break;
            case Row::RADIO: Control<wxRadioButton>(dialog, row.control)->SetValue(true); break;
            }
        }
        Control<mBoxOptionsColorPanel>(dialog, "graphpanelback")->colour = wxColour(0, 128, 255);
        // The default temporary folder is chosen in the table, so this path must not be stored and
        // "downloadpartsdefaultdir" has to stay empty.
        Control<wxTextCtrl>(dialog, "edttemppath")->SetValue("/ignored/with/the/default/choice");
    });
    EXPECT_TRUE(shown.size() == 1u);
    for (const Row &row : rows)
        EXPECT_EQ(Stored(row.key), row.stored) << row.control;
    // Each part of the colour is padded to three digits, so 0, 128 and 255 become 000-128-255.
    EXPECT_EQ(Stored("graphcolorbackground"), "000-128-255");
    const mOptions &options = app.frame->options;
    EXPECT_EQ(options.attempts, 7);
    EXPECT_EQ(options.readBufferSize, 4096);
    EXPECT_TRUE(options.shutdown);
    EXPECT_FALSE(options.sessionShutdown) << "this session's mark stays";
    EXPECT_EQ(options.dirDestination, "/srv/files");
    // Saving a destination also makes it the last used one.
    EXPECT_EQ(options.lastDestination, "/srv/files");
    EXPECT_EQ(options.downloadPartsDefaultDir, "");
    EXPECT_EQ(options.graphHeight, 60);
    EXPECT_EQ(options.bandWidthOption, BANDWIDTH_GENERAL);
    EXPECT_EQ(app.frame->statusBar->GetStatusText(2), "Band control: Active (35 kB/s)");
    EXPECT_EQ(Stored("language"), "(none)") << "not the options' key";
}

TEST(Options, CancelLeavesTheFileByteForByte) {
    // Written before the window exists, so that it loads 9 attempts and the file has content when
    // its bytes are taken.
    mConfiguration::Configurations(CONFIG_WRITE, "attempts", 9);
    AppWindow app;
    const std::string before = ConfigBytes();
    ASSERT_FALSE(before.empty());
    // XRCID maps the name wxID_CANCEL to the stock id, which wxWidgets also uses when a dialog is
    // left by Escape, so both ways out are tried.
    for (const char *button : {"btnoptioncancel", "wxID_CANCEL"}) {
        RunOptions(
            app,
            [](wxDialog *dialog) {
                Control<wxSpinCtrl>(dialog, "spinattempts")->SetValue(44);
                // A complete line in the form the dialog uses, so it is the cancelling that keeps
                // it from being stored.
                Control<wxListBox>(dialog, "lstexceptionlist")->Append("01:00 | 02:00 | Mondays");
            },
            button);
        EXPECT_EQ(ConfigBytes(), before) << button;
        EXPECT_EQ(app.frame->options.attempts, 9) << button;
        EXPECT_FALSE(app.frame->options.exceptionsChanged) << button;
    }
}

TEST(Options, BandwidthModes) {
    AppWindow app;
    // Differs from the spin values below, so the 35 after the first save must have come from the
    // dialog.
    app.frame->options.bandWidthGeneral = 20;
    struct Row {
        const char *radio;
        int spin;
        int mode;
        long limit;
        const char *status;
    } const rows[] = {
        {"optbandwidthcustom", 35, BANDWIDTH_GENERAL, 35, "Band control: Active (35 kB/s)"},
        {"optbandwidthindependently", 80, BANDWIDTH_PER_DOWNLOAD, 35, "Band control: Per Download"},
        {"optbandwidthunlimited", 90, BANDWIDTH_UNLIMITED, 35, "Band control: Unlimited"},
    };
    // The rows share one window and depend on their order. The first stores 35 as the general
    // limit; the other two put 80 and 90 into the same spin control, but their modes do not take
    // it over, so the limit stays 35.
    for (const Row &row : rows) {
        RunOptions(app, [&](wxDialog *dialog) {
            Control<wxRadioButton>(dialog, row.radio)->SetValue(true);
            Control<wxSpinCtrl>(dialog, "spinbandwithcustom")->SetValue(row.spin);
        });
        EXPECT_EQ(app.frame->options.bandWidthOption, row.mode) << row.radio;
        EXPECT_EQ(app.frame->options.bandWidthGeneral, row.limit) << row.radio;
        EXPECT_EQ(Stored("bandwidthoption"), wxString::Format("%d", row.mode)) << row.radio;
        EXPECT_EQ(app.frame->statusBar->GetStatusText(2), row.status) << row.radio;
    }
}

TEST(Options, ProxyRows) {
    // The string is made from the user name and the password together, so it cannot be carried
    // over to another user name.
    const wxString oldAuth = MyUtilFunctions::GenerateAuthString("anna", "secret1");
    struct Row {
        const char *what;
        bool ticked;
        const char *user;
        const char *password; // nullptr: the placeholder left as it is
        const char *auth;     // expected; "old" for the stored one
        bool told;            // the user is told to enter the password
    } const rows[] = {
        {"user unchanged, placeholder", true, "anna", nullptr, "old", false},
        {"user changed, placeholder", true, "bert", nullptr, "", true},
        {"password typed", true, "bert", "pw2", "Basic YmVydDpwdzI=", false},
        {"user emptied", true, "", nullptr, "", false},
        {"box unticked", false, "anna", nullptr, "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts from the same proxy settings in a new window, so what one row saves
        // does not decide the result of the next.
        mProxySettings proxy;
        proxy.use = true;
        proxy.server = "127.0.0.1";
        proxy.port = "3128";
        proxy.username = "anna";
        proxy.authString = oldAuth;
        AppWindow app;
        app.frame->options.SetProxy(proxy);
        const std::vector<ShownDialog> shown = RunOptions(
            app,
            [&](wxDialog *dialog) {
                // The field shows a fixed placeholder instead of the password. If it is still
                // there on saving, no new password was typed.
                EXPECT_EQ(Control<wxTextCtrl>(dialog, "edtproxypassword")->GetValue(), "#NOPASSWORD#");
                Control<wxCheckBox>(dialog, "chkproxy")->SetValue(row.ticked);
                Control<wxTextCtrl>(dialog, "edtproxyusername")->SetValue(row.user);
                if (row.password)
                    Control<wxTextCtrl>(dialog, "edtproxypassword")->SetValue(row.password);
            },
            "btnoptionsave", row.told ? 1 : 0);
        const mProxySettings saved = app.frame->options.GetProxy();
        // An unchanged user keeps the old string. For a changed user with the placeholder left, it
        // is emptied, since a new one cannot be made without the password, and a box tells the
        // user so.
        EXPECT_EQ(saved.authString, wxString(row.auth) == "old" ? oldAuth : wxString(row.auth));
        EXPECT_EQ(saved.use, row.ticked);
        // Unticking the box clears the user name along with the string made from it.
        EXPECT_EQ(saved.username, row.ticked ? wxString(row.user) : wxString());
        EXPECT_EQ(saved.server, "127.0.0.1") << "kept also when unticked";
        EXPECT_EQ(saved.port, "3128");
        EXPECT_EQ(Stored("proxyusername"), saved.username);
        EXPECT_FALSE(Stored("proxyauthstring").Contains("secret")) << "never the password";
        // The options dialog is the first entry in `shown`, so the message box, where one is due,
        // is at index 1.
        ASSERT_EQ(shown.size(), row.told ? 2u : 1u);
        if (row.told) {
            EXPECT_TRUE(shown[1].message.Contains("password"));
            EXPECT_EQ(shown[1].caption, "Information...");
        }
    }
}

TEST(Options, ExceptionLinesAndTheScheduleAreStoredAtOnce) {
    AppWindow app;
    // Uses the third slot and leaves the first two free: the dialog lists just one line, and
    // saving has to move the entry to another slot.
    mScheduleException &stored = app.frame->options.scheduleException[2];
    stored.isActive = 1;
    stored.start = "9:00"; // a hand-edited file: one hour digit
    stored.finish = "10:30";
    stored.day = 3;
    RunOptions(app, [](wxDialog *dialog) {
        wxListBox *list = Control<wxListBox>(dialog, "lstexceptionlist");
        // A failed ASSERT returns from this lambda only, which is why it must return void; the
        // dialog is still ended by its button.
        ASSERT_EQ(list->GetCount(), 1u);
        EXPECT_EQ(list->GetString(0), "9:00 | 10:30 | Wednesdays");
        // Lines are stored by their position in the list, so this one takes slot 0 and the
        // existing one moves to slot 1.
        list->Insert("22:00 | 23:15 | Saturdays", 0);
        Control<wxCheckBox>(dialog, "chkactivatescheduling")->SetValue(true);
        Control<wxTextCtrl>(dialog, "edtstartdate")->SetValue("2030/01/02");
        Control<wxSpinCtrl>(dialog, "spinstarthour")->SetValue(8);
        Control<wxSpinCtrl>(dialog, "spinstartminute")->SetValue(0);
        Control<wxTextCtrl>(dialog, "edtfinishdate")->SetValue("2030/01/02");
        Control<wxSpinCtrl>(dialog, "spinfinishhour")->SetValue(9);
        Control<wxSpinCtrl>(dialog, "spinfinishminute")->SetValue(0);
    });
    EXPECT_EQ(Stored("scheduleexceptionisactive0"), "1");
    EXPECT_EQ(Stored("scheduleexceptionstart0"), "22:00");
    // The day name is stored as a number: Wednesdays is 3 and Saturdays is 6.
    EXPECT_EQ(Stored("scheduleexceptionday0"), "6");
    // Hour and minute are read separately and written with two digits, so 9:00 comes back as
    // 09:00.
    EXPECT_EQ(Stored("scheduleexceptionstart1"), "09:00") << "read by its fields";
    EXPECT_EQ(Stored("scheduleexceptionfinish1"), "10:30");
    EXPECT_EQ(Stored("scheduleexceptionday1"), "3");
    // The slot the entry came from is switched off, otherwise the same exception would be active
    // twice.
    EXPECT_EQ(Stored("scheduleexceptionisactive2"), "0");
    EXPECT_TRUE(app.frame->options.exceptionsChanged);
    EXPECT_TRUE(app.frame->options.activateScheduling);
    EXPECT_EQ(Stored("activatescheduling"), "1");
    // The date field and the two spin controls are joined into one local time, stored as seconds
    // since 1970. The expected value is worked out the same way, so the test does not depend on
    // the time zone.
    const wxDateTime start(2, wxDateTime::Jan, 2030, 8, 0, 0);
    EXPECT_EQ(Stored("schedstartdatetime"), wxString::Format("%ld", static_cast<long>(start.GetTicks())));
}
