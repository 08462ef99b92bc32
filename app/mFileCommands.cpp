#include "app/mFileCommands.h"

#include "model/mConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>
#include <sys/stat.h>

namespace {

struct Identity {
    dev_t device;
    ino_t inode;
};

bool IdentityOf(const wxString &path, Identity *identity) {
    struct stat info;
    if (path.empty() || stat(path.fn_str(), &info) != 0)
        return false;
    identity->device = info.st_dev;
    identity->inode = info.st_ino;
    return true;
}

bool SameIdentity(const wxString &first, const wxString &second) {
    Identity a, b;
    return IdentityOf(first, &a) && IdentityOf(second, &b) && a.device == b.device && a.inode == b.inode;
}

wxString ResolvedDirectory(const wxString &directory) {
    wxFileName name = wxFileName::DirName(directory);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

// A file read from its start to its end, never positioned: the zip reader
// then takes the entries one after the other from their local headers
// instead of looking for the directory at the end of the file.
class mForwardOnlyStream : public wxFilterInputStream {
public:
    explicit mForwardOnlyStream(wxInputStream &source) : wxFilterInputStream(source) {}

protected:
    size_t OnSysRead(void *buffer, size_t size) override {
        m_parent_i_stream->Read(buffer, size);
        const size_t read = m_parent_i_stream->LastRead();
        if (read == 0)
            m_lasterror = m_parent_i_stream->Eof() ? wxSTREAM_EOF : wxSTREAM_READ_ERROR;
        return read;
    }
};

} // namespace

wxString mFileCommands::WithSeparator(const wxString &directory) {
    return directory.EndsWith(SEPARATOR_DIR) ? directory : directory + SEPARATOR_DIR;
}

wxString mFileCommands::FinishedFilePath(const wxString &destination, const wxString &name) {
    if (destination.empty() || !destination.StartsWith(SEPARATOR_DIR))
        return wxString();
    if (name.empty() || name == "." || name == ".." || name.Contains("/") || name.Contains("\\"))
        return wxString();
    return WithSeparator(destination) + name;
}

bool mFileCommands::SameDirectory(const wxString &first, const wxString &second) {
    Identity a, b;
    if (IdentityOf(first, &a) && IdentityOf(second, &b))
        return a.device == b.device && a.inode == b.inode;
    return ResolvedDirectory(first) == ResolvedDirectory(second);
}

mFileCommands::CopyResult mFileCommands::CopyInto(const wxString &source, const wxString &target) {
    wxLogNull quiet;
    if (SameIdentity(source, target))
        return SAME_FILE; // a hard link, or one directory reached two ways
    const wxFileName targetName(target);
    const wxString temporary =
        wxFileName::CreateTempFileName(targetName.GetPath() + "/." + targetName.GetFullName() + ".");
    if (temporary.empty())
        return NOT_COPIED;
    if (!wxCopyFile(source, temporary, true) || wxFileName::GetSize(temporary) != wxFileName::GetSize(source) ||
        !wxRenameFile(temporary, target, true)) {
        wxRemoveFile(temporary);
        return NOT_COPIED;
    }
    return COPIED;
}

bool mFileCommands::ZipEntryNames(const wxString &path, wxArrayString *names) {
    wxLogNull quiet;
    names->clear();
    wxFFileInputStream file(path);
    if (!file.IsOk())
        return false;
    mForwardOnlyStream forward(file);
    wxZipInputStream zip(forward, wxConvLocal);
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry())) {
        wxString name = entry->GetName(wxPATH_NATIVE);
        if (entry->IsDir() && !name.EndsWith("/"))
            name += "/";
        names->Add(name);
    }
    names->Sort();
    return !names->empty();
}
