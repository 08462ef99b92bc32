// The main window's own events: minimising to the tray, the View menu's
// toggles and the tool hints in the status bar.
#include "app/mMainFrame.h"

#include "model/mConfiguration.h"
#include "views/mGraph.h"
#include "views/mProgressBar.h"
#include "views/mTaskBarIcon.h"
#include "views/mViewTools.h"

#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/xrc/xmlres.h>

namespace {

// The tools and the hints they show in status field 0, in the tool bar's
// order ("toolclose" serves a tool bar that declares one).
struct mToolHint {
    const char *tool;
    const char *hint;
};

const mToolHint toolHints[] = {
    {"toolnew", wxTRANSLATE("Add new download")},
    {"toolremove", wxTRANSLATE("Remove the selected download")},
    {"toolschedule", wxTRANSLATE("Mark the selected download as scheduled")},
    {"toolstart", wxTRANSLATE("Start the selected download")},
    {"toolstop", wxTRANSLATE("Stop the selected download")},
    {"toolstartall", wxTRANSLATE("Start all downloads")},
    {"toolstopall", wxTRANSLATE("Stop all downloads")},
    {"toolup", wxTRANSLATE("Raise in one level the selected download in the queue")},
    {"tooldown", wxTRANSLATE("Lower in one level the selected download in the queue")},
    {"toolproperties", wxTRANSLATE("Show the properties of the selected download")},
    {"toolclose", wxTRANSLATE("Close the program")},
};

} // namespace

void mMainFrame::OnIconize(wxIconizeEvent &event) {
    if (noTray) {
        event.Skip(); // minimised as usual
        return;
    }
    if (!event.IsIconized() || !taskBarIcon || taskBarIcon->hiddenToTray)
        return;
    if (!taskBarIcon->CanHideToTray()) {
        // No tray to bring the window back from: it stays minimised.
        event.Skip();
        return;
    }
    taskBarIcon->HideToTray();
}

void mMainFrame::OnShowGraph(wxCommandEvent &) {
    options.graphShow = !options.graphShow;
    mConfiguration::Configurations(CONFIG_WRITE, OPT_GRAPH_SHOW_REG, options.graphShow ? 1 : 0);
    ShowHideResizeGraph(options.graphHeight);
}

void mMainFrame::ShowHideResizeGraph(int previousHeight) {
    if (previousHeight != options.graphHeight) {
        // Hidden at the height it was shown with, so the splitter gets back
        // what it gave.
        const int height = options.graphHeight;
        options.graphHeight = previousHeight;
        graph->Hide();
        options.graphHeight = height;
        if (options.graphShow)
            graph->Show(true);
        return;
    }
    if (options.graphShow)
        graph->Show(true);
    else
        graph->Hide();
}

void mMainFrame::OnShowProgressBar(wxCommandEvent &) {
    if (options.progressBarShow) {
        options.progressBarShow = false;
        progressBar->Hide();
    } else {
        options.progressBarShow = true;
        progressBar->Show(true);
    }
    mConfiguration::Configurations(CONFIG_WRITE, OPT_PROGRESS_BAR_SHOW_REG, options.progressBarShow ? 1 : 0);
}

void mMainFrame::OnDetails(wxCommandEvent &) {
    auto *splitter = mViewTools::FindChild<wxSplitterWindow>(this, "splitter01");
    wxWindow *list = mViewTools::FindChild(this, "inprogresslist");
    wxWindow *details = mViewTools::FindChild(this, "panelmessages01");
    if (!splitter || !list || !details)
        return;
    if (splitter->IsSplit()) {
        splitter->Unsplit(details);
        return;
    }
    details->Show(true);
    splitter->SplitHorizontally(list, details, 0);
}

void mMainFrame::OnToolMouseMove(wxCommandEvent &event) {
    if (!statusBar)
        return;
    for (const mToolHint &tool : toolHints) {
        if (event.GetInt() == XRCID(tool.tool)) {
            SetStatusText(wxGetTranslation(tool.hint), 0);
            return;
        }
    }
    SetStatusText(statusMessage, 0);
}
