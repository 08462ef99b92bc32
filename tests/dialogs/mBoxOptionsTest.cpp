/*
 * Runs the options dialog, loaded from its XRC description, through its real controls: values are
 * set on the widgets, buttons are clicked, and the results are read back from the same widgets.
 * The fixture builds a fresh dialog for each test and finds controls by their XRC names. Dialogs
 * that a click opens are answered by a DialogScript, which therefore has to exist and hold its
 * answer before the click, and whose record of shown boxes is checked afterwards. The picker
 * helper near the end does the same for the date picker, letting it run and pressing one of its
 * buttons from inside its modal loop.
 */
#include "DialogTestSupport.h"
#include "dialogs/mBoxOptions.h"
#include "dialogs/mBoxOptionsColorPanel.h"
#include "dialogs/mColourConvert.h"
#include "dialogs/mDatePicker.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <vector>

namespace {

// The dialog is rebuilt for each test, so a test may leave controls, colours and list entries in
// whatever state it likes.
class BoxOptionsTest : public testing::Test {
protected:
    // Two-step creation: the object is constructed empty and LoadDialog then fills it from the
    // description, which must be loaded first. The ASSERT makes a failed load skip the test body,
    // where lookups would find no controls.
    void SetUp() override {
        LoadDescription("resources_boxoptions.xrc");
        box = std::make_unique<mBoxOptions>();
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(box.get(), nullptr, "boxoptions"));
    }
    // Destroy() passes the window to the toolkit, which deletes it itself. The release() that
    // follows gives up the pointer without deleting, because the unique_ptr would otherwise delete
    // the dialog a second time.
    void TearDown() override {
        box->Destroy();
        box.release();
    }

    // Returns null both when the name is missing and when the control has another class, as
    // dynamic_cast fails either way. An ASSERT cannot be used in a function that returns a value,
    // so a caller that must stop checks the pointer itself.
    template <class T> T *Get(const char *name) {
        T *control = dynamic_cast<T *>(box->FindWindow(XRCID(name)));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    wxListBox *Exceptions() { return Get<wxListBox>("lstexceptionlist"); }
    // Copies the list from top to bottom, so that a test can compare contents and order at once,
    // or keep a copy to compare with after a click.
    std::vector<wxString> Entries() {
        std::vector<wxString> entries;
        for (unsigned i = 0; i < Exceptions()->GetCount(); ++i)
            entries.push_back(Exceptions()->GetString(i));
        return entries;
    }
    // The day is an index into the weekday combo, 0 for Sundays to 6 for Saturdays. FillWeekdays
    // has to run first, since the combo has no entries of its own to select.
    void SetException(int startHour, int startMinute, int finishHour, int finishMinute, int day) {
        Get<wxSpinCtrl>("spinexceptionstarthour")->SetValue(startHour);
        Get<wxSpinCtrl>("spinexceptionstartminute")->SetValue(startMinute);
        Get<wxSpinCtrl>("spinexceptionfinishhour")->SetValue(finishHour);
        Get<wxSpinCtrl>("spinexceptionfinishminute")->SetValue(finishMinute);
        Get<wxComboBox>("comboweekdays")->SetSelection(day);
    }
    // The description leaves this combo empty. The names go in Sunday first, so an entry's index
    // equals the day number used elsewhere: 1 is Mondays, 6 is Saturdays.
    void FillWeekdays() {
        wxComboBox *combo = Get<wxComboBox>("comboweekdays");
        for (const char *day : {"Sundays", "Mondays", "Tuesdays", "Wednesdays", "Thursdays", "Fridays", "Saturdays"})
            combo->Append(day);
        combo->SetSelection(0);
    }

    // Owned here from SetUp until TearDown, which hands the window to the toolkit.
    std::unique_ptr<mBoxOptions> box;
};

// Both limits are inclusive: an hour runs from 0 to 23, a minute from 0 to 59.
struct Spin {
    const char *name;
    int min, max;
};

// Every spin control with the range its field may take (no range in the
// description means the toolkit's 0 to 100).
const Spin spins[] = {
    {"spinattempts", 5, 1000},         {"spinattemptstime", 0, 100},       {"spinsimultaneous", 0, 100},
    {"spintimerinterval", 100, 1000},  {"spinreadbuffersize", 1024, 10240}, {"spingraphpoints", 50, 1000},
    {"spingraphrefreshrate", 50, 2000}, {"spingraphmaxvalue", 1, 100000},   {"spingraphtextarea", 20, 200},
    {"spingraphheight", 40, 200},      {"spingraphfontsize", 10, 30},      {"spingraphlinewidth", 1, 10},
    {"spinstarthour", 0, 23},          {"spinstartminute", 0, 59},         {"spinfinishhour", 0, 23},
    {"spinfinishminute", 0, 59},       {"spinexceptionstarthour", 0, 23},  {"spinexceptionstartminute", 0, 59},
    {"spinexceptionfinishhour", 0, 23}, {"spinexceptionfinishminute", 0, 59}, {"spinbandwithcustom", 1, 500},
};

TEST_F(BoxOptionsTest, SpinControlsHaveTheirRanges) {
    for (const Spin &spin : spins) {
        wxSpinCtrl *control = Get<wxSpinCtrl>(spin.name);
        // The pointer is used straight away, so a missing control ends the test here.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetMin(), spin.min) << spin.name;
        EXPECT_EQ(control->GetMax(), spin.max) << spin.name;
        // One step past the top must not stick. For spinattempts this sets 1001, and the value
        // read back may be at most 1000.
        control->SetValue(spin.max + 1);
        EXPECT_LE(control->GetValue(), spin.max) << spin.name;
    }
}

TEST_F(BoxOptionsTest, DescriptionHasEveryNamedControl) {
    struct Control {
        const char *name;
        // Compared through the toolkit's own class information, which lets one table hold controls
        // of different classes.
        wxClassInfo *kind;
    };
    const Control controls[] = {
        {"notebookoption01", wxCLASSINFO(wxNotebook)},
        {"btnoptionsave", wxCLASSINFO(wxButton)},
        {"btnoptioncancel", wxCLASSINFO(wxButton)},
        {"paneloption01", wxCLASSINFO(wxPanel)},
        {"paneloption02", wxCLASSINFO(wxPanel)},
        {"paneloption03", wxCLASSINFO(wxPanel)},
        {"paneloption04", wxCLASSINFO(wxPanel)},
        {"paneloption05", wxCLASSINFO(wxPanel)},
        {"paneloption06", wxCLASSINFO(wxPanel)},
        {"paneloption07", wxCLASSINFO(wxPanel)},
        {"chkrememberboxnewoptions", wxCLASSINFO(wxCheckBox)},
        {"chkshutdown", wxCLASSINFO(wxCheckBox)},
        {"chkdisconnect", wxCLASSINFO(wxCheckBox)},
        {"chkclosedialog", wxCLASSINFO(wxCheckBox)},
        {"chkrestoremainframe", wxCLASSINFO(wxCheckBox)},
        {"chkhidemainframe", wxCLASSINFO(wxCheckBox)},
        {"chkcheckforupdates", wxCLASSINFO(wxCheckBox)},
        {"edtdestination", wxCLASSINFO(wxTextCtrl)},
        {"btnoptiondestination", wxCLASSINFO(wxButton)},
        {"edtbrowserpath", wxCLASSINFO(wxTextCtrl)},
        {"btnbrowserpath", wxCLASSINFO(wxButton)},
        {"edtfilemanagerpath", wxCLASSINFO(wxTextCtrl)},
        {"btnfilemanagerpath", wxCLASSINFO(wxButton)},
        {"edtshutdown", wxCLASSINFO(wxTextCtrl)},
        {"edtdisconnect", wxCLASSINFO(wxTextCtrl)},
        {"optdefaulttemp", wxCLASSINFO(wxRadioButton)},
        {"static11", wxCLASSINFO(wxStaticText)},
        {"optusertemp", wxCLASSINFO(wxRadioButton)},
        {"edttemppath", wxCLASSINFO(wxTextCtrl)},
        {"btntemppath", wxCLASSINFO(wxButton)},
        {"chkproxy", wxCLASSINFO(wxCheckBox)},
        {"edtproxyserver", wxCLASSINFO(wxTextCtrl)},
        {"edtproxyport", wxCLASSINFO(wxTextCtrl)},
        {"edtproxyusername", wxCLASSINFO(wxTextCtrl)},
        {"edtproxypassword", wxCLASSINFO(wxTextCtrl)},
        {"chkgraphshow", wxCLASSINFO(wxCheckBox)},
        {"graphpanelback", wxCLASSINFO(mBoxOptionsColorPanel)},
        {"graphbtnback", wxCLASSINFO(wxButton)},
        {"graphpanelgrid", wxCLASSINFO(mBoxOptionsColorPanel)},
        {"graphbtngrid", wxCLASSINFO(wxButton)},
        {"graphpanelline", wxCLASSINFO(mBoxOptionsColorPanel)},
        {"graphbtnline", wxCLASSINFO(wxButton)},
        {"graphpanelfont", wxCLASSINFO(mBoxOptionsColorPanel)},
        {"graphbtnfont", wxCLASSINFO(wxButton)},
        {"chkactivatescheduling", wxCLASSINFO(wxCheckBox)},
        {"edtstartdate", wxCLASSINFO(wxTextCtrl)},
        {"btnstartdate", wxCLASSINFO(wxButton)},
        {"edtfinishdate", wxCLASSINFO(wxTextCtrl)},
        {"btnfinishdate", wxCLASSINFO(wxButton)},
        {"comboweekdays", wxCLASSINFO(wxComboBox)},
        {"btnexceptionadd", wxCLASSINFO(wxButton)},
        {"lstexceptionlist", wxCLASSINFO(wxListBox)},
        {"btnexceptionremove", wxCLASSINFO(wxButton)},
        {"optbandwidthunlimited", wxCLASSINFO(wxRadioButton)},
        {"optbandwidthindependently", wxCLASSINFO(wxRadioButton)},
        {"optbandwidthcustom", wxCLASSINFO(wxRadioButton)},
        {"lblfirefox", wxCLASSINFO(wxStaticText)},
        {"lbliexplorer", wxCLASSINFO(wxStaticText)},
    };
    for (const Control &control : controls) {
        wxWindow *window = box->FindWindow(XRCID(control.name));
        ASSERT_NE(window, nullptr) << control.name;
        // IsKindOf also accepts a derived class. On a mismatch the message gives the class the
        // control really has.
        EXPECT_TRUE(window->IsKindOf(control.kind)) << control.name << " is a "
                                                    << window->GetClassInfo()->GetClassName();
    }
    // The labels are numbered with two digits, static01 to static36. Here they need only exist;
    // their class is not looked at.
    for (int i = 1; i <= 36; ++i) {
        const wxString name = wxString::Format("static%02d", i);
        EXPECT_NE(box->FindWindow(XRCID(name)), nullptr) << name;
    }

    wxNotebook *pages = Get<wxNotebook>("notebookoption01");
    const char *titles[] = {"General", "Paths", "Proxy", "Graph", "Scheduling", "Bandwidth", "Browser Integration"};
    // The count is asserted before the loop, because asking for the text of a page that does not
    // exist would be an error in itself.
    ASSERT_EQ(pages->GetPageCount(), 7u);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(pages->GetPageText(i), titles[i]);

    // These fields refuse typing, but SetValue still works on them, which is how the tests below
    // fill them.
    for (const char *name : {"edtdestination", "edtbrowserpath", "edtfilemanagerpath", "edttemppath",
                             "edtstartdate", "edtfinishdate"})
        EXPECT_FALSE(Get<wxTextCtrl>(name)->IsEditable()) << name;
    EXPECT_TRUE(Get<wxTextCtrl>("edtshutdown")->IsEditable());
    EXPECT_TRUE(Get<wxTextCtrl>("edtproxypassword")->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(Get<wxComboBox>("comboweekdays")->HasFlag(wxCB_READONLY));
    // Empty as loaded; tests that add exceptions call FillWeekdays before they select a day.
    EXPECT_EQ(Get<wxComboBox>("comboweekdays")->GetCount(), 0u);
    EXPECT_TRUE(Exceptions()->HasFlag(wxLB_SINGLE));
    // The default item is the button that Enter presses.
    EXPECT_EQ(box->GetDefaultItem(), box->FindWindow(XRCID("btnoptionsave")));
    EXPECT_EQ(box->GetTitle(), "Options");
    // A colour panel starts without a valid colour, the state in which its Draw leaves the
    // background alone.
    EXPECT_FALSE(Get<mBoxOptionsColorPanel>("graphpanelback")->colour.IsOk());
}

TEST_F(BoxOptionsTest, EveryPageShowsWithoutToolkitComplaints) {
    // Capturing starts before the dialog is shown, so that messages printed during the first
    // layout are caught too.
    StderrCapture capture;
    box->Show();
    wxNotebook *pages = Get<wxNotebook>("notebookoption01");
    for (size_t page = 0; page < pages->GetPageCount(); ++page) {
        // Pages that are not selected stay hidden, so each one is brought to the front in turn and
        // given time to settle before the next.
        pages->SetSelection(page);
        SettleWindows();
    }
    box->Hide();
    const std::string printed = capture.Finish();
    // GLib puts the severity after the library's name, as in "Gtk-WARNING", so searching for the
    // suffix finds complaints from whichever library printed them.
    EXPECT_EQ(printed.find("-WARNING"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("-CRITICAL"), std::string::npos) << printed;
}

TEST_F(BoxOptionsTest, RadioButtonsExcludeEachOther) {
    // Each button is switched on once and its partner is read, so neither direction is taken on
    // trust from the initial state.
    Get<wxRadioButton>("optusertemp")->SetValue(true);
    EXPECT_FALSE(Get<wxRadioButton>("optdefaulttemp")->GetValue());
    Get<wxRadioButton>("optdefaulttemp")->SetValue(true);
    EXPECT_FALSE(Get<wxRadioButton>("optusertemp")->GetValue());

    const char *bandwidth[] = {"optbandwidthunlimited", "optbandwidthindependently", "optbandwidthcustom"};
    for (const char *chosen : bandwidth) {
        // After each choice all three buttons are read: the chosen one must be on and the other
        // two off, which also catches a state with none selected.
        Get<wxRadioButton>(chosen)->SetValue(true);
        for (const char *other : bandwidth)
            EXPECT_EQ(Get<wxRadioButton>(other)->GetValue(), other == chosen) << chosen << " / " << other;
    }
    // The two groups are separate.
    EXPECT_FALSE(Get<wxRadioButton>("optusertemp")->GetValue());
    // optdefaulttemp was switched on before the bandwidth loop. Were all five buttons one group,
    // choosing a bandwidth would have switched it off.
    EXPECT_TRUE(Get<wxRadioButton>("optdefaulttemp")->GetValue());
}

// The modal result of Save and Cancel is the XRC id of the button, not wxID_OK or wxID_CANCEL. The
// last run ends with wxID_CANCEL, so a caller can tell it from the Cancel button. The same dialog
// object is run three times, so ending one run must leave it fit for the next.
TEST_F(BoxOptionsTest, SaveCancelAndCloseBox) {
    EXPECT_EQ(RunModal(*box, [this] { Click(*box, XRCID("btnoptionsave")); }), XRCID("btnoptionsave"));
    EXPECT_EQ(RunModal(*box, [this] { Click(*box, XRCID("btnoptioncancel")); }), XRCID("btnoptioncancel"));
    EXPECT_EQ(RunModal(*box, [this] { Click(*box, wxID_CANCEL); }), wxID_CANCEL);
}

// Save takes only what it can store: a schedule whose finish is not after
// its start, or an exception line that does not read, is told and keeps the
// dialog open on the Scheduling page.
TEST_F(BoxOptionsTest, SaveRefusesWhatItCannotStore) {
    // The start is fixed at 2030/01/02 08:00 and each row varies the finish. 09:00 on the same day
    // is saved, 08:00 is refused as equal, and 2030/01/01 09:00 is refused although its hour is
    // later, so the date has to count before the hour. With scheduling off that same finish is
    // saved. The last three rows keep scheduling off, so the exception line alone decides.
    struct Row {
        const char *what;
        bool scheduling;
        const char *finishDate;
        int finishHour;
        const char *line; // added to the exception list, or nullptr
        const char *told; // the start of the box's text, nullptr: saved
    } const rows[] = {
        {"finish after start", true, "2030/01/02", 9, nullptr, nullptr},
        {"finish equal to start", true, "2030/01/02", 8, nullptr, "Scheduling cannot be activated"},
        {"finish before start", true, "2030/01/01", 9, nullptr, "Scheduling cannot be activated"},
        {"off: the times do not matter", false, "2030/01/01", 9, nullptr, nullptr},
        {"a short line reads", false, "2030/01/01", 9, "9:00 | 10:00 | Mondays", nullptr},
        {"a malformed line", false, "2030/01/01", 9, "09:00 10:00 Mondays", "This schedule exception cannot be read:"},
        {"an unknown day", false, "2030/01/01", 9, "09:00 | 10:00 | Someday", "This schedule exception cannot be read:"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Get<wxCheckBox>("chkactivatescheduling")->SetValue(row.scheduling);
        Get<wxTextCtrl>("edtstartdate")->SetValue("2030/01/02");
        Get<wxSpinCtrl>("spinstarthour")->SetValue(8);
        Get<wxSpinCtrl>("spinstartminute")->SetValue(0);
        Get<wxTextCtrl>("edtfinishdate")->SetValue(row.finishDate);
        Get<wxSpinCtrl>("spinfinishhour")->SetValue(row.finishHour);
        Get<wxSpinCtrl>("spinfinishminute")->SetValue(0);
        // The dialog is shared by all rows, so a line left by an earlier row would affect this
        // one.
        Exceptions()->Clear();
        if (row.line)
            Exceptions()->Append(row.line);
        // Starts on the first page, so that finding the Scheduling page selected at the end can
        // only be the work of the refused save.
        Get<wxNotebook>("notebookoption01")->SetSelection(0);
        // A new script for each row starts with no recorded boxes. The OK answer is queued just
        // for rows that expect a message.
        DialogScript script;
        if (row.told)
            script.Reply(wxID_OK);
        const int result = RunModal(*box, [this] { Click(*box, XRCID("btnoptionsave")); });
        // A saved row must close the dialog with the Save id and show no box at all.
        if (!row.told) {
            EXPECT_EQ(result, XRCID("btnoptionsave"));
            EXPECT_TRUE(script.shown.empty());
            continue;
        }
        // RunModal gives STILL_OPEN when the click did not end the dialog.
        EXPECT_EQ(result, STILL_OPEN);
        // Asserted, because the checks below index the first recorded box.
        ASSERT_EQ(script.shown.size(), 1u);
        EXPECT_TRUE(script.shown[0].message.StartsWith(row.told)) << script.shown[0].message;
        EXPECT_EQ(script.shown[0].caption, "Error...");
        EXPECT_EQ(Get<wxNotebook>("notebookoption01")->GetSelection(), 4) << "the Scheduling page";
    }
}

TEST_F(BoxOptionsTest, ColourButtonsSetTheirPanelFromTheChooser) {
    struct Button {
        const char *button, *panel;
    };
    const Button buttons[] = {{"graphbtnback", "graphpanelback"},
                              {"graphbtngrid", "graphpanelgrid"},
                              {"graphbtnline", "graphpanelline"},
                              {"graphbtnfont", "graphpanelfont"}};
    // A valid colour set on all panels beforehand, so that both a changed panel and an untouched
    // one can be recognised.
    const wxColour before(10, 20, 30);
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.button);
        // Reset on every round, since the round before left a chosen colour in its own panel.
        for (const Button &other : buttons)
            Get<mBoxOptionsColorPanel>(other.panel)->colour = before;
        mBoxOptionsColorPanel *panel = Get<mBoxOptionsColorPanel>(b.panel);

        DialogScript script;
        // The first click is cancelled: returning wxID_CANCEL answers the chooser without letting
        // it run, and the panel must keep its colour.
        script.Then([&](wxDialog *dialog) {
            auto *chooser = dynamic_cast<wxColourDialog *>(dialog);
            EXPECT_NE(chooser, nullptr);
            if (chooser) {
                // The chooser is not preset with the panel's colour, which is what makes the
                // accepted round below give a different one.
                EXPECT_NE(chooser->GetColourData().GetColour(), before);
            }
            return int(wxID_CANCEL);
        });
        Click(*box, XRCID(b.button));
        EXPECT_EQ(panel->colour, before);

        // The real chooser, accepted as it opens: it shows its own default,
        // not the panel's colour, and that becomes the panel's.
        script.Then([](wxDialog *dialog) {
            // EndModal has to wait until the chooser's modal loop is running. CallAfter queues it,
            // and returning wxID_NONE then lets the chooser open and process that event.
            dialog->CallAfter([dialog] { dialog->EndModal(wxID_OK); });
            return int(wxID_NONE);
        });
        Click(*box, XRCID(b.button));
        EXPECT_TRUE(panel->colour.IsOk());
        EXPECT_NE(panel->colour, before);
        // The other three panels must be untouched. Names are compared by address, which works
        // here because both structs come from the same array.
        for (const Button &other : buttons)
            if (other.panel != b.panel) {
                EXPECT_EQ(Get<mBoxOptionsColorPanel>(other.panel)->colour, before) << other.panel;
            }
    }
}

TEST_F(BoxOptionsTest, ColourPanelPaintsOnlyAValidColour) {
    mBoxOptionsColorPanel *panel = Get<mBoxOptionsColorPanel>("graphpanelline");
    // A depth of 24 bits keeps 8 bits per channel, so the pixel read back can equal the colour
    // exactly.
    wxBitmap bitmap(8, 8, 24);
    auto pixelAfterDraw = [&](const wxColour &colour) {
        // Each call wipes the bitmap to white before drawing. Without that, the second call would
        // read back the colour painted by the first instead of showing that an invalid colour
        // paints nothing.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        panel->colour = colour;
        panel->Draw(dc);
        wxColour pixel;
        // A pixel in the middle of the 8 by 8 area, away from the edges.
        dc.GetPixel(4, 4, &pixel);
        return pixel;
    };
    EXPECT_EQ(pixelAfterDraw(wxColour(0, 128, 255)), wxColour(0, 128, 255));
    EXPECT_EQ(pixelAfterDraw(wxColour()), *wxWHITE);
}

TEST_F(BoxOptionsTest, ModelColoursConvert) {
    EXPECT_EQ(ToWxColour(mColour(0, 128, 255)), wxColour(0, 128, 255));
    // A default-made mColour stands for no colour. It becomes an invalid wxColour, and an invalid
    // wxColour turns back into a default mColour, so the unset state survives both directions.
    EXPECT_FALSE(ToWxColour(mColour()).IsOk());
    EXPECT_EQ(FromWxColour(wxColour(1, 2, 3)), mColour(1, 2, 3));
    EXPECT_EQ(FromWxColour(wxColour()), mColour());
}

TEST_F(BoxOptionsTest, CancelledDirectoryChooserKeepsTheField) {
    for (const char *button : {"btnoptiondestination", "btntemppath"}) {
        SCOPED_TRACE(button);
        // The wxString makes this a comparison of text; two plain char pointers would be compared
        // by address.
        const char *field = button == wxString("btntemppath") ? "edttemppath" : "edtdestination";
        // A known value, so that a handler which writes the field despite the cancel is noticed.
        Get<wxTextCtrl>(field)->SetValue("/kept");
        DialogScript script;
        script.Then([](wxDialog *dialog) {
            auto *chooser = dynamic_cast<wxDirDialog *>(dialog);
            EXPECT_NE(chooser, nullptr);
            if (chooser) {
                EXPECT_EQ(chooser->GetMessage(), "Select the directory:");
            }
            return int(wxID_CANCEL);
        });
        Click(*box, XRCID(button));
        EXPECT_EQ(Get<wxTextCtrl>(field)->GetValue(), "/kept");
    }
}

TEST_F(BoxOptionsTest, FileChooserWantsAnExistingFile) {
    for (const char *button : {"btnbrowserpath", "btnfilemanagerpath"}) {
        SCOPED_TRACE(button);
        const char *field = button == wxString("btnbrowserpath") ? "edtbrowserpath" : "edtfilemanagerpath";
        Get<wxTextCtrl>(field)->SetValue("/usr/bin/kept");
        DialogScript script;
        script.Then([](wxDialog *dialog) {
            auto *chooser = dynamic_cast<wxFileDialog *>(dialog);
            EXPECT_NE(chooser, nullptr);
            if (chooser) {
                EXPECT_EQ(chooser->GetMessage(), "Choose a file...");
                EXPECT_EQ(chooser->GetWildcard(), "*");
                // The flags make it a chooser for opening, and one that refuses a name with no
                // file behind it.
                EXPECT_TRUE(chooser->HasFdFlag(wxFD_OPEN));
                EXPECT_TRUE(chooser->HasFdFlag(wxFD_FILE_MUST_EXIST));
            }
            return int(wxID_CANCEL);
        });
        Click(*box, XRCID(button));
        EXPECT_EQ(Get<wxTextCtrl>(field)->GetValue(), "/usr/bin/kept");
    }
}

TEST_F(BoxOptionsTest, AddPutsTheEntryOnTop) {
    FillWeekdays();
    // Gives "08:05 | 17:00 | Mondays": single digits are padded, and day 1 is the second name in
    // the combo.
    SetException(8, 5, 17, 0, 1);
    Click(*box, XRCID("btnexceptionadd"));
    // Start after finish and duplicates are accepted as they are.
    SetException(23, 59, 0, 0, 6);
    Click(*box, XRCID("btnexceptionadd"));
    Click(*box, XRCID("btnexceptionadd"));
    // The entry added first ends up last, since each new one goes in at the top.
    EXPECT_EQ(Entries(), (std::vector<wxString>{"23:59 | 00:00 | Saturdays", "23:59 | 00:00 | Saturdays",
                                                "08:05 | 17:00 | Mondays"}));
}

TEST_F(BoxOptionsTest, TenthEntryIsRefused) {
    FillWeekdays();
    // Eight entries are appended directly, bypassing the button. The index stays below 10, so
    // "0%d" gives valid hours from 00 to 07.
    for (int i = 0; i < 8; ++i)
        Exceptions()->Append(wxString::Format("0%d:00 | 10:00 | Sundays", i));
    SetException(1, 2, 3, 4, 2);
    Click(*box, XRCID("btnexceptionadd"));
    // The ninth entry is still accepted, which puts the limit at nine; the next click is the one
    // refused.
    ASSERT_EQ(Exceptions()->GetCount(), 9u);
    EXPECT_EQ(Exceptions()->GetString(0), "01:02 | 03:04 | Tuesdays");

    // Kept to show that the refused click neither adds an entry nor drops or reorders an old one.
    const std::vector<wxString> nine = Entries();
    DialogScript script;
    script.Reply(wxID_OK);
    Click(*box, XRCID("btnexceptionadd"));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].message, "Remove some items before adding a new one.");
    EXPECT_EQ(script.shown[0].caption, "Message");
    EXPECT_EQ(script.shown[0].buttons, long(wxOK));
    EXPECT_EQ(Entries(), nine);
}

TEST_F(BoxOptionsTest, RemoveDeletesOnlyTheSelectedEntry) {
    for (const char *entry : {"01:00 | 02:00 | Sundays", "03:00 | 04:00 | Mondays", "05:00 | 06:00 | Fridays"})
        Exceptions()->Append(entry);
    // Nothing is selected yet, so this click must leave all three entries in place.
    Click(*box, XRCID("btnexceptionremove"));
    EXPECT_EQ(Exceptions()->GetCount(), 3u);
    // The middle entry is chosen, so that removing the first or last one by mistake would show in
    // the comparison.
    Exceptions()->SetSelection(1);
    Click(*box, XRCID("btnexceptionremove"));
    EXPECT_EQ(Entries(), (std::vector<wxString>{"01:00 | 02:00 | Sundays", "05:00 | 06:00 | Fridays"}));
}

// Lets the picker run for real and presses its OK button, or closes it.
DialogScript::Answer Picker(bool pressOk, wxDateTime *shownDay = nullptr) {
    // The values are captured by copy because the lambda runs after Picker has returned. The
    // variable behind shownDay belongs to the caller and has to live until the click has been
    // handled.
    return [pressOk, shownDay](wxDialog *dialog) {
        auto *picker = dynamic_cast<mDatePicker *>(dialog);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(wxID_CANCEL);
        EXPECT_EQ(picker->GetTitle(), "Select the date...");
        // Read before any button is pressed, so it is the day the picker opened on.
        if (shownDay)
            *shownDay = picker->calendar->GetDate();
        // The press is queued and runs once the picker's modal loop is going. Pressed here
        // directly, it would come before there is a loop to end.
        picker->CallAfter([picker, pressOk] { Click(*picker, pressOk ? wxID_OK : wxID_CANCEL); });
        return int(wxID_NONE);
    };
}

TEST_F(BoxOptionsTest, DateButtonsOpenThePickerOnTheFieldsDate) {
    for (const char *button : {"btnstartdate", "btnfinishdate"}) {
        SCOPED_TRACE(button);
        wxTextCtrl *field = Get<wxTextCtrl>(button == wxString("btnstartdate") ? "edtstartdate" : "edtfinishdate");
        // A leap day, which a picker that mishandles February would show as some other date.
        field->SetValue("2008/02/29");
        wxDateTime shown;
        {
            DialogScript script;
            script.Then(Picker(false, &shown));
            Click(*box, XRCID(button));
        }
        // The picker's date is compared in ISO form with dashes, while the field keeps its own
        // form with slashes.
        EXPECT_EQ(shown.FormatISODate(), "2008-02-29");
        EXPECT_EQ(field->GetValue(), "2008/02/29");

        // A second date, accepted unchanged this time. Had the picker opened on another day, such
        // as the one from the first round, OK would write that day into the field.
        field->SetValue("1999/12/31");
        {
            DialogScript script;
            script.Then(Picker(true));
            Click(*box, XRCID(button));
        }
        EXPECT_EQ(field->GetValue(), "1999/12/31");
    }
}

} // namespace
