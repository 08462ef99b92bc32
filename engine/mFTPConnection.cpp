#include "engine/mFTPConnection.h"

#include "engine/mFTP.h"
#include "engine/mFTPSource.h"
#include "engine/mPart.h"
#include "model/mConstants.h"

#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/socket.h>
#include <wx/utils.h>

#include <string>

bool mFTPConnection::DecodedName(const wxString &escaped, wxString *decoded) {
    const std::string bytes = mUrlName::DecodeEscapes(escaped);
    if (bytes.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    *decoded = wxString::FromUTF8(bytes.c_str(), bytes.length());
    if (decoded->empty() && !bytes.empty())
        *decoded = escaped;
    return mFTP::SafeArgument(*decoded);
}

std::unique_ptr<mPartSource> mFTPConnection::Connect(mPart &part, wxLongLong_t &position) {
    mDownloadFile *record = part.downloadFile;
    const bool leader = part.index == 0;
    const mUrlName &url = part.currentUrl;

    auto client = std::make_unique<mFTP>();
    client->StopWhen([&part] { return part.IsStopped(); });
    client->Notify(false);
    if (leader)
        record->SetContentType(_("Not available"));
    part.reconnect = false;
    if (part.IsStopped())
        return nullptr;

    // Every command carries the names decoded, as the server knows them;
    // a name that would hold a line end could smuggle in a command.
    wxString directory, name;
    if (!DecodedName(url.GetDir(), &directory) || !DecodedName(url.GetFullRealName(), &name)) {
        part.PrintMessage(_("The address holds a line break or a zero byte: refused.\n"), HTMLERROR);
        record->abortDownload = true;
        return nullptr;
    }
    wxString user = ANONYMOUS_USER, password = ANONYMOUS_PASS;
    if (!record->GetPassword().empty() && part.LoginBelongsTo(url)) {
        user = record->GetUser();
        password = record->GetPassword();
    }
    if (!mFTP::SafeArgument(user) || !mFTP::SafeArgument(password)) {
        part.PrintMessage(_("The user name or password holds a line break or a zero byte: refused.\n"),
                          HTMLERROR);
        record->abortDownload = true;
        return nullptr;
    }
    client->SetUser(user);
    client->SetPassword(password);

    const wxString host = url.GetHost();
    part.PrintMessage(_("Resolving host '") + host + "' ...", HTMLNORMAL);
    wxIPV4address address;
    if (!address.Hostname(host)) {
        part.PrintMessage(_("\nHost not found.\n"), HTMLERROR);
        return nullptr;
    }
    address.Service(url.GetPort());
    part.PrintMessage(_(" OK\n"), HTMLSERVER);
    if (part.IsStopped())
        return nullptr;

    part.PrintMessage(_("Trying to connect in '") + host + "' ...", HTMLNORMAL);
    wxMilliSleep(1);
    // A password without a user name leaves the toolkit connected but not
    // logged in: that is no usable connection either.
    const bool loggedIn = client->Connect(address, true);
    if (!loggedIn || !client->IsConnected()) {
        part.PrintMessage(_("\nConnection denied.\n"), HTMLERROR);
        return nullptr;
    }
    part.PrintMessage(_(" OK\n"), HTMLSERVER);
    if (part.IsStopped())
        return nullptr;

    part.PrintMessage(_("Waiting for welcome message.\n"), HTMLNORMAL);
    part.PrintMessage(client->GetLastResult() + "\n", HTMLSERVER);
    if (part.IsStopped())
        return nullptr;

    part.PrintMessage(_("Changing to directory ") + directory + " ...\n", HTMLNORMAL);
    if (!client->ChDir(directory)) {
        part.PrintMessage(_("Invalid directory.\n"), HTMLERROR);
        return nullptr;
    }
    part.PrintMessage(client->GetLastResult() + "\n", HTMLSERVER);
    if (part.IsStopped())
        return nullptr;

    part.PrintMessage(_("Changing to binary mode...\n"), HTMLNORMAL);
    if (client->SendCommand("TYPE I") != '2') {
        part.PrintMessage(_("Unable to change to binary mode.\n"), HTMLERROR);
        return nullptr;
    }
    part.PrintMessage(client->GetLastResult() + "\n", HTMLSERVER);
    if (part.IsStopped())
        return nullptr;

    // Only a question here: the position is sent again right before RETR.
    part.PrintMessage(_("Verifying if the server supports restarting..."), HTMLNORMAL);
    if (client->SendCommand("REST " + mPart::Decimal(position)) == '3') {
        part.PrintMessage(_(" OK\n"), HTMLSERVER);
        if (leader)
            record->SetRestartSupport(true);
    } else {
        part.PrintMessage(_("\nThis server does not support restart.\n"), HTMLERROR);
        if (!leader)
            return nullptr;
        record->SetRestartSupport(false);
    }
    if (part.IsStopped())
        return nullptr;

    const wxString shownName = url.GetFullName();
    wxString sizeName;
    DecodedName(shownName, &sizeName);
    part.PrintMessage(_("Verifying the size of the ") + shownName + "...\n", HTMLNORMAL);
    wxLongLong_t size = client->GetFileSize(sizeName);
    if (size == -1) {
        wxArrayString listed;
        client->ListLines(listed, wxString(), false);
        const wxString wanted = sizeName.Lower();
        for (const wxString &entry : listed) {
            if (entry.Lower() == wanted) {
                size = client->GetFileSize(entry);
                break;
            }
        }
    }
    if (size == -1) {
        part.PrintMessage(_("Unable to return the file size.\n"), HTMLERROR);
        record->abortDownload = true;
        return nullptr;
    }
    part.PrintMessage(_("File size: ") + mPart::Decimal(size) + "\n", HTMLSERVER);

    record->partCompleted[part.index] =
        record->RestartSupport() == RESTART_NO ? 0 : position - record->partStartPoint[part.index];
    if (!leader) {
        // Every part's bytes must come from the one file the layout was
        // made for.
        if (!part.SizeFitsLayout(size))
            return nullptr;
        part.PrintMessage(_("Requesting file...\n"), HTMLNORMAL);
        return std::make_unique<mFTPSource>(std::move(client), name);
    }

    part.TakeSavedSize();
    const wxLongLong_t known = record->totalSize;
    if (known <= 0 || known == size || record->IsMetalink()) {
        record->totalSize = size;
        record->MarkWriteAsPending(true);
        part.PrintMessage(_("Requesting file...\n"), HTMLNORMAL);
        return std::make_unique<mFTPSource>(std::move(client), name);
    }
    part.StartOver(size, position);
    client->Close();
    return nullptr;
}
