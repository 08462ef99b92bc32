#ifndef TARNVALE_TESTS_VIEWS_VIEWTESTSUPPORT_H
#define TARNVALE_TESTS_VIEWS_VIEWTESTSUPPORT_H

#include "model/mDownloadList.h"
#include "model/mOptions.h"
#include "support/GuiEvents.h"
#include "support/WxPrint.h"
#include "views/mFinishedList.h"
#include "views/mGraph.h"
#include "views/mGraphPoints.h"
#include "views/mInProgressList.h"
#include "views/mProgressBar.h"
#include "views/mViewContext.h"

#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <memory>

// The main window as the views see it, built from the real descriptions:
// the frame "mainframe" with its menu bar and tool bar, the six status
// images, a pop-up menu with the main window's items, the settings record
// with its defaults and an owning download list, all in one context.
class TestWindow {
public:
    TestWindow();
    ~TestWindow();

    template <class T> T *Find(const char *name) const {
        return wxDynamicCast(frame->FindWindow(XRCID(name)), T);
    }
    mInProgressList *InProgress() const { return Find<mInProgressList>("inprogresslist"); }
    mFinishedList *Finished() const { return Find<mFinishedList>("finishedlist"); }
    mGraph *Graph() const { return Find<mGraph>("graphpanel"); }
    mProgressBar *Bar() const { return Find<mProgressBar>("progressbar"); }

    // A stopped record of one address, appended to the download list (put
    // in front with onTop).
    mDownloadFile *AddRecord(const wxString &url, bool onTop = false);

    // Whether a menu item (by resource name) of the menu bar is enabled.
    bool MenuEnabled(const char *name) const;
    bool ToolEnabled(const char *name) const;
    bool PopupEnabled(const char *name) const;
    wxString StatusText(int field) const;

    // Shows the frame (800 x 600, at 460, 400) and waits until it is laid out.
    void ShowAndWait();

    wxFrame *frame;
    wxImageList images;
    wxMenu popupMenu;
    mOptions options;
    mDownloadList downloads;
    mGraphPoints points;
    wxString statusMessage;
    bool mayHide = true;
    mViewContext context;
};

// Takes the menu bar, the tool bar and the status bar off the frame.
void RemoveBars(wxFrame *frame);

#endif
