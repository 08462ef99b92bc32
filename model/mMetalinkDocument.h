#ifndef TARNVALE_MODEL_MMETALINKDOCUMENT_H
#define TARNVALE_MODEL_MMETALINKDOCUMENT_H

#include "model/mMetalinkData.h"

#include <wx/xml/xml.h>

// Reads the file entries of a metalink document (version 3 layout). Loading
// is the base class's; the reader itself reports nothing but its results.
class mMetalinkDocument : public wxXmlDocument {
public:
    using wxXmlDocument::wxXmlDocument;
    ~mMetalinkDocument() override;

    // Number of file entries when entry `wanted` was read and gave at least
    // one accepted address, else 0. Clear `data` before calling.
    int GetMetalinkData(mMetalinkData *data, int wanted);

    // Reads one file element; 1 when at least one address was accepted.
    int GetFileData(mMetalinkData *data, wxXmlNode *file);

    // The node's content trimmed at both ends; "" for a missing node.
    static wxString GetContent(wxXmlNode *node);
};

#endif
