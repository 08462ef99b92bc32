/*
 * Builds a real main window from the XML resources for view tests and joins its views through one
 * context. The context points at the options, downloads and pop-up menu held by the TestWindow,
 * and the graph gets its points from there too. A global GoogleTest environment registers the
 * resources before the tests run, so a TestWindow must not be created during static
 * initialisation. Tests then add records, let events run and read menu, tool and status state back
 * by resource name or field number.
 */
#include "ViewTestSupport.h"

#include "resources/InitXmlResource.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

namespace {

// The built-in descriptions and images, registered once for the whole run
// as the program's start-up does.
class ResourceEnvironment : public testing::Environment {
    void SetUp() override { InitXmlResource(); }
};

// GoogleTest takes ownership of the environment and deletes it. Registration happens during static
// initialisation, but SetUp waits until RUN_ALL_TESTS.
const testing::Environment *const environment = testing::AddGlobalTestEnvironment(new ResourceEnvironment);

} // namespace

TestWindow::TestWindow() : frame(new wxFrame), images(16, 16, true, 1) {
    EXPECT_TRUE(wxXmlResource::Get()->LoadFrame(frame, nullptr, "mainframe"));
    frame->SetSize(800, 600);
    if (wxMenuBar *bar = wxXmlResource::Get()->LoadMenuBar("menubar"))
        frame->SetMenuBar(bar);
    EXPECT_TRUE(wxXmlResource::Get()->LoadToolBar(frame, "toolbar"));
    // The order matters: mFinishedList::RowOf uses a status number directly as an index into this
    // list.
    for (const char *name : {"stop_png", "start_png", "completed_png", "error_png", "scheduled_png", "schedule_png"})
        images.Add(wxXmlResource::Get()->LoadBitmap(name));
    struct Item {
        const char *name;
        const char *label;
    };
    // An entry with a null name becomes a separator.
    for (const Item &item : {Item{"menuschedule", "Schedule Download"}, Item{"menustart", "Start Download"},
                             Item{"menustop", "Stop Download"}, Item{"menuremove", "Remove Download"},
                             Item{"menuproperties", "Properties of Download"}, Item{nullptr, nullptr},
                             Item{"menucopyurl", "Copy URL"}, Item{"menucopydownloaddata", "Copy Download Data"},
                             Item{"menumd5", "Check Integrity"},
                             Item{"menuopendestination", "Open Destination Directory"}, Item{nullptr, nullptr},
                             Item{"menumove", "Move File"}, Item{"menuagain", "Download File Again"}}) {
        if (item.name)
            popupMenu.Append(XRCID(item.name), item.label);
        else
            popupMenu.AppendSeparator();
    }
    options.Load();
    downloads.DeleteContents(true);
    points.DeleteContents(true);

    // The context holds addresses of members, so this object must stay where it is while the views
    // use it. The two lambdas read their member when called, so a test can change statusMessage or
    // mayHide later.
    context.frame = frame;
    context.options = &options;
    context.downloadList = &downloads;
    context.popupMenu = &popupMenu;
    context.statusMessage = [this] { return statusMessage; };
    context.mayHide = [this] { return mayHide; };
    InProgress()->SetContext(&context);
    Finished()->SetContext(&context);
    Graph()->SetContext(&context);
    Graph()->points = &points;
    Bar()->SetContext(&context);
}

TestWindow::~TestWindow() {
    frame->Destroy();
    wxTheApp->ProcessIdle(); // deletes the frame before the context goes
}

mDownloadFile *TestWindow::AddRecord(const wxString &url, bool onTop) {
    auto *urls = new mUrlList;
    urls->Append(new mUrlName(url));
    return downloads.NewDownloadRegister(urls, "/home/u/dl", "", -1, 1, "", "", "", "", "", 0, 0, onTop ? 1 : 0);
}

bool TestWindow::MenuEnabled(const char *name) const { return frame->GetMenuBar()->IsEnabled(XRCID(name)); }

bool TestWindow::ToolEnabled(const char *name) const { return frame->GetToolBar()->GetToolEnabled(XRCID(name)); }

bool TestWindow::PopupEnabled(const char *name) const { return popupMenu.IsEnabled(XRCID(name)); }

wxString TestWindow::StatusText(int field) const { return frame->GetStatusBar()->GetStatusText(field); }

void TestWindow::ShowAndWait() {
    frame->Move(460, 400);
    frame->Show();
    // Show returns before layout is complete, so the wait looks for a visible in-progress list
    // more than 50 pixels high.
    RunEventsFor(2000, [this] { return InProgress()->GetSize().y > 50 && InProgress()->IsShownOnScreen(); });
    RunEventsFor(200);
}

void RemoveBars(wxFrame *frame) {
    wxMenuBar *menu = frame->GetMenuBar();
    // Each bar is fetched, detached and only then deleted, so the frame is not left pointing at a
    // deleted bar. A bar that is absent gives null, and deleting null does nothing.
    frame->SetMenuBar(nullptr);
    delete menu;
    wxToolBar *tools = frame->GetToolBar();
    frame->SetToolBar(nullptr);
    delete tools;
    wxStatusBar *status = frame->GetStatusBar();
    frame->SetStatusBar(nullptr);
    delete status;
}
