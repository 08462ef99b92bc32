/*
 * Moves values between mOptions and the controls of the options dialog. Simple values are listed
 * in tables that pair a control name with a pointer to member, and Fill and Read walk the same
 * tables; the temporary directory, proxy, schedule and bandwidth have code of their own. The order
 * of use is Fill before the dialog runs, Problem when Save is pressed, and Read once the dialog
 * was accepted. The object keeps nothing but the dialog reference, so each step may use a new one.
 * Controls are looked up at every use, and a missing one is tolerated.
 */
#include "dialogs/mBoxOptionsForm.h"

#include "dialogs/mBoxOptionsColorPanel.h"
#include "dialogs/mColourConvert.h"
#include "dialogs/mExceptionEntry.h"
#include "model/MyUtilFunctions.h"
#include "model/mOptions.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

// A marker, not a password: FillProxy shows it and ReadProxy compares against it. Coming back
// unchanged, it means that the password box was not edited.
const wxString PROXY_PASSWORD_PLACEHOLDER = "#NOPASSWORD#";

namespace {

// Zero-based position in the notebook. It has to follow the page order of the dialog description,
// or Problem opens the wrong page.
enum { PAGE_SCHEDULING = 4 };

// Exactly one of the two pointers must be set in a row. SpinValue and SetSpinValue test only
// `plain` and otherwise use `shared` unchecked, so a row with two null pointers would crash. Two
// pointers are needed because an int member pointer cannot refer to an atomic member.
struct SpinField {
    const char *name;
    int mOptions::*plain;           // a plain int member, or
    std::atomic<int> mOptions::*shared; // one that part threads read
};

// A row here is enough to have a setting both filled and read back.
const SpinField generalSpins[] = {
    {"spinattempts", nullptr, &mOptions::attempts},
    {"spinattemptstime", nullptr, &mOptions::attemptsTime},
    {"spinsimultaneous", &mOptions::simultaneous, nullptr},
    {"spintimerinterval", &mOptions::timerInterval, nullptr},
    {"spinreadbuffersize", nullptr, &mOptions::readBufferSize},
};

const SpinField graphSpins[] = {
    {"spingraphpoints", &mOptions::graphHowManyValues, nullptr},
    {"spingraphrefreshrate", &mOptions::graphRefreshTime, nullptr},
    {"spingraphmaxvalue", &mOptions::graphScale, nullptr},
    {"spingraphtextarea", &mOptions::graphTextArea, nullptr},
    {"spingraphheight", &mOptions::graphHeight, nullptr},
    {"spingraphfontsize", &mOptions::graphSpeedFontSize, nullptr},
    {"spingraphlinewidth", &mOptions::graphLineWidth, nullptr},
};

struct CheckField {
    const char *name;
    bool mOptions::*member;
};

const CheckField generalChecks[] = {
    {"chkrememberboxnewoptions", &mOptions::rememberBoxNewOptions},
    {"chkshutdown", &mOptions::shutdown}, // the stored choice, not this session's
    {"chkdisconnect", &mOptions::disconnect},
    {"chkclosedialog", &mOptions::closeDialog},
    {"chkrestoremainframe", &mOptions::restoreMainFrame},
    {"chkhidemainframe", &mOptions::hideMainFrame},
    {"chkcheckforupdates", &mOptions::checkForUpdates},
    {"chkgraphshow", &mOptions::graphShow},
};

struct TextField {
    const char *name;
    wxString mOptions::*member;
};

// The destination and the temporary directory are not in this table, because reading them back
// involves more than a copy; see ReadPaths.
const TextField pathTexts[] = {
    {"edtbrowserpath", &mOptions::browserPath},
    {"edtfilemanagerpath", &mOptions::fileManagerPath},
    {"edtshutdown", &mOptions::shutdownCmd},
    {"edtdisconnect", &mOptions::disconnectCmd},
};

struct ColourField {
    const char *name;
    mColour mOptions::*member;
};

// mBoxOptions::ChooseColour finds the same panels by these names, so a rename has to be made in
// both places.
const ColourField colours[] = {
    {"graphpanelback", &mOptions::graphBackgroundColor},
    {"graphpanelgrid", &mOptions::graphGridColor},
    {"graphpanelline", &mOptions::graphLineColor},
    {"graphpanelfont", &mOptions::graphFontColor},
};

int SpinValue(const SpinField &field, const mOptions &options) {
    return field.plain ? options.*field.plain : (options.*field.shared).load();
}

// Each store to a shared member is atomic by itself, but the members do not change as a group:
// during a Save, another thread may see the new attempts with the old attemptsTime.
void SetSpinValue(const SpinField &field, mOptions &options, int value) {
    if (field.plain)
        options.*field.plain = value;
    else
        options.*field.shared = value;
}

} // namespace

// Searches the dialog and its descendants, so controls on the notebook pages are found too. The
// result is null both when no window has the name and when it is of another class, so callers need
// one test.
template <class T> T *mBoxOptionsForm::Get(const char *name) const {
    return wxDynamicCast(dialog.FindWindow(XRCID(name)), T);
}

void mBoxOptionsForm::Fill(const mOptions &options) {
    FillGeneral(options);
    FillPaths(options);
    FillProxy(options);
    FillGraph(options);
    FillScheduling(options);
    FillBandwidth(options);
}

void mBoxOptionsForm::FillGeneral(const mOptions &options) {
    for (const SpinField &field : generalSpins)
        if (auto *spin = Get<wxSpinCtrl>(field.name))
            spin->SetValue(SpinValue(field, options));
    for (const CheckField &field : generalChecks)
        if (auto *check = Get<wxCheckBox>(field.name))
            check->SetValue(options.*field.member);
}

void mBoxOptionsForm::FillPaths(const mOptions &options) {
    // ChangeValue, unlike SetValue, sends no text event, so filling the page does not look like
    // typing.
    for (const TextField &field : pathTexts)
        if (auto *text = Get<wxTextCtrl>(field.name))
            text->ChangeValue(options.*field.member);
    if (auto *text = Get<wxTextCtrl>("edtdestination"))
        text->ChangeValue(options.dirDestination);
    if (auto *text = Get<wxTextCtrl>("edttemppath"))
        text->ChangeValue(options.downloadPartsDefaultDir);
    // No separate flag records the choice: an empty directory stands for the default. The radio
    // button is derived from it here, and ReadPaths turns the button back into an empty or a
    // filled text.
    const bool own = !options.downloadPartsDefaultDir.empty();
    if (auto *radio = Get<wxRadioButton>(own ? "optusertemp" : "optdefaulttemp"))
        radio->SetValue(true);
}

void mBoxOptionsForm::FillProxy(const mOptions &options) {
    const mProxySettings proxy = options.GetProxy();
    if (auto *check = Get<wxCheckBox>("chkproxy"))
        check->SetValue(proxy.use);
    if (auto *text = Get<wxTextCtrl>("edtproxyserver"))
        text->ChangeValue(proxy.server);
    if (auto *text = Get<wxTextCtrl>("edtproxyport"))
        text->ChangeValue(proxy.port);
    // Without a user there is no authorization for the marker to represent, so the user and
    // password boxes stay as loaded.
    if (proxy.username.empty())
        return;
    if (auto *text = Get<wxTextCtrl>("edtproxyusername"))
        text->ChangeValue(proxy.username);
    if (auto *text = Get<wxTextCtrl>("edtproxypassword"))
        text->ChangeValue(PROXY_PASSWORD_PLACEHOLDER);
}

void mBoxOptionsForm::FillGraph(const mOptions &options) {
    for (const SpinField &field : graphSpins)
        if (auto *spin = Get<wxSpinCtrl>(field.name))
            spin->SetValue(SpinValue(field, options));
    // No Refresh is needed, since the dialog is filled before it is shown and its first paint uses
    // these colours.
    for (const ColourField &field : colours)
        if (auto *panel = Get<mBoxOptionsColorPanel>(field.name))
            panel->colour = ToWxColour(options.*field.member);
}

void mBoxOptionsForm::FillScheduling(const mOptions &options) {
    if (auto *check = Get<wxCheckBox>("chkactivatescheduling"))
        check->SetValue(options.activateScheduling);
    struct Moment {
        const wxDateTime &value;
        const char *date, *hour, *minute;
    } moments[] = {{options.schedStartDateTime, "edtstartdate", "spinstarthour", "spinstartminute"},
                   {options.schedFinishDateTime, "edtfinishdate", "spinfinishhour", "spinfinishminute"}};
    for (const Moment &moment : moments) {
        // An unset moment has no date or hour to format, so its controls keep what the description
        // gave them.
        if (!moment.value.IsValid())
            continue;
        // Must be the same format that ScheduleMoment parses, or a Save without edits would lose
        // the date.
        if (auto *text = Get<wxTextCtrl>(moment.date))
            text->ChangeValue(moment.value.Format("%Y/%m/%d"));
        if (auto *spin = Get<wxSpinCtrl>(moment.hour))
            spin->SetValue(moment.value.GetHour());
        if (auto *spin = Get<wxSpinCtrl>(moment.minute))
            spin->SetValue(moment.value.GetMinute());
    }
    if (auto *combo = Get<wxComboBox>("comboweekdays")) {
        // Cleared first, so that a second Fill, or items in the description, do not double the
        // days.
        combo->Clear();
        for (int day = 0; day < 7; ++day)
            combo->Append(mExceptionEntry::DayNameOf(day));
        combo->SetSelection(0);
    }
    if (auto *list = Get<wxListBox>("lstexceptionlist")) {
        list->Clear();
        // Inserting at row 0 turns the order round: active slots 0 and 1 holding A and B appear as
        // B, A. Inactive slots get no row.
        for (const mScheduleException &exception : options.scheduleException)
            if (exception.isActive != 0)
                list->Insert(mExceptionEntry::Format(exception), 0);
    }
}

void mBoxOptionsForm::FillBandwidth(const mOptions &options) {
    // A mode other than the two named ones is shown as unlimited. The spin is filled in every
    // mode, so the stored limit stays visible while it is not in use.
    const int mode = options.bandWidthOption;
    const char *selected = mode == BANDWIDTH_PER_DOWNLOAD ? "optbandwidthindependently"
                           : mode == BANDWIDTH_GENERAL    ? "optbandwidthcustom"
                                                          : "optbandwidthunlimited";
    if (auto *radio = Get<wxRadioButton>(selected))
        radio->SetValue(true);
    if (auto *spin = Get<wxSpinCtrl>("spinbandwithcustom"))
        spin->SetValue(static_cast<int>(options.bandWidthGeneral.load()));
}

// Gives an invalid moment when the text is missing or does not parse, which callers treat as "not
// set". For example "2030/03/05" with spins 14 and 30 gives 5 March 2030, 14:30:00.000. A missing
// spin counts as 0.
wxDateTime mBoxOptionsForm::ScheduleMoment(const char *dateField, const char *hourSpin, const char *minuteSpin) const {
    auto *text = Get<wxTextCtrl>(dateField);
    wxDateTime moment;
    wxString::const_iterator end;
    if (!text || !moment.ParseFormat(text->GetValue(), "%Y/%m/%d", wxDateTime::Today(), &end))
        return wxDateTime();
    auto *hour = Get<wxSpinCtrl>(hourSpin);
    auto *minute = Get<wxSpinCtrl>(minuteSpin);
    moment.SetHour(static_cast<wxDateTime::wxDateTime_t>(hour ? hour->GetValue() : 0));
    moment.SetMinute(static_cast<wxDateTime::wxDateTime_t>(minute ? minute->GetValue() : 0));
    moment.SetSecond(0);
    moment.SetMillisecond(0);
    return moment;
}

// Changes no settings, but may turn the page and select a row. Checking stops at the first fault,
// so the user meets them one at a time.
wxString mBoxOptionsForm::Problem() const {
    auto *scheduling = Get<wxCheckBox>("chkactivatescheduling");
    // The dates matter only while scheduling is switched on; with it off, an incomplete pair can
    // be saved. The exceptions below are checked either way.
    if (scheduling && scheduling->GetValue()) {
        const wxDateTime start = ScheduleMoment("edtstartdate", "spinstarthour", "spinstartminute");
        const wxDateTime finish = ScheduleMoment("edtfinishdate", "spinfinishhour", "spinfinishminute");
        // Validity is tested before the comparison, which needs two valid moments. The comparison
        // is strict: a start and finish both at 08:00 on one day are refused.
        if (!start.IsValid() || !finish.IsValid() || !finish.IsLaterThan(start)) {
            ShowPage(PAGE_SCHEDULING);
            return _("Scheduling cannot be activated: its finish must be later than its start.");
        }
    }
    if (auto *list = Get<wxListBox>("lstexceptionlist")) {
        for (unsigned row = 0; row < list->GetCount(); ++row) {
            mScheduleException parsed;
            // ReadScheduling ignores the result of ReadInto, so an unreadable line has to be
            // caught here. `parsed` is only scratch space.
            if (!mExceptionEntry::ReadInto(list->GetString(row), parsed)) {
                ShowPage(PAGE_SCHEDULING);
                // With the faulty row selected, the Remove button deletes it straight away.
                list->SetSelection(static_cast<int>(row));
                return _("This schedule exception cannot be read:") + "\n" + list->GetString(row) + "\n" +
                       _("Remove it and add it again.");
            }
        }
    }
    return wxString();
}

void mBoxOptionsForm::ShowPage(int page) const {
    // A missing notebook or page is passed over; Problem still returns its message.
    if (auto *notebook = Get<wxNotebook>("notebookoption01"))
        if (page < static_cast<int>(notebook->GetPageCount()))
            notebook->SetSelection(page);
}

mBoxOptionsForm::Notices mBoxOptionsForm::Read(mOptions &options) const {
    ReadGeneral(options);
    ReadPaths(options);
    ReadGraph(options);
    ReadScheduling(options);
    ReadBandwidth(options);
    // No page depends on what another one read. The proxy comes last because its notices are the
    // result.
    return ReadProxy(options);
}

void mBoxOptionsForm::ReadGeneral(mOptions &options) const {
    for (const SpinField &field : generalSpins)
        if (auto *spin = Get<wxSpinCtrl>(field.name))
            SetSpinValue(field, options, spin->GetValue());
    for (const CheckField &field : generalChecks)
        if (auto *check = Get<wxCheckBox>(field.name))
            options.*field.member = check->GetValue();
}

void mBoxOptionsForm::ReadPaths(mOptions &options) const {
    for (const TextField &field : pathTexts)
        if (auto *text = Get<wxTextCtrl>(field.name))
            options.*field.member = text->GetValue();
    if (auto *text = Get<wxTextCtrl>("edtdestination")) {
        // lastDestination follows only a real change. With "/a" as the destination and "/b" as the
        // last one used, saving untouched keeps "/b", while editing to "/c" sets both to "/c".
        if (text->GetValue() != options.dirDestination) {
            options.dirDestination = text->GetValue();
            options.lastDestination = text->GetValue(); // stored by the new-download routine
        }
    }
    auto *useDestination = Get<wxRadioButton>("optdefaulttemp");
    auto *own = Get<wxTextCtrl>("edttemppath");
    // The default choice wins over text left in the box. Choosing an own directory but leaving the
    // box empty also stores an empty text, so the next Fill shows the default again.
    options.downloadPartsDefaultDir = (useDestination && useDestination->GetValue()) || !own ? wxString()
                                                                                            : own->GetValue();
}

void mBoxOptionsForm::ReadGraph(mOptions &options) const {
    for (const SpinField &field : graphSpins)
        if (auto *spin = Get<wxSpinCtrl>(field.name))
            SetSpinValue(field, options, spin->GetValue());
    // A panel that never received a colour hands back an unset one, so an unset colour survives
    // Fill and Read.
    for (const ColourField &field : colours)
        if (auto *panel = Get<mBoxOptionsColorPanel>(field.name))
            options.*field.member = FromWxColour(panel->colour);
}

void mBoxOptionsForm::ReadScheduling(mOptions &options) const {
    // Both moments are stored even with scheduling off, so the dates are there when it is switched
    // on later. A date that does not parse replaces the stored one with an invalid moment.
    options.schedStartDateTime = ScheduleMoment("edtstartdate", "spinstarthour", "spinstartminute");
    options.schedFinishDateTime = ScheduleMoment("edtfinishdate", "spinfinishhour", "spinfinishminute");
    // Row j (from the top) becomes slot j; slots without a row go out of use.
    auto *list = Get<wxListBox>("lstexceptionlist");
    const unsigned rows = list ? list->GetCount() : 0;
    for (unsigned slot = 0; slot < mExceptionEntry::MAX_ENTRIES; ++slot)
        mExceptionEntry::ReadInto(slot < rows ? list->GetString(slot) : wxString(), options.scheduleException[slot]);
    // Set on every Save, whether or not the list was edited.
    options.exceptionsChanged = true;
    auto *check = Get<wxCheckBox>("chkactivatescheduling");
    // Repeats the condition checked in Problem, so the stored switch is on only with a start and a
    // later finish. A missing check box counts as off.
    options.activateScheduling = check && check->GetValue() && options.schedStartDateTime.IsValid() &&
                                 options.schedFinishDateTime.IsLaterThan(options.schedStartDateTime);
}

void mBoxOptionsForm::ReadBandwidth(mOptions &options) const {
    auto *independently = Get<wxRadioButton>("optbandwidthindependently");
    auto *custom = Get<wxRadioButton>("optbandwidthcustom");
    // The limit is read only in the general mode; a number typed while another mode is chosen is
    // dropped and the stored one stays. With neither button set, the mode becomes unlimited.
    if (independently && independently->GetValue()) {
        options.bandWidthOption = BANDWIDTH_PER_DOWNLOAD;
    } else if (custom && custom->GetValue()) {
        options.bandWidthOption = BANDWIDTH_GENERAL;
        if (auto *spin = Get<wxSpinCtrl>("spinbandwithcustom"))
            options.bandWidthGeneral = spin->GetValue();
    } else {
        options.bandWidthOption = BANDWIDTH_UNLIMITED;
    }
}

mBoxOptionsForm::Notices mBoxOptionsForm::ReadProxy(mOptions &options) const {
    Notices notices;
    // Starts from the stored values and hands the whole set back through SetProxy, so what the
    // page does not change is carried over.
    mProxySettings proxy = options.GetProxy();
    auto *check = Get<wxCheckBox>("chkproxy");
    proxy.use = check && check->GetValue();
    // Switching the proxy off forgets the user and the authorization, while the stored server and
    // port stay and edits to them are ignored. Using a proxy user again therefore needs the
    // password again.
    if (!proxy.use) {
        proxy.username.clear();
        proxy.authString.clear();
        options.SetProxy(proxy);
        return notices;
    }
    auto text = [this](const char *name) {
        auto *control = Get<wxTextCtrl>(name);
        return control ? control->GetValue() : wxString();
    };
    // Has to be taken before the username is overwritten below, or a change of user could not be
    // noticed.
    const wxString previousUser = proxy.username;
    proxy.server = text("edtproxyserver");
    proxy.port = text("edtproxyport");
    proxy.username = text("edtproxyusername");
    const wxString password = text("edtproxypassword");
    // With "u1" stored: an empty user clears the authorization; "u1" with the marker untouched
    // keeps it, as no branch applies; "u1" with a typed password builds a new one; "u2" with the
    // marker clears it and asks for the password. An emptied password box also differs from the
    // marker, so it builds an authorization with an empty password.
    if (proxy.username.empty()) {
        proxy.authString.clear();
    } else if (password != PROXY_PASSWORD_PLACEHOLDER) {
        proxy.authString = MyUtilFunctions::GenerateAuthString(proxy.username, password);
    } else if (proxy.username != previousUser) {
        // The stored authorization is the old user's: it never goes out
        // under the new name.
        proxy.authString.clear();
        notices.proxyPasswordNeeded = true;
    }
    options.SetProxy(proxy);
    return notices;
}
