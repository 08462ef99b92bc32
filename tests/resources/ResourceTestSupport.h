#ifndef TARNVALE_TESTS_RESOURCES_RESOURCETESTSUPPORT_H
#define TARNVALE_TESTS_RESOURCES_RESOURCETESTSUPPORT_H

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include "support/WxPrint.h"

#include <string>
#include <vector>

// One built-in file, in registration order.
struct EmbeddedFile {
    const char *name;
    int width; // 0 for a description
    int height;
};

// The 41 built-in files in the order they are registered.
const std::vector<EmbeddedFile> &EmbeddedFiles();

// The seven descriptions in load order.
const std::vector<wxString> &Descriptions();

// Whether a "memory:" handler answered before the resources were registered.
bool MemoryHandlerBeforeInit();

// The name a built-in file has in the memory file system.
wxString EmbeddedName(const wxString &file);

// The bytes of a built-in file read back through the file system ("" and a
// test failure when it does not open).
std::string EmbeddedBytes(const wxString &file);

// A built-in PNG decoded (invalid when it is not there).
wxImage EmbeddedImage(const wxString &file);

// Whether a bitmap shows exactly the pixels (colour and alpha) of an image.
bool SamePixels(const wxImage &a, const wxImage &b);

#endif
