#include "model/mMetalinkDocument.h"

#include "model/MyUtilFunctions.h"

#include <climits>

namespace {

// Element names are matched without regard to letter case.
wxString NameOf(const wxXmlNode *node) {
    return node->GetName().Lower();
}

bool IsElement(const wxXmlNode *node, const char *lowerName) {
    return node->GetType() == wxXML_ELEMENT_NODE && NameOf(node) == lowerName;
}

// The text of an element: its text and CDATA children up to the first inner
// element, trimmed. Comments and processing instructions are passed over,
// so "<size><!-- bytes -->1234</size>" reads 1234, not the comment.
wxString TextOf(const wxXmlNode *element) {
    wxString text;
    for (wxXmlNode *child = element->GetChildren(); child; child = child->GetNext()) {
        const wxXmlNodeType type = child->GetType();
        if (type == wxXML_ELEMENT_NODE)
            break;
        if (type == wxXML_TEXT_NODE || type == wxXML_CDATA_SECTION_NODE)
            text << child->GetContent();
    }
    return text.Trim(true).Trim(false);
}

bool Accepted(const mUrlName &url) {
    return url.IsComplete() && !url.GetFullRealName().Contains(".torrent") && url.Type() != -1;
}

} // namespace

mMetalinkDocument::~mMetalinkDocument() = default;

wxString mMetalinkDocument::GetContent(wxXmlNode *node) {
    if (!node)
        return wxString();
    wxString content = node->GetContent();
    return content.Trim(true).Trim(false);
}

int mMetalinkDocument::GetMetalinkData(mMetalinkData *data, int wanted) {
    wxXmlNode *root = GetRoot();
    if (!data || !root || NameOf(root) != "metalink" || !root->GetChildren())
        return 0;

    int counter = 0;
    for (wxXmlNode *child = root->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, "publisher")) {
            for (wxXmlNode *item = child->GetChildren(); item; item = item->GetNext()) {
                if (IsElement(item, "name"))
                    data->publisherName = TextOf(item);
                else if (IsElement(item, "url"))
                    data->publisherUrl = TextOf(item);
            }
        } else if (IsElement(child, "description")) {
            data->description = TextOf(child);
        } else if (IsElement(child, "files")) {
            // The counter runs on across several "files" elements; one that
            // does not hold the wanted entry resets it.
            bool found = false;
            bool cut = false;
            for (wxXmlNode *file = child->GetChildren(); file; file = file->GetNext()) {
                if (!IsElement(file, "file"))
                    continue;
                if (counter == wanted) {
                    if (!GetFileData(data, file)) {
                        counter = 0;
                        cut = true;
                        break;
                    }
                    found = true;
                }
                if (counter == INT_MAX) // no document is that long; stay defined
                    return 0;
                ++counter;
            }
            if (!cut && !found)
                counter = 0;
        }
    }
    return counter;
}

int mMetalinkDocument::GetFileData(mMetalinkData *data, wxXmlNode *file) {
    if (!data || !file)
        return 0;
    // Kept as written: the caller makes a safe name of it before use.
    data->fileName = file->GetAttribute("name", wxString()).Trim(true).Trim(false);

    bool accepted = false;
    for (wxXmlNode *child = file->GetChildren(); child; child = child->GetNext()) {
        if (IsElement(child, "version")) {
            data->version = TextOf(child);
        } else if (IsElement(child, "language")) {
            data->language = TextOf(child);
        } else if (IsElement(child, "os")) {
            data->os = TextOf(child);
        } else if (IsElement(child, "size")) {
            data->size = MyUtilFunctions::wxstrtolonglong(TextOf(child));
        } else if (IsElement(child, "verification")) {
            for (wxXmlNode *hash = child->GetChildren(); hash; hash = hash->GetNext()) {
                if (!IsElement(hash, "hash"))
                    continue;
                const wxString type = hash->GetAttribute("type", wxString()).Lower();
                if (type == "md5")
                    data->md5 = TextOf(hash);
                else if (type == "sha1")
                    data->sha1 = TextOf(hash);
            }
        } else if (IsElement(child, "resources")) {
            for (wxXmlNode *item = child->GetChildren(); item; item = item->GetNext()) {
                if (!IsElement(item, "url"))
                    continue;
                mUrlName url(TextOf(item));
                if (Accepted(url)) {
                    data->urlList.Append(new mUrlName(url));
                    accepted = true;
                }
            }
        }
    }
    return accepted ? 1 : 0;
}
