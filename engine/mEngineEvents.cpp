/*
 * Defines each event type once, its number allocated at program start-up.
 */
#include "engine/mEngineEvents.h"

wxDEFINE_EVENT(wxEVT_OPEN_URL, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_NEW_DOWNLOAD, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_NEW_RELEASE, wxThreadEvent);
wxDEFINE_EVENT(wxEVT_RELAYOUT_REQUEST, wxThreadEvent);
