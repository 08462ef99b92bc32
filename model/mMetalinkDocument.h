#ifndef TARNVALE_MODEL_MMETALINKDOCUMENT_H
#define TARNVALE_MODEL_MMETALINKDOCUMENT_H

#include "model/mMetalinkData.h"

#include <wx/arrstr.h>
#include <wx/xml/xml.h>

// Reads the file entries of a metalink document (version 3 layout), written
// without a namespace prefix or with a prefix bound to the version 3
// namespace. The reader itself reports nothing but its results.
class mMetalinkDocument : public wxXmlDocument {
public:
    // Deepest element nesting that is loaded; a metalink document needs five.
    static constexpr int MAX_NESTING = 256;

    mMetalinkDocument() = default;
    ~mMetalinkDocument() override;

    // The base class's loading, after a look at the whole text: a document
    // nested deeper than MAX_NESTING is refused before any tree is built,
    // because the toolkit frees its trees recursively. Loading by file name
    // comes through here as well.
    using wxXmlDocument::Load;
    bool Load(wxInputStream &stream, const wxString &encoding = "UTF-8",
              int flags = wxXMLDOC_NONE) override;
    // True when the last Load refused the document for its nesting.
    bool TooDeeplyNested() const { return tooDeep; }

    // Number of file entries when entry `wanted` was read and gave at least
    // one accepted address, else 0. Clear `data` before calling.
    int GetMetalinkData(mMetalinkData *data, int wanted);

    // Number of file elements in the document's "files" elements, whether
    // or not they name an address.
    int CountFileEntries() const;

    // Reads one file element; 1 when at least one address was accepted.
    int GetFileData(mMetalinkData *data, wxXmlNode *file);

    // The types ("md5", "sha1") of the digests that the last reading
    // ignored because their text was no digest of that type.
    const wxArrayString &IgnoredDigests() const { return ignoredDigests; }

    // The node's content trimmed at both ends; "" for a missing node.
    static wxString GetContent(wxXmlNode *node);

private:
    bool tooDeep = false;
    wxArrayString ignoredDigests;
};

#endif
