#ifndef TARNVALE_ENGINE_MENGINEEVENTS_H
#define TARNVALE_ENGINE_MENGINEEVENTS_H

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

// The payload of wxEVT_NEW_DOWNLOAD. Every text is a deep copy, made on the
// worker, that only the GUI thread touches afterwards.
struct mNewDownloadRequest {
    wxArrayString urls;
    wxString destination;
    int parts = 1;
    wxString user;
    wxString password;
    wxString reference;
    wxString comments;
    wxString command;
};

// Events the worker threads post to the main window's event handler with
// wxQueueEvent (never handled on a worker). They are wxThreadEvents: the base
// toolkit's event for this hop (the command event belongs to the GUI
// library), whose string is a deep copy the GUI thread owns. Bind them with
// wxThreadEventHandler; the integer is GetInt(), a record GetPayload<>().

// Open the event's string (an address) in the browser, after asking.
wxDECLARE_EVENT(wxEVT_OPEN_URL, wxThreadEvent);
// Create a further download of a metalink document: the integer is the file
// index, the payload an mNewDownloadRequest with what the new download takes
// from the originating record, by value (that record may be gone by the time
// the window handles the event).
wxDECLARE_EVENT(wxEVT_NEW_DOWNLOAD, wxThreadEvent);
// A newer release was published: the string is its version.
wxDECLARE_EVENT(wxEVT_NEW_RELEASE, wxThreadEvent);
// A part thread ended: the window lays itself out again.
wxDECLARE_EVENT(wxEVT_RELAYOUT_REQUEST, wxThreadEvent);

#endif
