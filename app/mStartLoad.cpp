/*
 * Loads the download list on a worker thread while Await() keeps the window drawing, polls `done`
 * and then joins the worker.
 */
#include "app/mStartLoad.h"

#include "model/mDownloadList.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <memory>

mStartLoad::mStartLoad(mDownloadList &list)
    : worker([this, &list] {
          list.LoadDownloadListFromDisk();
          // Set after the load, so Await() cannot return with a half-filled list.
          done = true;
      }) {}

mStartLoad::~mStartLoad() {
    // After Await() the thread is already joined, and a second join would throw.
    if (worker.joinable())
        worker.join();
}

bool mStartLoad::Await(wxWindow *window) {
    bool closeAsked = false;
    auto holdClose = [&closeAsked](wxCloseEvent &event) {
        if (!event.CanVeto()) {
            // A close that cannot be vetoed goes on to the window's own handler.
            event.Skip();
            return;
        }
        closeAsked = true;
        event.Veto();
    };
    window->Bind(wxEVT_CLOSE_WINDOW, holdClose);

    // The start runs before the main loop: a loop of its own lets the
    // toolkit's drawing events through, and only those.
    wxEventLoopBase *loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> own;
    if (!loop) {
        own.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = own.get();
    }
    wxEventLoopActivator active(loop);
    while (!done) {
        loop->YieldFor(wxEVT_CATEGORY_UI);
        wxMilliSleep(5);
    }
    window->Unbind(wxEVT_CLOSE_WINDOW, holdClose);
    worker.join();
    return closeAsked;
}
