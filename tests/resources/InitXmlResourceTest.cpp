// The registration of the built-in files: names, kinds, order, image format
// and the bitmap resources.
#include "ResourceTestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Binary mode keeps newline bytes as they are, which the PNG comparisons need. A path that can't
// be opened gives an empty string, not an exception.
std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string SourceFile(const char *name) {
    return std::string(TARNVALE_RESOURCES_SOURCE_DIR) + "/" + name;
}

// The width decides the kind: an entry with a width above 0 is treated as a PNG, and the others as
// XML descriptions.
bool IsImage(const EmbeddedFile &file) { return file.width > 0; }

// Joins four bytes, highest first, as PNG stores its integers: 00 00 01 5E gives 256 + 94 = 350.
// The casts matter where char is signed, since a byte of 0x80 or more would otherwise spread its
// sign over the higher bytes. The caller must make sure that at + 3 is inside the string.
unsigned BigEndian32(const std::string &b, size_t at) {
    return (unsigned char)b[at] << 24 | (unsigned char)b[at + 1] << 16 |
           (unsigned char)b[at + 2] << 8 | (unsigned char)b[at + 3];
}

} // namespace

TEST(InitXmlResource, RegistersEveryFileWithItsMimeTypeAndTheSourceBytes) {
    // The total is the 34 images and the seven descriptions, so adding a file means changing this
    // number and the image count further down.
    ASSERT_EQ(EmbeddedFiles().size(), 41u);
    wxFileSystem fs;
    for (const EmbeddedFile &file : EmbeddedFiles()) {
        SCOPED_TRACE(file.name);
        // OpenFile returns a new object that the caller owns, or null when the name is not
        // registered.
        std::unique_ptr<wxFSFile> f(fs.OpenFile("memory:" + EmbeddedName(file.name)));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->GetMimeType(), IsImage(file) ? "image/png" : "text/xml");
        // The byte comparison with the source folder covers images alone; a description is checked
        // here for its presence and MIME type.
        if (IsImage(file)) {
            EXPECT_TRUE(EmbeddedBytes(file.name) == ReadBytes(SourceFile(file.name)))
                << "embedded image differs from the committed file";
        }
    }
}

TEST(InitXmlResource, ImagesAreEightBitRgbaNotInterlacedOfTheirSizes) {
    for (const EmbeddedFile &file : EmbeddedFiles()) {
        if (!IsImage(file))
            continue;
        SCOPED_TRACE(file.name);
        const std::string png = EmbeddedBytes(file.name);
        // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 for length, 4 for type, 13
        // of data and 4 of checksum. Stopping here on a shorter file keeps the fixed offsets
        // below, up to 28, in range.
        ASSERT_GE(png.size(), 33u);
        ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        ASSERT_EQ(png.substr(12, 4), "IHDR");
        // The IHDR data starts at 8 + 4 + 4 = 16, with the width in bytes 16 to 19 and the height
        // in 20 to 23.
        EXPECT_EQ(BigEndian32(png, 16), unsigned(file.width));
        EXPECT_EQ(BigEndian32(png, 20), unsigned(file.height));
        EXPECT_EQ(png[24], 8) << "bit depth";
        EXPECT_EQ(png[25], 6) << "colour type (RGBA)";
        EXPECT_EQ(png[28], 0) << "interlace method";
        // The header fields alone don't prove that the pixel data is readable, so the image is
        // also decoded and its size and alpha channel are checked again.
        const wxImage image = EmbeddedImage(file.name);
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetSize(), wxSize(file.width, file.height));
        EXPECT_TRUE(image.HasAlpha());
    }
}

TEST(InitXmlResource, TheTwoIdenticalPairsAreByteIdenticalButSeparateFiles) {
    // Comparing inside EXPECT_TRUE keeps raw PNG bytes out of the failure message, which EXPECT_EQ
    // would print.
    EXPECT_TRUE(EmbeddedBytes("Mossgrain_menubar_scheduled.png") ==
                EmbeddedBytes("Mossgrain_menubar_schedule.png"));
    EXPECT_TRUE(EmbeddedBytes("Mossgrain_menubar_find.png") ==
                EmbeddedBytes("Mossgrain_menubar_details.png"));
    EXPECT_TRUE(ReadBytes(SourceFile("Mossgrain_menubar_scheduled.png")) ==
                ReadBytes(SourceFile("Mossgrain_menubar_schedule.png")));
    EXPECT_TRUE(ReadBytes(SourceFile("Mossgrain_menubar_find.png")) ==
                ReadBytes(SourceFile("Mossgrain_menubar_details.png")));

    // IsSameAs asks whether two bitmaps share the same data, not whether they look alike. So the
    // pair must fail that test and still pass the pixel comparison.
    const wxBitmap scheduled = wxXmlResource::Get()->LoadBitmap("scheduled_png");
    const wxBitmap schedule = wxXmlResource::Get()->LoadBitmap("schedule_png");
    ASSERT_TRUE(scheduled.IsOk());
    ASSERT_TRUE(schedule.IsOk());
    EXPECT_FALSE(scheduled.IsSameAs(schedule)) << "two bitmaps, not one shared";
    EXPECT_TRUE(SamePixels(scheduled.ConvertToImage(), schedule.ConvertToImage()));
}

TEST(InitXmlResource, DescriptionsAreLatin1ResourceFormat2301) {
    for (const wxString &name : Descriptions()) {
        SCOPED_TRACE(name.utf8_str().data());
        const std::string text = EmbeddedBytes(name);
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with this declaration.
        EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
        EXPECT_NE(text.find("<resource version=\"2.3.0.1\">"), std::string::npos);
    }
}

// Every committed image is one of the built-in files, each is referenced by a
// description under the name it is registered with, and each reference
// resolves.
TEST(InitXmlResource, EveryImageIsReferencedByItsRegisteredName) {
    std::set<std::string> expected;
    for (const EmbeddedFile &file : EmbeddedFiles())
        if (IsImage(file))
            expected.insert(file.name);
    // A set drops repeats, so this count also shows that no image name is in the table twice.
    EXPECT_EQ(expected.size(), 34u);

    wxArrayString found;
    // wxDIR_FILES without wxDIR_DIRS keeps the search out of subfolders. The paths found include
    // the folder, which is cut off below before the names are compared.
    wxDir::GetAllFiles(TARNVALE_RESOURCES_SOURCE_DIR, &found, "*.png", wxDIR_FILES);
    std::set<std::string> committed;
    for (const wxString &path : found)
        committed.insert(wxFileName(path).GetFullName().ToStdString());
    // Set equality works both ways: a PNG in the folder but not in the table fails, and so does a
    // table entry without a PNG.
    EXPECT_EQ(committed, expected);

    std::string descriptions;
    for (const wxString &name : Descriptions())
        descriptions += EmbeddedBytes(name);
    // Captures the image name after the "Resources$" prefix. The name part accepts letters and
    // underscores, so an image with a digit in its name would need a wider pattern.
    const std::regex reference(">Resources\\$([A-Za-z_]+\\.png)<");
    std::set<std::string> referenced;
    for (std::sregex_iterator it(descriptions.begin(), descriptions.end(), reference), end;
         it != end; ++it)
        referenced.insert((*it)[1]);
    EXPECT_EQ(referenced, expected);

    // With this folder as the base, the bare name below resolves to a full
    // "memory:XRC_resource/..." path. The second argument says that the path is a folder and not a
    // file in it.
    wxFileSystem fs;
    fs.ChangePathTo("memory:XRC_resource/", true);
    std::unique_ptr<wxFSFile> stop(fs.OpenFile("Resources$Mossgrain_menubar_stop.png"));
    EXPECT_TRUE(stop);
}

// The generated routine probes for a memory handler, registers the 41 files
// in the table's order and loads the seven descriptions in order.
TEST(InitXmlResource, GeneratedRoutineRegistersAndLoadsInOrder) {
    // The order of registration can't be read back from the file system, so the generated source
    // is searched as text.
    const std::string code = ReadBytes(TARNVALE_RESOURCES_GENERATED);
    // ReadBytes gives an empty string for an unreadable file; stopping here tells that apart from
    // a routine with the wrong content.
    ASSERT_FALSE(code.empty());
    const size_t probe = code.find("XRC_resource/dummy_file");
    ASSERT_NE(probe, std::string::npos);

    std::vector<std::string> added, loaded;
    const std::regex add("XRC_ADD_FILE\\(wxT\\(\"XRC_resource/Resources\\$([^\"]+)\"\\)");
    const std::regex load("Load\\(wxT\\(\"memory:XRC_resource/Resources\\$([^\"]+)\"\\)\\)");
    size_t firstAdd = std::string::npos;
    for (std::sregex_iterator it(code.begin(), code.end(), add), end; it != end; ++it) {
        if (firstAdd == std::string::npos)
            firstAdd = it->position();
        added.push_back((*it)[1]);
    }
    for (std::sregex_iterator it(code.begin(), code.end(), load), end; it != end; ++it)
        loaded.push_back((*it)[1]);
    // If nothing matched, firstAdd is still npos and this passes; the comparison of added with the
    // table then reports the failure.
    EXPECT_LT(probe, firstAdd);

    std::vector<std::string> table;
    for (const EmbeddedFile &file : EmbeddedFiles())
        table.push_back(file.name);
    EXPECT_EQ(added, table);
    std::vector<std::string> descriptions;
    for (const wxString &name : Descriptions())
        descriptions.push_back(name.ToStdString());
    EXPECT_EQ(loaded, descriptions);
}

TEST(InitXmlResource, MemoryHandlerIsInstalledAndTheProbeFileRemoved) {
    // The first check shows that there was no handler before the initialisation, the second that
    // one is in place now.
    EXPECT_FALSE(MemoryHandlerBeforeInit());
    EXPECT_TRUE(wxFileSystem::HasHandlerForPath("memory:XRC_resource/x"));
    wxFileSystem fs;
    // Opening a real file first shows that lookups work, so the failure for the dummy file below
    // means that it is gone.
    std::unique_ptr<wxFSFile> toolbar(
        fs.OpenFile("memory:XRC_resource/Resources$resources_toolbar.xrc"));
    EXPECT_TRUE(toolbar);
    {
        wxLogNull quiet; // opening a missing memory file logs an error
        std::unique_ptr<wxFSFile> dummy(fs.OpenFile("memory:XRC_resource/dummy_file"));
        EXPECT_FALSE(dummy);
    }
}

TEST(InitXmlResource, EveryNamedResourceIsThere) {
    // GetResourceNode finds the XML node without creating a window or bitmap. The list has six
    // top-level windows and bars, then the 13 bitmaps.
    for (const char *name :
         {"boxabout", "boxnew", "boxoptions", "mainframe", "menubar", "toolbar", "stop_png",
          "start_png", "completed_png", "error_png", "scheduled_png", "schedule_png",
          "tarnvale_png", "remove_png", "properties_png", "copyurl_png", "copydata_png",
          "new_png", "quit_png"})
        EXPECT_TRUE(wxXmlResource::Get()->GetResourceNode(name)) << name;
}

// The 13 bitmaps of the images description, each showing its own file.
TEST(InitXmlResource, NamedBitmapsLoadTheirImages) {
    const std::map<std::string, std::string> bitmaps = {
        {"stop_png", "Mossgrain_menubar_stop.png"},
        {"start_png", "Mossgrain_menubar_start.png"},
        {"completed_png", "Mossgrain_menubar_completed.png"},
        {"error_png", "Mossgrain_menubar_error.png"},
        {"scheduled_png", "Mossgrain_menubar_scheduled.png"},
        {"schedule_png", "Mossgrain_menubar_schedule.png"},
        {"tarnvale_png", "Mossgrain_icon_tarnvale.png"},
        {"remove_png", "Mossgrain_menubar_remove.png"},
        {"properties_png", "Mossgrain_menubar_properties.png"},
        {"copyurl_png", "Mossgrain_menubar_copyurl.png"},
        {"copydata_png", "Mossgrain_menubar_copydata.png"},
        {"new_png", "Mossgrain_menubar_new.png"},
        {"quit_png", "Mossgrain_menubar_quit.png"},
    };
    for (const auto &[name, file] : bitmaps) {
        SCOPED_TRACE(name);
        const wxBitmap bitmap = wxXmlResource::Get()->LoadBitmap(name);
        ASSERT_TRUE(bitmap.IsOk());
        // The program icon is the one bitmap here of 32 by 32 pixels; the menu images are 16 by
        // 16.
        const wxSize size = name == "tarnvale_png" ? wxSize(32, 32) : wxSize(16, 16);
        EXPECT_EQ(bitmap.GetSize(), size);
        // Size alone can't tell the menu images apart, so the pixels are compared with the named
        // file. The scheduled and schedule files are identical, so a swap of those two would not
        // show here.
        EXPECT_TRUE(SamePixels(bitmap.ConvertToImage(), EmbeddedImage(file)));
    }
}
