/*
 * Registers the built-in resources through a global googletest environment, then gives the tests a
 * list of the expected files and the means to fetch and compare them. A file name goes through
 * EmbeddedName into the memory file system, EmbeddedBytes reads the raw content from there, and
 * EmbeddedImage decodes that content as a PNG. The reading functions find files only after the
 * environment's SetUp has run, so they belong in test bodies and not in static initialisers.
 */
#include "ResourceTestSupport.h"

#include "resources/InitXmlResource.h"

#include <gtest/gtest.h>
#include <wx/filesys.h>
#include <wx/mstream.h>
#include <wx/xrc/xmlres.h>

#include <cstring>
#include <memory>

namespace {

bool memoryHandlerBefore = false;

// Registers the built-in resources once for the whole run, as the
// application's start-up does after the test application has registered the
// image and resource handlers.
class ResourceEnvironment : public testing::Environment {
    void SetUp() override {
        // Asked first, because InitXmlResource may change the answer. The handler is chosen by
        // protocol, so the dummy file need not exist.
        memoryHandlerBefore = wxFileSystem::HasHandlerForPath("memory:XRC_resource/dummy_file");
        InitXmlResource();
    }
};

// Initialising this pointer registers the environment before main runs. Googletest then owns the
// object and deletes it.
const testing::Environment *const environment =
    testing::AddGlobalTestEnvironment(new ResourceEnvironment);

} // namespace

const std::vector<EmbeddedFile> &EmbeddedFiles() {
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const std::vector<EmbeddedFile> files = {
        {"Mossgrain_logo_about.png", 350, 98},
        {"resources_boxabout.xrc", 0, 0},
        {"resources_boxnew.xrc", 0, 0},
        {"resources_boxoptions.xrc", 0, 0},
        {"Mossgrain_menubar_stop.png", 16, 16},
        {"Mossgrain_menubar_start.png", 16, 16},
        {"Mossgrain_menubar_completed.png", 16, 16},
        {"Mossgrain_menubar_error.png", 16, 16},
        {"Mossgrain_menubar_scheduled.png", 16, 16},
        {"Mossgrain_menubar_schedule.png", 16, 16},
        {"Mossgrain_icon_tarnvale.png", 32, 32},
        {"Mossgrain_menubar_remove.png", 16, 16},
        {"Mossgrain_menubar_properties.png", 16, 16},
        {"Mossgrain_menubar_copyurl.png", 16, 16},
        {"Mossgrain_menubar_copydata.png", 16, 16},
        {"Mossgrain_menubar_new.png", 16, 16},
        {"Mossgrain_menubar_quit.png", 16, 16},
        {"resources_images.xrc", 0, 0},
        {"resources_mainwindow.xrc", 0, 0},
        {"Mossgrain_menubar_startall.png", 16, 16},
        {"Mossgrain_menubar_stopall.png", 16, 16},
        {"Mossgrain_menubar_pasteurl.png", 16, 16},
        {"Mossgrain_menubar_find.png", 16, 16},
        {"Mossgrain_menubar_graph.png", 16, 16},
        {"Mossgrain_menubar_progressbar.png", 16, 16},
        {"Mossgrain_menubar_details.png", 16, 16},
        {"Mossgrain_menubar_options.png", 16, 16},
        {"Mossgrain_menubar_help.png", 16, 16},
        {"Mossgrain_menubar_about.png", 16, 16},
        {"resources_menubar.xrc", 0, 0},
        {"Mossgrain_toolbar_download_new.png", 40, 40},
        {"Mossgrain_toolbar_download_remove.png", 40, 40},
        {"Mossgrain_toolbar_download_schedule.png", 40, 40},
        {"Mossgrain_toolbar_download_start.png", 40, 40},
        {"Mossgrain_toolbar_download_stop.png", 40, 40},
        {"Mossgrain_toolbar_download_start_all.png", 40, 40},
        {"Mossgrain_toolbar_download_stop_all.png", 40, 40},
        {"Mossgrain_toolbar_download_move_up.png", 40, 40},
        {"Mossgrain_toolbar_download_move_down.png", 40, 40},
        {"Mossgrain_toolbar_download_info.png", 40, 40},
        {"resources_toolbar.xrc", 0, 0},
    };
    return files;
}

const std::vector<wxString> &Descriptions() {
    // These are the .xrc entries of EmbeddedFiles() in the same relative order, so a new
    // description belongs in both lists.
    static const std::vector<wxString> names = {
        "resources_boxabout.xrc", "resources_boxnew.xrc",    "resources_boxoptions.xrc",
        "resources_images.xrc",   "resources_mainwindow.xrc", "resources_menubar.xrc",
        "resources_toolbar.xrc"};
    return names;
}

bool MemoryHandlerBeforeInit() { return memoryHandlerBefore; }

// Leaves out the "memory:" protocol, which EmbeddedBytes adds: "resources_menubar.xrc" becomes
// "XRC_resource/Resources$resources_menubar.xrc".
wxString EmbeddedName(const wxString &file) { return "XRC_resource/Resources$" + file; }

std::string EmbeddedBytes(const wxString &file) {
    wxFileSystem fs;
    std::unique_ptr<wxFSFile> f(fs.OpenFile("memory:" + EmbeddedName(file)));
    if (!f) {
        ADD_FAILURE() << "not registered: " << file.utf8_str().data();
        return std::string();
    }
    // The stream belongs to f, which must therefore outlive the loop.
    wxInputStream *in = f->GetStream();
    std::string bytes;
    char buffer[4096];
    // A read can return less than a full buffer, so LastRead() gives the count to append, and 0
    // ends the loop: 10000 bytes may come as 4096, 4096 and 1808.
    while (in->Read(buffer, sizeof buffer).LastRead() > 0)
        bytes.append(buffer, in->LastRead());
    return bytes;
}

wxImage EmbeddedImage(const wxString &file) {
    const std::string bytes = EmbeddedBytes(file);
    // The stream reads the string in place, so bytes has to live until the image is decoded.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return wxImage(in, wxBITMAP_TYPE_PNG);
}

bool SamePixels(const wxImage &a, const wxImage &b) {
    // Size and alpha must match before the memcmp calls, which read as many bytes from b as a
    // holds.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    // Colour takes three bytes a pixel and alpha a separate plane of one: a 16 by 16 image has 256
    // pixels, so 768 colour bytes and 256 alpha bytes.
    const size_t pixels = size_t(a.GetWidth()) * a.GetHeight();
    if (std::memcmp(a.GetData(), b.GetData(), pixels * 3) != 0)
        return false;
    return !a.HasAlpha() || std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}
