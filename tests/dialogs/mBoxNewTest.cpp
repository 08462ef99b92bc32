/*
 * Checks mBoxNew as loaded from its XRC description: its controls, how it completes and validates
 * addresses and the destination, and how adding and editing change the address list. Tests fill
 * controls by name, click a button through the dialog's event handler and compare the list's
 * texts, order and check marks. A DialogScript answers the boxes opened on the way. OK and Cancel
 * are clicked inside RunModal because their outcome is the modal result, while Add and Edit are
 * clicked on a dialog that is not running.
 */
#include "DialogTestSupport.h"
#include "dialogs/mBoxNew.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/xrc/xmlres.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::pair<wxString, bool>>; // text, checked

class BoxNewTest : public testing::Test {
protected:
    void SetUp() override {
        LoadDescription("resources_boxnew.xrc");
        box = std::make_unique<mBoxNew>();
        // Fills the object made above, so the loaded dialog is an mBoxNew and not a plain
        // wxDialog.
        ASSERT_TRUE(wxXmlResource::Get()->LoadDialog(box.get(), nullptr, "boxnew"));
        destination = TestHomeDir() + "/downloads";
        ASSERT_TRUE(wxFileName::Mkdir(destination));
        Text("edtdestination")->SetValue(destination);
    }
    void TearDown() override {
        // Destroy sees to the deletion of a top-level window itself, so the unique_ptr has to let
        // go or the dialog would be deleted twice.
        box->Destroy();
        box.release();
    }

    wxTextCtrl *Text(const char *name) { return XRCCTRL(*box, name, wxTextCtrl); }
    wxCheckListBox *List() { return XRCCTRL(*box, "lstaddresslist", wxCheckListBox); }

    void SetItems(const Items &items) {
        // Clearing also removes the selection, so a test of btnedit must select its row after
        // calling SetItems.
        List()->Clear();
        for (const auto &item : items) {
            const int at = List()->Append(item.first);
            List()->Check(at, item.second);
        }
    }
    Items GetItems() {
        Items items;
        for (unsigned i = 0; i < List()->GetCount(); ++i)
            items.emplace_back(List()->GetString(i), List()->IsChecked(i));
        return items;
    }

    std::unique_ptr<mBoxNew> box;
    wxString destination;
};

TEST_F(BoxNewTest, DescriptionHasEveryNamedControl) {
    struct Control {
        const char *name;
        wxClassInfo *kind;
    };
    const Control controls[] = {
        {"lbldestination", wxCLASSINFO(wxStaticText)}, {"edtdestination", wxCLASSINFO(wxTextCtrl)},
        {"btndir", wxCLASSINFO(wxButton)},             {"lblurl", wxCLASSINFO(wxStaticText)},
        {"edturl", wxCLASSINFO(wxTextCtrl)},           {"btnadd", wxCLASSINFO(wxButton)},
        {"lbladdresslist", wxCLASSINFO(wxStaticText)}, {"lstaddresslist", wxCLASSINFO(wxCheckListBox)},
        {"chkaddontop", wxCLASSINFO(wxCheckBox)},      {"btnedit", wxCLASSINFO(wxButton)},
        {"label_2", wxCLASSINFO(wxStaticText)},        {"edtuser", wxCLASSINFO(wxTextCtrl)},
        {"label_3", wxCLASSINFO(wxStaticText)},        {"edtpassword", wxCLASSINFO(wxTextCtrl)},
        {"label_4", wxCLASSINFO(wxStaticText)},        {"spinsplit", wxCLASSINFO(wxSpinCtrl)},
        {"spinbandwidth", wxCLASSINFO(wxSpinCtrl)},    {"optmanual", wxCLASSINFO(wxRadioButton)},
        {"optnow", wxCLASSINFO(wxRadioButton)},        {"optschedule", wxCLASSINFO(wxRadioButton)},
        {"edtcomments", wxCLASSINFO(wxTextCtrl)},      {"edtreferenceurl", wxCLASSINFO(wxTextCtrl)},
        {"edtcommand", wxCLASSINFO(wxTextCtrl)},       {"btnok", wxCLASSINFO(wxButton)},
        {"btncancel", wxCLASSINFO(wxButton)},
    };
    for (const Control &control : controls) {
        // XRCID hands out a new id for an unknown name instead of failing, so a control missing
        // from the description shows up as a null window here.
        wxWindow *window = box->FindWindow(XRCID(control.name));
        ASSERT_NE(window, nullptr) << control.name;
        EXPECT_TRUE(window->IsKindOf(control.kind)) << control.name << " is a "
                                                    << window->GetClassInfo()->GetClassName();
    }
    // The description limits the parts to 30, while the OK handler accepts 32 and refuses 33;
    // OkValidatesInOrder widens the range to get there.
    wxSpinCtrl *split = XRCCTRL(*box, "spinsplit", wxSpinCtrl);
    EXPECT_EQ(split->GetMin(), 1);
    EXPECT_EQ(split->GetMax(), 30);
    EXPECT_EQ(split->GetValue(), 1);
    EXPECT_TRUE(split->HasFlag(wxSP_WRAP));
    wxSpinCtrl *bandwidth = XRCCTRL(*box, "spinbandwidth", wxSpinCtrl);
    EXPECT_EQ(bandwidth->GetMin(), 0);
    EXPECT_EQ(bandwidth->GetMax(), 100);
    EXPECT_EQ(bandwidth->GetValue(), 0);
    EXPECT_TRUE(List()->HasFlag(wxLB_SINGLE));
    EXPECT_TRUE(Text("edtpassword")->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(Text("edtcomments")->IsMultiLine());
    EXPECT_EQ(box->GetDefaultItem(), box->FindWindow(XRCID("btnadd")));
    EXPECT_EQ(box->GetTitle(), "Add new download");
}

TEST_F(BoxNewTest, ShowsWithoutToolkitComplaints) {
    // Begun before Show, so complaints from mapping and the first paint are caught. GTK puts the
    // level after the library's name, as in Gtk-WARNING, so searching from the dash covers its
    // different libraries.
    StderrCapture capture;
    box->Show();
    SettleWindows();
    box->Hide();
    const std::string printed = capture.Finish();
    EXPECT_EQ(printed.find("-WARNING"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("-CRITICAL"), std::string::npos) << printed;
}

TEST_F(BoxNewTest, DifferentNamesPermission) {
    EXPECT_FALSE(box->PermitDifferentNames());
    box->SetDifferentNamesPermition(true);
    EXPECT_TRUE(box->PermitDifferentNames());
}

TEST_F(BoxNewTest, CheckUrlComparesFullTextExactly) {
    SetItems({{"http://h.example/a.zip", false}});
    EXPECT_EQ(box->CheckURL(mUrlName("http://h.example/a.zip")), 1);
    EXPECT_EQ(box->CheckURL(mUrlName("http://h.example/A.zip")), 2);
    EXPECT_EQ(box->CheckURL(mUrlName("example.org/a.zip")), -1);
}

struct Box {
    wxString message;
    wxString caption;
    long icon;
};

// The contents expected afterwards are compared for refused input too, so a refusal may not lose
// what was typed or listed.
struct OkCase {
    const char *what;
    wxString typed;
    Items items;
    bool permit;
    int reply;            // answer to the destination question, wxID_NONE: none expected
    wxString destination; // relative to the test's home; "" keeps the existing one
    int split;
    bool accepted;
    std::vector<Box> boxes;
    Items after;
    wxString typedAfter;
};

// The first two are prefixes to which a case appends the address at fault. An item as short as ab
// gets a fixed text without the address instead.
const wxString invalidUrl = "The following URL is invalid:\n";
const wxString differentName = "The following URL has a different filename:\n";
const wxString selectOne = "Select at least one item of the address list!\n";
const wxString createIt = "The destination directory does not exist!\nDo you want to create it?";

std::vector<OkCase> OkCases() {
    // File names are compared among the checked items, and the message names the one that departs
    // from the first: a.zip followed by b.zip reports b.zip. Letter case counts, so A.zip differs
    // from a.zip, while equal names on two hosts pass without permission.
    const long err = wxICON_ERROR, info = wxICON_INFORMATION, ask = wxICON_QUESTION;
    // In the already-listed case the typed text is discarded and the item stays unchecked, so
    // nothing is checked and the selection message follows. For plainfile/sub the question comes
    // first because the path does not exist, and after Yes the creation fails because a file is in
    // the way; plainfile itself exists and is refused without a question.
    return {
        {"typed address joins the list checked", "www.example.org/pub/a.zip", {}, false, wxID_NONE, "", 1,
         true, {}, {{"http://www.example.org/pub/a.zip", true}}, ""},
        {"typed address already listed only clears the field", "http://h.example/a.zip",
         {{"http://h.example/a.zip", false}}, false, wxID_NONE, "", 1, false,
         {{selectOne, "Information...", info}}, {{"http://h.example/a.zip", false}}, ""},
        {"typed incomplete address is refused and kept", "example.org/a.zip", {}, false, wxID_NONE, "", 1,
         false, {{invalidUrl + "example.org/a.zip", "Error...", err}}, {}, "example.org/a.zip"},
        {"bare host gets a slash and the index page", "", {{"www.example.org", true}}, false, wxID_NONE, "",
         1, true, {}, {{"http://www.example.org/index.html", true}}, ""},
        {"host with its only slash last gets the index page", "", {{"www.example.org/", true}}, false,
         wxID_NONE, "", 1, true, {}, {{"http://www.example.org/index.html", true}}, ""},
        {"directory address gets the index page", "", {{"http://h.example/pub/", true}}, false, wxID_NONE,
         "", 1, true, {}, {{"http://h.example/pub/index.html", true}}, ""},
        {"file address is left as it is", "", {{"http://h.example/pub/file", true}}, false, wxID_NONE, "", 1,
         true, {}, {{"http://h.example/pub/file", true}}, ""},
        {"scheme and host only is incomplete", "", {{"http://host", true}}, false, wxID_NONE, "", 1, false,
         {{invalidUrl + "http://host", "Error...", err}}, {{"http://host", true}}, ""},
        {"item of two characters is invalid", "", {{"ab", true}}, false, wxID_NONE, "", 1, false,
         {{"The URL is invalid!", "Error...", err}}, {{"ab", true}}, ""},
        {"different names refused without permission", "",
         {{"http://h.example/a.zip", true}, {"http://h.example/b.zip", true}}, false, wxID_NONE, "", 1, false,
         {{differentName + "http://h.example/b.zip", "Error...", err}},
         {{"http://h.example/a.zip", true}, {"http://h.example/b.zip", true}}, ""},
        {"different names allowed with permission", "",
         {{"http://h.example/a.zip", true}, {"ftp.example.org/b.zip", true}}, true, wxID_NONE, "", 1, true,
         {}, {{"http://h.example/a.zip", true}, {"ftp://ftp.example.org/b.zip", true}}, ""},
        {"names differing in letter case differ", "",
         {{"http://h.example/a.zip", true}, {"http://mirror.example/A.zip", true}}, false, wxID_NONE, "", 1,
         false, {{differentName + "http://mirror.example/A.zip", "Error...", err}},
         {{"http://h.example/a.zip", true}, {"http://mirror.example/A.zip", true}}, ""},
        {"same name on two mirrors is fine", "",
         {{"http://h.example/a.zip", true}, {"ftp.example.org/pub/a.zip", true}}, false, wxID_NONE, "", 1,
         true, {}, {{"http://h.example/a.zip", true}, {"ftp://ftp.example.org/pub/a.zip", true}}, ""},
        {"unchecked items are neither checked nor rewritten", "",
         {{"www.example.org", false}, {"ab", false}, {"http://h.example/a.zip", true}}, false, wxID_NONE, "",
         1, true, {}, {{"www.example.org", false}, {"ab", false}, {"http://h.example/a.zip", true}}, ""},
        {"nothing checked", "", {}, false, wxID_NONE, "", 1, false, {{selectOne, "Information...", info}}, {},
         ""},
        {"missing destination created on Yes", "", {{"http://h.example/a.zip", true}}, false, wxID_YES,
         "new/deeper/dir", 1, true, {{createIt, "Continue...", ask}}, {{"http://h.example/a.zip", true}}, ""},
        {"missing destination kept open on No", "", {{"http://h.example/a.zip", true}}, false, wxID_NO,
         "new/deeper/dir", 1, false, {{createIt, "Continue...", ask}}, {{"http://h.example/a.zip", true}},
         ""},
        {"destination that cannot be made", "", {{"http://h.example/a.zip", true}}, false, wxID_YES,
         "plainfile/sub", 1, false,
         {{createIt, "Continue...", ask},
          {"You don't have permission to create the directory!", "Error...", err}},
         {{"http://h.example/a.zip", true}}, ""},
        {"destination that is an existing file", "", {{"http://h.example/a.zip", true}}, false, wxID_NONE,
         "plainfile", 1, false, {{"The destination is not a directory!", "Error...", err}},
         {{"http://h.example/a.zip", true}}, ""},
        {"destination with a trailing slash", "", {{"http://h.example/a.zip", true}}, false, wxID_NONE,
         "downloads/", 1, true, {}, {{"http://h.example/a.zip", true}}, ""},
        {"empty destination refused", "", {{"http://h.example/a.zip", true}}, false, wxID_NONE, "<empty>", 1,
         false, {{"Choose the destination directory!", "Error...", err}}, {{"http://h.example/a.zip", true}},
         ""},
        {"blank destination refused", "", {{"http://h.example/a.zip", true}}, false, wxID_NONE, "<blank>", 1,
         false, {{"Choose the destination directory!", "Error...", err}}, {{"http://h.example/a.zip", true}},
         ""},
        {"more parts than a record holds", "", {{"http://h.example/a.zip", true}}, false, wxID_NONE, "", 33,
         false, {{"I can't split the file into so many pieces!", "Error...", err}},
         {{"http://h.example/a.zip", true}}, ""},
        {"thirty-two parts pass", "", {{"http://h.example/a.zip", true}}, false, wxID_NONE, "", 32, true, {},
         {{"http://h.example/a.zip", true}}, ""},
    };
}

TEST_F(BoxNewTest, OkValidatesInOrder) {
    WriteTextFile(TestHomeDir() + "/plainfile", "not a directory");
    const wxString home = TestHomeDir() + "/";
    // One dialog serves all cases, so list, address, permission, destination and part count are
    // set again each time.
    for (const OkCase &c : OkCases()) {
        SCOPED_TRACE(c.what);
        SetItems(c.items);
        Text("edturl")->SetValue(c.typed);
        box->SetDifferentNamesPermition(c.permit);
        wxString dir = destination;
        if (c.destination == "<empty>")
            dir = "";
        else if (c.destination == "<blank>")
            dir = "   ";
        else if (!c.destination.empty())
            dir = home + c.destination;
        Text("edtdestination")->SetValue(dir);
        wxSpinCtrl *split = XRCCTRL(*box, "spinsplit", wxSpinCtrl);
        // A spin control keeps its value within its range, so with the described maximum of 30 the
        // values 32 and 33 could not be reached.
        split->SetRange(1, 40);
        split->SetValue(c.split);

        int result;
        std::vector<ShownDialog> shown;
        {
            // Confined to this block so that its destructor reports unused replies before the
            // results are compared; shown is copied out because the script's own copy goes with
            // it.
            DialogScript script;
            for (const Box &b : c.boxes)
                script.Reply(b.caption == "Continue..." ? c.reply : wxID_OK);
            // RunModal marks the box as driven, so the script leaves it alone and spends its
            // replies on the message boxes. A refused OK leaves the box open, which comes back as
            // STILL_OPEN.
            result = RunModal(*box, [this] { Click(*box, XRCID("btnok")); });
            shown = script.shown;
        }
        // An accepted dialog ends with the id of btnok from the description, not with wxID_OK.
        EXPECT_EQ(result, c.accepted ? XRCID("btnok") : int(STILL_OPEN));
        // Fatal on a mismatch, because the loop below uses one index for both vectors.
        ASSERT_EQ(shown.size(), c.boxes.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].message, c.boxes[i].message);
            EXPECT_EQ(shown[i].caption, c.boxes[i].caption);
            EXPECT_EQ(shown[i].icon, c.boxes[i].icon);
            EXPECT_EQ(shown[i].buttons, c.boxes[i].icon == wxICON_QUESTION ? long(wxYES_NO) : long(wxOK));
        }
        EXPECT_EQ(GetItems(), c.after);
        EXPECT_EQ(Text("edturl")->GetValue(), c.typedAfter);
        if (c.destination == "new/deeper/dir") {
            EXPECT_EQ(wxFileName::DirExists(dir), c.reply == wxID_YES);
        }
        // The next case needs new/deeper/dir to be missing again, so the whole tree below new is
        // removed.
        if (c.reply == wxID_YES)
            wxFileName::Rmdir(home + "new", wxPATH_RMDIR_RECURSIVE);
    }
}

// Both ways out return the id that was clicked, so a caller can tell them from btnok. The same
// object can run twice because ending the modal loop does not destroy it.
TEST_F(BoxNewTest, CancelAndCloseBoxAreNotAcceptance) {
    EXPECT_EQ(RunModal(*box, [this] { Click(*box, XRCID("btncancel")); }), XRCID("btncancel"));
    // The close box and Escape arrive as the toolkit's cancel.
    EXPECT_EQ(RunModal(*box, [this] { Click(*box, wxID_CANCEL); }), wxID_CANCEL);
}

// The test leaves chkaddontop as loaded and expects a new address at the top with its check mark
// set.
TEST_F(BoxNewTest, AddMovesTheTypedAddressIntoTheList) {
    SetItems({{"http://h.example/a.zip", false}});
    Text("edturl")->SetValue("http://h.example/b.zip");
    Click(*box, XRCID("btnadd"));
    EXPECT_EQ(GetItems(), (Items{{"http://h.example/b.zip", true}, {"http://h.example/a.zip", false}}));
    EXPECT_EQ(Text("edturl")->GetValue(), "");

    // Already listed: the field is cleared, the item keeps its check state.
    Text("edturl")->SetValue("http://h.example/a.zip");
    Click(*box, XRCID("btnadd"));
    EXPECT_EQ(GetItems(), (Items{{"http://h.example/b.zip", true}, {"http://h.example/a.zip", false}}));
    EXPECT_EQ(Text("edturl")->GetValue(), "");

    DialogScript script;
    script.Reply(wxID_OK);
    // Unusable text stays in the field, where it can be corrected, and the list keeps its two
    // items.
    Text("edturl")->SetValue("not an address");
    Click(*box, XRCID("btnadd"));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0].message, "The URL is invalid!");
    EXPECT_EQ(script.shown[0].caption, "Error...");
    EXPECT_EQ(Text("edturl")->GetValue(), "not an address");
    EXPECT_EQ(List()->GetCount(), 2u);
}

// Builds an answer that plays the user in the entry box: it checks the offered text, puts in the
// new one and returns OK without the box being displayed. The null check is written out because
// the fatal ASSERT macros return no value and would not compile in a function returning int.
DialogScript::Answer EnterText(const wxString &text, const wxString &expectedInitial) {
    return [text, expectedInitial](wxDialog *dialog) {
        auto *entry = dynamic_cast<wxTextEntryDialog *>(dialog);
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return int(wxID_CANCEL);
        EXPECT_EQ(entry->GetValue(), expectedInitial);
        EXPECT_EQ(entry->GetTitle(), "Edit the URL");
        entry->SetValue(text);
        return int(wxID_OK);
    };
}

TEST_F(BoxNewTest, EditWithoutSelectionDoesNothing) {
    SetItems({{"http://h.example/a.zip", true}});
    // With no answers queued, an entry box that opened anyway would fail the test and be cancelled
    // instead of blocking it.
    DialogScript script; // no dialog may open
    Click(*box, XRCID("btnedit"));
    EXPECT_TRUE(script.shown.empty());
}

TEST_F(BoxNewTest, EditIntoNewAddressAddsItOnTop) {
    SetItems({{"http://h.example/a.zip", false}, {"http://h.example/b.zip", false}});
    List()->SetSelection(1);
    DialogScript script;
    script.Then(EnterText("www.example.org/c.zip", "http://h.example/b.zip"));
    Click(*box, XRCID("btnedit"));
    EXPECT_EQ(GetItems(), (Items{{"http://www.example.org/c.zip", true},
                                 {"http://h.example/a.zip", false},
                                 {"http://h.example/b.zip", false}}));
}

// Turning b.zip into a.zip would list an address twice, so the edited row goes and the listed one
// stays unchecked.
TEST_F(BoxNewTest, EditIntoListedAddressRemovesTheEditedItem) {
    SetItems({{"http://h.example/a.zip", false}, {"http://h.example/b.zip", true}});
    List()->SetSelection(1);
    DialogScript script;
    script.Then(EnterText("http://h.example/a.zip", "http://h.example/b.zip"));
    Click(*box, XRCID("btnedit"));
    EXPECT_EQ(GetItems(), (Items{{"http://h.example/a.zip", false}}));
}

// Unchanged text is also text that is already listed, so this case must be told apart from the
// removal above or the item would disappear.
TEST_F(BoxNewTest, EditUnchangedChangesNothing) {
    SetItems({{"http://h.example/a.zip", false}});
    List()->SetSelection(0);
    DialogScript script;
    script.Then(EnterText("http://h.example/a.zip", "http://h.example/a.zip"));
    Click(*box, XRCID("btnedit"));
    EXPECT_EQ(GetItems(), (Items{{"http://h.example/a.zip", false}}));
}

// Three dialogs open in a row: the entry box, the error message and the entry box again. The
// second entry starts from the listed address, not from garbage, and cancelling it ends the
// asking.
TEST_F(BoxNewTest, EditInvalidAsksAgainFromTheListedText) {
    SetItems({{"http://h.example/a.zip", true}});
    List()->SetSelection(0);
    DialogScript script;
    script.Then(EnterText("garbage", "http://h.example/a.zip"))
        .Reply(wxID_OK)
        .Then([](wxDialog *dialog) {
            auto *entry = dynamic_cast<wxTextEntryDialog *>(dialog);
            EXPECT_TRUE(entry && entry->GetValue() == "http://h.example/a.zip");
            return int(wxID_CANCEL);
        });
    Click(*box, XRCID("btnedit"));
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[1].message, "The URL is invalid!");
    EXPECT_EQ(GetItems(), (Items{{"http://h.example/a.zip", true}}));
}

} // namespace
