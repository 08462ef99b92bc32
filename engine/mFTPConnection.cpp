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

namespace {

// One call of the step: the logged-in client it makes, and its stages in
// order. Each stage logs; false ends the call without a source.
class FtpStep {
public:
    FtpStep(mPart &part, wxLongLong_t &position)
        : part(part), record(part.downloadFile), leader(part.index == 0), position(position),
          url(part.currentUrl) {}

    std::unique_ptr<mPartSource> Run();

private:
    bool TakeNamesAndLogin();
    bool LogIn();
    bool EnterDirectory();
    bool AskRestart();
    bool LearnSize();
    std::unique_ptr<mPartSource> HandOver();

    // A server reply for the log; false when the download was stopped.
    bool Logged(const wxString &reply) {
        part.PrintMessage(reply + "\n", HTMLSERVER);
        return !part.IsStopped();
    }

    mPart &part;
    mDownloadFile *const record;
    const bool leader;
    wxLongLong_t &position;
    const mUrlName url;
    std::unique_ptr<mFTP> client;
    wxString directory, name;
    wxLongLong_t size = -1;
};

std::unique_ptr<mPartSource> FtpStep::Run() {
    client = mFTP::Create();
    // The client outlives this step: its test holds on to the part itself.
    client->StopWhen([owner = &part] { return owner->IsStopped(); });
    if (leader)
        record->SetContentType(_("Not available"));
    // Every start-over logs in again: a file that keeps changing must not
    // make that endless.
    if (!part.CountReconnection(_("The file keeps changing: this attempt ends.\n")))
        return nullptr;
    if (part.IsStopped())
        return nullptr;
    if (!TakeNamesAndLogin() || !LogIn() || !EnterDirectory() || !AskRestart() || !LearnSize())
        return nullptr;
    return HandOver();
}

bool FtpStep::TakeNamesAndLogin() {
    // Every command carries the names decoded, as the server knows them;
    // a name that would hold a line end could smuggle in a command.
    if (!mFTPConnection::DecodedName(url.GetDir(), &directory) ||
        !mFTPConnection::DecodedName(url.GetFullRealName(), &name)) {
        part.PrintMessage(_("The address holds a line break or a zero byte: refused.\n"), HTMLERROR);
        record->abortDownload = true;
        return false;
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
        return false;
    }
    client->SetUser(user);
    client->SetPassword(password);
    return true;
}

bool FtpStep::LogIn() {
    const wxString host = url.GetHost();
    part.PrintMessage(_("Resolving host '") + host + "' ...", HTMLNORMAL);
    wxIPV4address address;
    if (!address.Hostname(host)) {
        part.PrintMessage(_("\nHost not found.\n"), HTMLERROR);
        return false;
    }
    address.Service(url.GetPort());
    part.PrintMessage(_(" OK\n"), HTMLSERVER);
    if (part.IsStopped())
        return false;

    part.PrintMessage(_("Trying to connect in '") + host + "' ...", HTMLNORMAL);
    wxMilliSleep(1);
    const bool loggedIn = client->Connect(address, true);
    if (!loggedIn || !client->IsConnected()) {
        if (!part.IsStopped())
            part.PrintMessage(_("\nConnection denied.\n"), HTMLERROR);
        return false;
    }
    part.PrintMessage(_(" OK\n"), HTMLSERVER);
    if (part.IsStopped())
        return false;
    part.PrintMessage(_("Waiting for welcome message.\n"), HTMLNORMAL);
    return Logged(client->GetLastResult());
}

bool FtpStep::EnterDirectory() {
    part.PrintMessage(_("Changing to directory ") + directory + " ...\n", HTMLNORMAL);
    if (!client->ChDir(directory)) {
        part.PrintMessage(_("Invalid directory.\n"), HTMLERROR);
        return false;
    }
    if (!Logged(client->GetLastResult()))
        return false;
    part.PrintMessage(_("Changing to binary mode...\n"), HTMLNORMAL);
    if (!client->SetBinary()) {
        part.PrintMessage(_("Unable to change to binary mode.\n"), HTMLERROR);
        return false;
    }
    return Logged(client->GetLastResult());
}

bool FtpStep::AskRestart() {
    // Only a question here: the position is sent again right before RETR.
    part.PrintMessage(_("Verifying if the server supports restarting..."), HTMLNORMAL);
    if (client->SendCommand("REST " + mPart::Decimal(position)) == '3') {
        part.PrintMessage(_(" OK\n"), HTMLSERVER);
        if (leader)
            record->SetRestartSupport(true);
    } else {
        part.PrintMessage(_("\nThis server does not support restart.\n"), HTMLERROR);
        if (!leader)
            return false;
        record->SetRestartSupport(false);
    }
    return !part.IsStopped();
}

bool FtpStep::LearnSize() {
    const wxString shownName = url.GetFullName();
    wxString sizeName;
    mFTPConnection::DecodedName(shownName, &sizeName);
    part.PrintMessage(_("Verifying the size of the ") + shownName + "...\n", HTMLNORMAL);
    size = client->GetFileSize(sizeName);
    if (size == -1) {
        // A server that knows the name only in other letters.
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
    if (size == -1 && part.IsStopped())
        return false;
    if (size == -1) {
        part.PrintMessage(_("Unable to return the file size.\n"), HTMLERROR);
        record->abortDownload = true;
        return false;
    }
    part.PrintMessage(_("File size: ") + mPart::Decimal(size) + "\n", HTMLSERVER);
    return true;
}

std::unique_ptr<mPartSource> FtpStep::HandOver() {
    record->partCompleted[part.index] =
        record->RestartSupport() == RESTART_NO ? 0 : position - record->partStartPoint[part.index];
    // An FTP server tells no version of its file: the size alone tells.
    if (leader)
        part.TakeSavedSize();
    if (leader ? !part.KeepsTheFile(url, size, wxString(), position) : !part.FitsLayout(url, size, wxString())) {
        client->Close();
        return nullptr;
    }
    part.PrintMessage(_("Requesting file...\n"), HTMLNORMAL);
    return std::make_unique<mFTPSource>(std::move(client), name);
}

} // namespace

bool mFTPConnection::DecodedName(const wxString &escaped, wxString *decoded) {
    const std::string bytes = mUrlName::DecodeEscapes(escaped);
    if (bytes.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    // Bytes that are not UTF-8 stay the bytes they are on the wire.
    *decoded = mFTP::FromWire(bytes);
    return mFTP::SafeArgument(*decoded);
}

std::unique_ptr<mPartSource> mFTPConnection::Connect(mPart &part, wxLongLong_t &position) {
    return FtpStep(part, position).Run();
}
