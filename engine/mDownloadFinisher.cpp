#include "engine/mDownloadFinisher.h"

#include "engine/mClock.h"
#include "engine/mGrowingFileDigest.h"
#include "engine/mPart.h"
#include "model/MyUtilFunctions.h"
#include "model/mConstants.h"
#include "model/mDownloadList.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

bool AnythingAt(const wxString &path) {
    return wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
}

// The bytes part i holds when complete.
wxLongLong_t ExpectedSize(const mDownloadFile &record, int i) { return record.partSize[i]; }

// Whether two existing directories lie on one file system; false when
// either cannot be looked at.
bool OnOneFileSystem(const wxString &a, const wxString &b) {
    struct stat first, second;
    return stat(a.fn_str(), &first) == 0 && stat(b.fn_str(), &second) == 0 && first.st_dev == second.st_dev;
}

} // namespace

mDownloadFinisher::mDownloadFinisher(mPart &part) : part(part) {}

void mDownloadFinisher::WaitUntilAllFinished(mDownloadFile &record, mClock &clock, bool stopWhenStopped) {
    const int parts = record.GetNumberofParts();
    if (parts <= 1)
        return;
    for (;;) {
        bool running = false;
        for (int i = 1; i < parts && i < MAX_PARTS; ++i)
            running = running || !record.partEnded[i];
        if (stopWhenStopped && record.GetStatus() == STATUS_STOPPED)
            return;
        clock.SleepMs(500);
        if (stopWhenStopped && record.GetStatus() == STATUS_STOPPED)
            return;
        if (!running)
            return;
    }
}

int mDownloadFinisher::FinishDownload() {
    mDownloadFile *record = part.downloadFile;
    const bool split = record->IsSplitted();
    if (split) {
        part.PrintMessage(_("Waiting for the other pieces...\n"), HTMLNORMAL);
        WaitUntilAllFinished(*record, part.clock, true);
    }
    if (record->GetStatus() == STATUS_STOPPED)
        return 1;
    if (split)
        part.PrintMessage(_("Putting all the pieces together...\n"), HTMLNORMAL);
    record->SetFinishedDateTime(wxDateTime::Now());

    int result = 0;
    wxString destination, digest;
    const bool joined = JoinFiles(&destination, &digest);
    record->UnSetExposedName();
    if (!joined) {
        part.PrintMessage(_("Error joining the pieces.\nTry to restart the download.\n"), HTMLERROR);
        record->abortDownload = true;
        result = -1;
    } else {
        part.PrintMessage("MD5 = " + digest + "\n", HTMLNORMAL);
        record->SetMD5(digest);
        const mMetalinkData *metalink = record->GetMetalinkData();
        const wxString expected = metalink ? metalink->md5 : wxString();
        if (!expected.empty()) {
            part.PrintMessage(_("Comparing expected and calculated MD5...\n"), HTMLNORMAL);
            if (expected.Lower() == digest.Lower()) {
                part.PrintMessage(_("File verified successfully\n"), HTMLNORMAL);
                part.PrintMessage(_("Finished\n"), HTMLNORMAL);
            } else {
                part.PrintMessage(_("Error comparing MD5.\n"), HTMLERROR);
                record->abortDownload = true;
                result = -1;
            }
        } else {
            part.PrintMessage(_("Finished\n"), HTMLNORMAL);
        }
    }
    // The status stays: the attempt loop marks the download finished once
    // no follow-up continues it.
    return result;
}

bool mDownloadFinisher::CheckPartFiles(int parts) {
    const mDownloadFile &record = *part.downloadFile;
    for (int i = 0; i < parts; ++i) {
        const wxString path = part.PartFilePath(i);
        const wxLongLong_t expected = ExpectedSize(record, i);
        const bool exists = wxFileExists(path);
        // A part of no bytes may never have made its file.
        if (!exists && expected == 0)
            continue;
        if (!exists) {
            part.PrintMessage(_("The part file ") + part.PartFileName(i) + _(" is missing.\n"), HTMLERROR);
            return false;
        }
        const wxLongLong_t held = mPart::CurrentSize(record.GetTemporaryDestination(), part.PartFileName(i));
        if (held != expected) {
            part.PrintMessage(_("The part file ") + part.PartFileName(i) + _(" holds ") + mPart::Decimal(held) +
                                  _(" bytes instead of ") + mPart::Decimal(expected) + ".\n",
                              HTMLERROR);
            return false;
        }
    }
    return true;
}

bool mDownloadFinisher::EnoughSpace(int parts) {
    // Part 0 becomes the joined file, renamed in place, unless the part
    // files lie on another file system: then it is copied over as well.
    // Every other part stays on the disk until the file is in place.
    const mDownloadFile &record = *part.downloadFile;
    const bool partZeroMoves = OnOneFileSystem(record.GetTemporaryDestination(), record.GetDestination());
    wxLongLong_t needed = 0;
    for (int i = partZeroMoves ? 1 : 0; i < parts; ++i)
        needed += ExpectedSize(record, i);
    wxLongLong free = 0;
    if (!wxGetDiskSpace(record.GetDestination(), nullptr, &free))
        free = 0;
    if (free.GetValue() >= needed)
        return true;
    part.PrintMessage(_("There isn't enough disk space to join the file parts.\n"), HTMLERROR);
    return false;
}

bool mDownloadFinisher::FreeDestinationName() {
    // A file of the download's name stays untouched: the download takes the
    // finish time in front of its name (its part files follow the rename).
    mDownloadFile *record = part.downloadFile;
    if (!AnythingAt(part.DestinationPath()))
        return true;
    const wxLongLong_t ms = record->GetFinishedDateTime().GetValue().GetValue();
    const long seconds = ms >= 0 && ms / 1000 <= 2147483646LL ? static_cast<long>(ms / 1000) : -1;
    const wxString newName = MyUtilFunctions::int2wxstr(seconds, 0) + " - " + record->GetName();
    if (part.downloadList)
        part.downloadList->ChangeName(record, newName, 0);
    if (!AnythingAt(part.DestinationPath()))
        return true;
    part.PrintMessage(_("The file ") + part.DestinationPath() + _(" already exists.\n"), HTMLERROR);
    return false;
}

wxString mDownloadFinisher::JoiningPath() const {
    return mPart::JoinPath(part.downloadFile->GetDestination(), PREFIX + part.downloadFile->GetName() + JOINING_EXT);
}

bool mDownloadFinisher::JoinFiles(wxString *destinationPath, wxString *digest) {
    mDownloadFile *record = part.downloadFile;
    const bool split = record->IsSplitted();
    const int parts = split ? record->GetNumberofParts() : 1;

    if (!CheckPartFiles(parts) || (split && !EnoughSpace(parts)) || !FreeDestinationName())
        return false;
    const wxString destination = part.DestinationPath();
    *destinationPath = destination;

    // The file grows under a hidden name beside its destination and takes
    // its real name only once complete and on the disk: an end of the
    // program half-way leaves no truncated file under the real name, and
    // the part files until then.
    const wxString joining = JoiningPath();
    if (AnythingAt(joining))
        wxRemoveFile(joining); // left by a join that was cut off
    const wxString first = part.PartFilePath(0);
    bool moved;
    if (!wxFileExists(first) && ExpectedSize(*record, 0) == 0) {
        wxFile empty;
        moved = empty.Create(joining, false, wxS_IRUSR | wxS_IWUSR | wxS_IRGRP | wxS_IROTH);
    } else {
        moved = wxRenameFile(first, joining, false);
    }
    if (!moved)
        return false;

    wxFile out;
    // Not opened for appending: the kernel's copy (AppendPart) refuses an
    // appending file; the parts go at the end all the same.
    if (!out.Open(joining, wxFile::read_write) || out.SeekEnd() == wxInvalidOffset) {
        RollBack(joining);
        return false;
    }
    // The digest follows the file as it grows (when one is asked for).
    wxLongLong_t joined = out.Length();
    std::unique_ptr<mGrowingFileDigest> growing;
    if (digest != nullptr)
        growing = std::make_unique<mGrowingFileDigest>(joining, joined);
    for (int i = 1; i < parts; ++i) {
        if (!AppendPart(out, part.PartFilePath(i), ExpectedSize(*record, i))) {
            growing.reset();
            out.Close();
            RollBack(joining);
            return false;
        }
        joined += ExpectedSize(*record, i);
        if (growing)
            growing->Grown(joined);
    }
    if (!FlushAndDigest(out, growing.get(), digest) || !out.Close()) {
        part.PrintMessage(_("Error writing file.\n"), HTMLERROR);
        RollBack(joining);
        return false;
    }
    if (!RenameWithoutReplacing(joining, destination)) {
        part.PrintMessage(_("The file ") + destination + _(" already exists.\n"), HTMLERROR);
        RollBack(joining);
        return false;
    }
    // Only now, with the whole file in place, may the parts' own copies go.
    for (int i = 1; i < parts; ++i)
        if (wxFileExists(part.PartFilePath(i)))
            wxRemoveFile(part.PartFilePath(i));
    return true;
}

bool mDownloadFinisher::FlushAndDigest(wxFile &out, mGrowingFileDigest *growing, wxString *digest) {
    if (growing == nullptr)
        return fsync(out.fd()) == 0;
    mDownloadFile *record = part.downloadFile;
    part.PrintMessage(_("Checking MD5...\n"), HTMLNORMAL);
    record->SetExposedName(_("Checking MD5 ... (") + record->GetName() + ")");
    // The flush waits on the disk, the digest's thread on the processor:
    // they run side by side.
    const bool flushed = fsync(out.fd()) == 0;
    *digest = growing->Finish();
    return flushed;
}

bool mDownloadFinisher::RenameWithoutReplacing(const wxString &from, const wxString &to) {
    const wxScopedCharBuffer source = from.fn_str();
    const wxScopedCharBuffer target = to.fn_str();
    if (renameat2(AT_FDCWD, source.data(), AT_FDCWD, target.data(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: look, then rename.
    return !AnythingAt(to) && rename(source.data(), target.data()) == 0;
}

bool mDownloadFinisher::AppendPart(wxFile &destination, const wxString &path, wxLongLong_t size) {
    const wxString name = wxFileName(path).GetFullName();
    if (size == 0 && !wxFileExists(path))
        return true;
    wxFile in;
    if (!in.Open(path, wxFile::read)) {
        part.PrintMessage(_("Unable to read the part file ") + name + ".\n", HTMLERROR);
        return false;
    }
    wxLongLong_t copied = 0;
    const int inKernel = CopyInKernel(in, destination, &copied);
    if (inKernel < 0) {
        part.PrintMessage(_("Error writing file.\n"), HTMLERROR);
        return false;
    }
    if (inKernel == 0 && !CopyThroughBuffer(in, destination, name, &copied))
        return false;
    in.Close();
    if (copied != size) {
        part.PrintMessage(_("Unable to read the part file ") + name + ".\n", HTMLERROR);
        return false;
    }
    return true;
}

int mDownloadFinisher::CopyInKernel(wxFile &in, wxFile &out, wxLongLong_t *copied) {
    // The kernel copies from file to file without a pass through this
    // process, each file at its own position.
    for (;;) {
        const ssize_t got = copy_file_range(in.fd(), nullptr, out.fd(), nullptr, 1 << 30, 0);
        if (got > 0) {
            *copied += got;
            continue;
        }
        if (got == 0)
            return 1;
        if (*copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            return 0; // not between these files: nothing was copied yet
        return -1;
    }
}

bool mDownloadFinisher::CopyThroughBuffer(wxFile &in, wxFile &out, const wxString &name, wxLongLong_t *copied) {
    std::vector<char> block(JOIN_BLOCK);
    for (;;) {
        const ssize_t got = in.Read(block.data(), block.size());
        if (got == wxInvalidOffset) {
            part.PrintMessage(_("Unable to read the part file ") + name + ".\n", HTMLERROR);
            return false;
        }
        if (got == 0)
            return true;
        if (out.Write(block.data(), static_cast<size_t>(got)) != static_cast<size_t>(got)) {
            part.PrintMessage(_("Error writing file.\n"), HTMLERROR);
            return false;
        }
        *copied += got;
    }
}

void mDownloadFinisher::RollBack(const wxString &joiningPath) {
    // Part 0's bytes go back to its part file, so a later start resumes from
    // it; the other part files were never touched.
    std::error_code error;
    std::filesystem::resize_file(std::filesystem::path(joiningPath.fn_str().data()),
                                 static_cast<std::uintmax_t>(part.downloadFile->partSize[0]), error);
    if (!error)
        wxRenameFile(joiningPath, part.PartFilePath(0), false);
}
