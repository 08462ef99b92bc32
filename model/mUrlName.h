#ifndef TARNVALE_MODEL_MURLNAME_H
#define TARNVALE_MODEL_MURLNAME_H

#include <wx/list.h>
#include <wx/string.h>

#include <string>

// Address types returned by mUrlName::Type.
enum { HTTP = 1, FTP = 2, LOCAL_FILE = 3 };

// One address of a file, parsed from text as users and browsers write it:
// a missing scheme is completed ("www." -> http, "ftp." -> ftp, "/" or a
// drive letter -> file), a host:port text without scheme becomes http, a
// "#!metalink3!" fragment holds the address of a metalink document, and
// any other fragment is dropped. Addresses are values: copies share nothing.
class mUrlName {
public:
    mUrlName();
    explicit mUrlName(const wxString &text);

    wxString GetFullPath() const;     // the whole address, rebuilt
    wxString GetFullName() const;     // path after its last "/"
    wxString GetFullRealName() const; // GetFullName + "?" + query when present
    wxString GetDir() const;          // path up to and with its last "/"
    wxString GetHost() const;
    wxString GetPort() const;         // the port, else "80"/"21"/"0" by type
    int Type() const;                 // HTTP, FTP, LOCAL_FILE or -1
    bool IsComplete() const;

    // The bytes a component's text stands for: "%XX" escapes decoded, every
    // other character as UTF-8. A "%" without two hex digits stays as it is.
    static std::string DecodeEscapes(const wxString &escaped);

    // Components, as parsed (escaped form).
    wxString GetScheme() const { return scheme; }
    wxString GetUserInfo() const { return userInfo; }
    wxString GetPath() const { return path; }
    wxString GetQuery() const { return query; }
    bool HasScheme() const { return hasScheme; }
    bool HasServer() const { return hasServer; }
    bool HasUserInfo() const { return hasUserInfo; }
    bool HasPort() const { return hasPort; }
    bool HasPath() const { return hasPath; }
    bool HasQuery() const { return hasQuery; }

private:
    void Parse(const wxString &text);
    void Clear();

    wxString scheme, userInfo, server, port, path, query, fragment;
    bool hasScheme = false, hasUserInfo = false, hasServer = false, hasPort = false,
         hasPath = false, hasQuery = false, hasFragment = false;
};

// The mirrors of one download, the resources of a metalink file entry.
// Lists that belong to a record delete their addresses (DeleteContents).
WX_DECLARE_LIST(mUrlName, mUrlList);

#endif
