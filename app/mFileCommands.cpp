#include "app/mFileCommands.h"

#include "model/mConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/ffile.h>

#include <cstdint>
#include <string>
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

// The fields of a zip archive's local entry header that the listing needs.
enum : uint32_t { ZIP_LOCAL_HEADER = 0x04034b50, ZIP_CENTRAL_HEADER = 0x02014b50, ZIP_END = 0x06054b50,
                  ZIP_DESCRIPTOR = 0x08074b50, ZIP_ZIP64_END = 0x06064b50 };
enum { ZIP_LOCAL_SIZE = 30, ZIP_SIZE_FOLLOWS = 0x0008, ZIP_UTF8_NAME = 0x0800 };

uint32_t Le16(const unsigned char *bytes) { return bytes[0] | (bytes[1] << 8); }
uint32_t Le32(const unsigned char *bytes) { return Le16(bytes) | (Le16(bytes + 2) << 16); }
uint64_t Le64(const unsigned char *bytes) { return Le32(bytes) | (uint64_t(Le32(bytes + 4)) << 32); }

bool ReadAt(wxFFile &file, wxFileOffset at, void *buffer, size_t size) {
    return file.Seek(at) && file.Read(buffer, size) == size;
}

// The compressed size of an entry as its header gives it, taken from the
// ZIP64 extra field when the 32-bit field says it is there.
uint64_t CompressedSize(const unsigned char *header, const std::string &extra) {
    const uint64_t size = Le32(header + 18);
    if (size != 0xffffffffu)
        return size;
    const bool uncompressedToo = Le32(header + 22) == 0xffffffffu;
    for (size_t at = 0; at + 4 <= extra.size();) {
        const auto *field = reinterpret_cast<const unsigned char *>(extra.data()) + at;
        const size_t length = Le16(field + 2);
        if (Le16(field) == 0x0001) {
            const size_t offset = uncompressedToo ? 12 : 4;
            return offset + 8 <= length + 4 && at + offset + 8 <= extra.size() ? Le64(field + offset) : 0;
        }
        at += 4 + length;
    }
    return 0;
}

wxString EntryName(const std::string &raw, uint32_t flags) {
    const wxString name(raw.data(), (flags & ZIP_UTF8_NAME) ? static_cast<const wxMBConv &>(wxConvUTF8)
                                                            : static_cast<const wxMBConv &>(wxConvLocal),
                        raw.size());
    // A name the character set cannot decode is still shown, byte for byte.
    return name.empty() && !raw.empty() ? wxString::From8BitData(raw.data(), raw.size()) : name;
}

// Size of the data descriptor at `at` (with or without its signature).
wxFileOffset DescriptorSize(wxFFile &file, wxFileOffset at, bool zip64) {
    unsigned char signature[4];
    const bool signed_ = ReadAt(file, at, signature, 4) && Le32(signature) == ZIP_DESCRIPTOR;
    return (signed_ ? 4 : 0) + 4 + (zip64 ? 16 : 8);
}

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

bool mFileCommands::ZipEntryNames(const wxString &path, wxArrayString *names, bool *complete) {
    wxLogNull quiet;
    names->clear();
    *complete = false;
    wxFFile file(path, "rb");
    if (!file.IsOpened())
        return false;
    // The local headers one after the other, skipping each entry's data by
    // its size: nothing is inflated. An entry whose size only its data
    // descriptor gives ends the walk, as does the end of what has arrived.
    for (wxFileOffset at = 0;;) {
        unsigned char header[ZIP_LOCAL_SIZE];
        if (!ReadAt(file, at, header, 4))
            break;
        const uint32_t signature = Le32(header);
        if (signature == ZIP_CENTRAL_HEADER || signature == ZIP_END || signature == ZIP_ZIP64_END) {
            *complete = true; // the archive's directory follows its last entry
            break;
        }
        if (signature != ZIP_LOCAL_HEADER || !ReadAt(file, at, header, ZIP_LOCAL_SIZE))
            break;
        const uint32_t flags = Le16(header + 6);
        std::string raw(Le16(header + 26), '\0'), extra(Le16(header + 28), '\0');
        if (!ReadAt(file, at + ZIP_LOCAL_SIZE, &raw[0], raw.size()) ||
            !ReadAt(file, at + ZIP_LOCAL_SIZE + wxFileOffset(raw.size()), &extra[0], extra.size()))
            break;
        names->Add(EntryName(raw, flags));
        const uint64_t size = CompressedSize(header, extra);
        if ((flags & ZIP_SIZE_FOLLOWS) && size == 0)
            break; // where the next entry starts is not known without inflating this one
        if (size > uint64_t(file.Length()))
            break; // past what has arrived (and never a step backwards)
        at += ZIP_LOCAL_SIZE + raw.size() + extra.size() + wxFileOffset(size);
        if (flags & ZIP_SIZE_FOLLOWS)
            at += DescriptorSize(file, at, Le32(header + 18) == 0xffffffffu);
    }
    names->Sort();
    return !names->empty();
}
