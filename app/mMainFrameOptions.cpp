// The options command: the dialog filled from the settings, and on Save the
// settings taken back and stored one key at a time.
#include "app/mMainFrame.h"

#include "app/mTimerRules.h"
#include "dialogs/mBoxOptions.h"
#include "dialogs/mBoxOptionsForm.h"
#include "model/mConfiguration.h"
#include "views/mTaskBarIcon.h"

#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/statusbr.h>
#include <wx/xrc/xmlres.h>


namespace {

// Runs the options dialog and, when it closes with Save, takes its values into options and writes
// them to the configuration. OnOptions fills and shows the dialog, and SaveOptions does the
// saving. The Store functions write what options holds, not what the dialog shows, so the form's
// Read must come before them. They change nothing in options and send nearly every key through the
// Write overloads, which pick the stored type from the argument's type.
void Write(const wxString &key, int value) { mConfiguration::Configurations(CONFIG_WRITE, key, value); }
// Stores 1 or 0 through the int overload. A plain string literal as value would also land here,
// since a pointer converts to bool before it converts to wxString; wrap such a value in wxString.
void Write(const wxString &key, bool value) { Write(key, value ? 1 : 0); }
void Write(const wxString &key, long value) { mConfiguration::Configurations(CONFIG_WRITE, key, value); }
void Write(const wxString &key, const wxString &value) { mConfiguration::Configurations(CONFIG_WRITE, key, value); }

// Whole seconds since 1970; -1 before it or past what the file's readers take.
long StoredMoment(const wxDateTime &moment) {
    // A moment that was never set has no usable value, so it is stored as -1 as well.
    if (!moment.IsValid())
        return -1;
    // wxDateTime counts in milliseconds: 1,500 becomes 1, and -1,500 becomes -1 and is refused
    // below. The largest second accepted is 2147483646.
    const wxLongLong_t seconds = moment.GetValue().GetValue() / 1000;
    return seconds < 0 || seconds >= 2147483647LL ? -1L : static_cast<long>(seconds);
}

void StoreGeneralAndGraph(const mOptions &options) {
    Write(OPT_DIALOG_CLOSE_REG, options.closeDialog);
    Write(OPT_REMEMBER_BOXNEW_OPTIONS_REG, options.rememberBoxNewOptions);
    Write(OPT_DESTINATION_REG, options.dirDestination);
    Write(OPT_BROWSER_PATH_REG, options.browserPath);
    Write(OPT_FILE_MANAGER_PATH_REG, options.fileManagerPath);
    Write(OPT_DOWNLOAD_PARTS_DEFAULT_DIR_REG, options.downloadPartsDefaultDir);
    // The atomic settings are read with load(), one value at a time; the keys together are not a
    // single snapshot.
    Write(OPT_ATTEMPTS_REG, options.attempts.load());
    Write(OPT_ATTEMPTS_TIME_REG, options.attemptsTime.load());
    Write(OPT_SIMULTANEOUS_REG, options.simultaneous);
    Write(OPT_SHUTDOWN_REG, options.shutdown);
    Write(OPT_DISCONNECT_REG, options.disconnect);
    Write(OPT_SHUTDOWN_CMD_REG, options.shutdownCmd);
    Write(OPT_DISCONNECT_CMD_REG, options.disconnectCmd);
    Write(OPT_TIMERINTERVAL_REG, options.timerInterval);
    // The cast selects the long overload.
    Write(OPT_READBUFFERSIZE_REG, static_cast<long>(options.readBufferSize.load()));
    Write(OPT_RESTORE_MAINFRAME_REG, options.restoreMainFrame);
    Write(OPT_HIDE_MAINFRAME_REG, options.hideMainFrame);
    Write(OPT_CHECK_FOR_UPDATES_REG, options.checkForUpdates);
    Write(OPT_GRAPH_SHOW_REG, options.graphShow);
    Write(OPT_GRAPH_HOWMANYVALUES_REG, options.graphHowManyValues);
    Write(OPT_GRAPH_REFRESHTIME_REG, options.graphRefreshTime);
    Write(OPT_GRAPH_SCALE_REG, options.graphScale);
    Write(OPT_GRAPH_TEXTAREA_REG, options.graphTextArea);
    Write(OPT_GRAPH_HEIGHT_REG, options.graphHeight);
    Write(OPT_GRAPH_SPEEDFONTSIZE_REG, options.graphSpeedFontSize);
    Write(OPT_GRAPH_LINEWIDTH_REG, options.graphLineWidth);
}

void StoreColours(const mOptions &options) {
    Write(OPT_GRAPH_COLORBACK_REG, mOptions::ColourText(options.graphBackgroundColor));
    Write(OPT_GRAPH_COLORGRID_REG, mOptions::ColourText(options.graphGridColor));
    Write(OPT_GRAPH_COLORLINE_REG, mOptions::ColourText(options.graphLineColor));
    Write(OPT_GRAPH_COLORFONT_REG, mOptions::ColourText(options.graphFontColor));
}

// The slots as the timer will put them into effect: a slot with a line in
// use with its new values, one without out of use with those it has.
void StoreExceptions(const mOptions &options) {
    // The slot number 0 to 8 is appended to each key name. Whether newStart is empty alone decides
    // the slot: if slot 3 has none, its active key gets 0 and its old start, finish and day are
    // written again.
    for (int slot = 0; slot < 9; ++slot) {
        const mScheduleException &entry = options.scheduleException[slot];
        const wxString suffix = wxString::Format("%d", slot);
        const bool used = !entry.newStart.empty();
        Write(OPT_SCHED_SCHEDULEEXCEPTION_ISACTIVE_REG + suffix, used ? 1 : 0);
        Write(OPT_SCHED_SCHEDULEEXCEPTION_START_REG + suffix, used ? entry.newStart : entry.start);
        Write(OPT_SCHED_SCHEDULEEXCEPTION_FINISH_REG + suffix, used ? entry.newFinish : entry.finish);
        Write(OPT_SCHED_SCHEDULEEXCEPTION_DAY_REG + suffix, used ? entry.newDay : entry.day);
    }
}

void StoreScheduleBandAndProxy(const mOptions &options) {
    Write(OPT_SCHED_ACTIVATESCHEDULING_REG, options.activateScheduling);
    Write(OPT_SCHED_STARTDATETIME_REG, StoredMoment(options.schedStartDateTime));
    Write(OPT_SCHED_FINISHDATETIME_REG, StoredMoment(options.schedFinishDateTime));
    Write(OPT_BAND_WIDTH_OPTION_REG, options.bandWidthOption.load());
    Write(OPT_BAND_WIDTH_GENERAL_REG, options.bandWidthGeneral.load());
    options.SaveProxy(); // the authorization value in protected form
}

} // namespace

void mMainFrame::OnOptions(wxCommandEvent &) {
    // Kept from before the dialog, since Read may replace the height and ShowHideResizeGraph needs
    // the earlier one.
    const int previousGraphHeight = options.graphHeight;
    mBoxOptions dialog;
    if (!wxXmlResource::Get()->LoadDialog(&dialog, this, "boxoptions"))
        return;
    mBoxOptionsForm(dialog).Fill(options);
    // Stays false through the saving as well, and is set only after the load has succeeded, so the
    // early return above has nothing to restore.
    mayHide = false;
    const int result = dialog.ShowModal();
    if (result == XRCID("btnoptionsave"))
        SaveOptions(dialog, previousGraphHeight);
    mayHide = true;
}

void mMainFrame::SaveOptions(mBoxOptions &dialog, int previousGraphHeight) {
    // A close during the saving waits for it: the window stays until the
    // last key is written.
    ModalWait wait(this);
    wxProgressDialog progress(_("Updating the configuration..."), _("Updating and saving the configuration..."),
                              100, nullptr,
                              wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    progress.Update(0, wxEmptyString);
    // The notices are held back until the end, so that no message box interrupts the writing.
    const mBoxOptionsForm::Notices notices = mBoxOptionsForm(dialog).Read(options);
    progress.Update(20);
    StoreExceptions(options);
    // Field 2 shows the bandwidth setting, which may just have changed.
    if (statusBar)
        SetStatusText(mTaskBarIcon::BandControlText(options), 2);
    progress.Update(50);
    StoreGeneralAndGraph(options);
    progress.Update(70);
    StoreColours(options);
    progress.Update(90);
    StoreScheduleBandAndProxy(options);
    ShowHideResizeGraph(previousGraphHeight);
    // Reaching the maximum also hides the progress window, because of wxPD_AUTO_HIDE, so it is
    // gone before the message below.
    progress.Update(100);
    if (notices.proxyPasswordNeeded)
        wxMessageBox(_("The proxy user name has changed: enter that user's password in the options to use the "
                       "proxy with it."),
                     _("Information..."), wxOK | wxICON_INFORMATION, this);
}
