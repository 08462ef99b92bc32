#include "model/mMetalinkDocument.h"

#include "model/MyUtilFunctions.h"

#include <wx/mstream.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Prefixed element names count when their prefix stands for this namespace.
const wxString METALINK3_NAMESPACE = "http://www.metalinker.org/";

// The name an element is matched by: lower-cased, so that any letter case
// matches, and without its prefix when the prefix is bound to the metalink
// namespace. Other prefixed names keep their prefix and match nothing.
wxString NameOf(const wxXmlNode *node) {
    const wxString name = node->GetName();
    wxString local;
    const wxString prefix = name.BeforeFirst(':', &local);
    if (local.empty())
        return name.Lower();
    for (const wxXmlNode *scope = node; scope; scope = scope->GetParent()) {
        wxString uri;
        if (scope->GetAttribute("xmlns:" + prefix, &uri))
            return uri == METALINK3_NAMESPACE ? local.Lower() : name.Lower();
    }
    return name.Lower();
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

// A "type" other than http or ftp (bittorrent, magnet, ed2k...) names no
// mirror of the file, whatever the address looks like.
bool IsMirrorType(const wxXmlNode *url) {
    const wxString type = url->GetAttribute("type", wxString()).Trim(true).Trim(false).Lower();
    return type.empty() || type == "http" || type == "ftp";
}

// A torrent file is no mirror: a file name, with or without its query,
// that ends in ".torrent" in any letter case.
bool NamesATorrent(const mUrlName &url) {
    return url.GetFullName().Lower().EndsWith(".torrent") ||
           url.GetFullRealName().Lower().EndsWith(".torrent");
}

bool Accepted(const mUrlName &url) {
    return url.IsComplete() && !NamesATorrent(url) && url.Type() != -1;
}

bool IsHexDigits(const wxString &text, size_t digits) {
    if (text.length() != digits)
        return false;
    for (wxUniChar c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

std::string ReadAll(wxInputStream &stream) {
    std::string bytes;
    std::vector<char> buffer(64 * 1024);
    do {
        stream.Read(buffer.data(), buffer.size());
        bytes.append(buffer.data(), stream.LastRead());
    } while (stream.LastRead() > 0);
    return bytes;
}

// The text as code units in which the markup characters are plain ASCII:
// its bytes, or the 16-bit units of UTF-16 (a byte-order mark, or "<" as
// the first unit, as the parser detects it).
std::u16string CodeUnits(const std::string &bytes) {
    const auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const size_t n = bytes.size();
    const bool little = n >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == '<' && at(1) == 0));
    const bool big = n >= 2 && ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0 && at(1) == '<'));
    std::u16string units;
    if (little || big) {
        units.reserve(n / 2);
        for (size_t i = 0; i + 1 < n; i += 2)
            units += static_cast<char16_t>(little ? at(i) | at(i + 1) << 8 : at(i) << 8 | at(i + 1));
    } else {
        units.reserve(n);
        for (size_t i = 0; i < n; ++i)
            units += static_cast<char16_t>(at(i));
    }
    return units;
}

// Finds the nesting of elements in an XML text as its parser sees it,
// without building anything: comments, CDATA sections, processing
// instructions and the document type declaration (with its internal
// subset) hold no elements, and a quoted attribute value may hold ">".
class NestingScan {
public:
    explicit NestingScan(const std::u16string &text) : text(text) {}

    bool DeeperThan(int bound) {
        int depth = 0;
        while ((at = text.find(u'<', at)) != std::u16string::npos) {
            if (Skip(u"<!--"))
                SkipPast(u"-->");
            else if (Skip(u"<![CDATA["))
                SkipPast(u"]]>");
            else if (Skip(u"<?"))
                SkipPast(u"?>");
            else if (Skip(u"<!"))
                SkipDeclaration();
            else if (Skip(u"</")) {
                SkipTag();
                depth = depth > 0 ? depth - 1 : 0;
            } else {
                ++at;
                if (!SkipTag() && ++depth > bound)
                    return true;
            }
        }
        return false;
    }

private:
    bool Skip(std::u16string_view opening) {
        if (text.compare(at, opening.size(), opening) != 0)
            return false;
        at += opening.size();
        return true;
    }

    void SkipPast(std::u16string_view closing) {
        const size_t found = text.find(closing, at);
        at = found == std::u16string::npos ? text.size() : found + closing.size();
    }

    // Past the tag's ">"; true when the tag closed itself ("/>").
    bool SkipTag() {
        char16_t quote = 0;
        for (; at < text.size(); ++at) {
            const char16_t c = text[at];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'>')
                return ++at >= 2 && text[at - 2] == u'/';
        }
        return false;
    }

    // Past a "<!DOCTYPE ...>" declaration, its internal subset included.
    void SkipDeclaration() {
        char16_t quote = 0;
        bool subset = false;
        while (at < text.size()) {
            const char16_t c = text[at];
            if (quote) {
                quote = c == quote ? 0 : quote;
            } else if (Skip(u"<!--")) {
                SkipPast(u"-->");
                continue;
            } else if (Skip(u"<?")) {
                SkipPast(u"?>");
                continue;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'[' || c == u']') {
                subset = c == u'[';
            } else if (c == u'>' && !subset) {
                ++at;
                return;
            }
            ++at;
        }
    }

    const std::u16string &text;
    size_t at = 0;
};

} // namespace

mMetalinkDocument::~mMetalinkDocument() = default;

bool mMetalinkDocument::Load(wxInputStream &stream, const wxString &encoding, int flags) {
    const std::string bytes = ReadAll(stream);
    const std::u16string units = CodeUnits(bytes);
    tooDeep = NestingScan(units).DeeperThan(MAX_NESTING);
    if (tooDeep)
        return false;
    wxMemoryInputStream copy(bytes.data(), bytes.size());
    return wxXmlDocument::Load(copy, encoding, flags);
}

wxString mMetalinkDocument::GetContent(wxXmlNode *node) {
    if (!node)
        return wxString();
    wxString content = node->GetContent();
    return content.Trim(true).Trim(false);
}

int mMetalinkDocument::GetMetalinkData(mMetalinkData *data, int wanted) {
    ignoredDigests.clear();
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

int mMetalinkDocument::CountFileEntries() const {
    const wxXmlNode *root = GetRoot();
    if (!root || NameOf(root) != "metalink")
        return 0;
    int count = 0;
    for (const wxXmlNode *files = root->GetChildren(); files; files = files->GetNext()) {
        if (!IsElement(files, "files"))
            continue;
        for (const wxXmlNode *file = files->GetChildren(); file; file = file->GetNext())
            if (IsElement(file, "file") && count < INT_MAX)
                ++count;
    }
    return count;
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
                wxString *digest = type == "md5" ? &data->md5 : type == "sha1" ? &data->sha1 : nullptr;
                const wxString text = TextOf(hash);
                // An empty hash takes nothing away; a text that is no digest
                // would only fail the check once the whole file is fetched.
                if (!digest || text.empty())
                    continue;
                if (IsHexDigits(text, type == "md5" ? 32 : 40))
                    *digest = text;
                else
                    ignoredDigests.Add(type);
            }
        } else if (IsElement(child, "resources")) {
            for (wxXmlNode *item = child->GetChildren(); item; item = item->GetNext()) {
                if (!IsElement(item, "url"))
                    continue;
                mUrlName url(TextOf(item));
                if (IsMirrorType(item) && Accepted(url)) {
                    data->urlList.Append(new mUrlName(url));
                    accepted = true;
                }
            }
        }
    }
    return accepted ? 1 : 0;
}
