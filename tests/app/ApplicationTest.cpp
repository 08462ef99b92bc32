/*
 * Checks the application class mostly through its static helpers: the command line table, the
 * addresses gathered from it, the presets for a new download, the configuration calls and the
 * catalogue folders. Parse turns a list of arguments into a parsed command line, which the helpers
 * then read. One test runs the built program itself, since its exit status and usage text show
 * only from outside.
 */
#include "app/mApplication.h"
#include "app/mLanguages.h"
#include "model/mConfiguration.h"
#include "model/mOptions.h"
#include "support/TestHome.h"

#include "../dialogs/DialogTestSupport.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/msgout.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <sys/wait.h>
#include <vector>

namespace {

// Parses a command line with the program's table; the result of Parse.
int Parse(wxCmdLineParser &parser, const std::vector<wxString> &args) {
    // The first entry stands for the program name, which SetCmdLine skips. argv holds pointers
    // into all, so all must be complete before the first is taken: later growth would leave them
    // dangling.
    std::vector<wxString> all{"tarnvale"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<const wchar_t *> argv;
    for (const wxString &arg : all)
        argv.push_back(arg.wc_str());
    argv.push_back(nullptr);
    parser.SetCmdLine(static_cast<int>(all.size()), const_cast<wchar_t **>(argv.data()));
    mApplication::DescribeCommandLine(parser);
    // Passing false keeps the usage text from being shown; a result of 0 means a valid line.
    return parser.Parse(false);
}

} // namespace

TEST(mApplication, CommandLineTable) {
    const wxString list = TestHomeDir() + "/list.txt";
    // Five lines, the last without a line end. The empty one is dropped, but the one of three
    // spaces is expected back as an address.
    WriteTextFile(list, "http://h/one.zip\r\n\r\nftp://h/two.zip\r\n   \r\nhttp://h/three.zip");
    struct Case {
        const char *what;
        std::vector<wxString> args;
        std::vector<wxString> addresses;
        bool hide, notray;
    } cases[] = {
        {"nothing", {}, {}, false, false},
        {"switches", {"--hide", "--notray"}, {}, true, true},
        {"short switch", {"-hide"}, {}, true, false},
        {"parameters, an empty one skipped", {"http://a/b.zip", "", "http://c/d.zip"}, {"http://a/b.zip", "http://c/d.zip"}, false, false},
        {"list file after the parameters, blank lines out, CRLF gone",
         {"http://a/b.zip", "--list=" + list},
         {"http://a/b.zip", "http://h/one.zip", "ftp://h/two.zip", "   ", "http://h/three.zip"}, false, false},
        {"missing list file", {"--list", TestHomeDir() + "/none.txt"}, {}, false, false},
    };
    for (const Case &c : cases) {
        wxCmdLineParser parser;
        ASSERT_EQ(Parse(parser, c.args), 0) << c.what;
        const wxArrayString got = mApplication::GatherAddresses(parser);
        // Asserted, since the loop below indexes the expected addresses by the size of the actual
        // ones.
        ASSERT_EQ(got.size(), c.addresses.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], c.addresses[i]) << c.what;
        EXPECT_EQ(parser.Found("hide"), c.hide) << c.what;
        EXPECT_EQ(parser.Found("notray"), c.notray) << c.what;
    }
}

TEST(mApplication, PresetsFromSettingsAndOptions) {
    // The values differ from the defaults expected below, so each check tells which source was
    // used. The first block relies on rememberBoxNewOptions starting out false.
    mOptions options;
    options.dirDestination = "/d/default";
    options.lastDestination = "/d/last";
    options.lastNumberOfParts = 9;
    options.lastStartOption = START_SCHEDULE;
    options.lastOnTopOption = 1;
    options.lastCommand = "echo done";
    {
        wxCmdLineParser parser;
        ASSERT_EQ(Parse(parser, {"--comments=hello", "--reference", "http://r/"}), 0);
        const mStartPresets p = mApplication::StartPresets(options, parser);
        EXPECT_EQ(p.parts, 5);
        EXPECT_EQ(p.startOption, START_NOW);
        EXPECT_FALSE(p.onTop);
        EXPECT_EQ(p.command, "");
        EXPECT_EQ(p.destination, "/d/default");
        EXPECT_EQ(p.comments, "hello");
        EXPECT_EQ(p.reference, "http://r/");
    }
    // From here the last used values win over the defaults, 9 parts in place of 5. The setting
    // stays on to the end, so the last block shows --destination beating /d/last too.
    options.rememberBoxNewOptions = true;
    {
        wxCmdLineParser parser;
        ASSERT_EQ(Parse(parser, {}), 0);
        const mStartPresets p = mApplication::StartPresets(options, parser);
        EXPECT_EQ(p.parts, 9);
        EXPECT_EQ(p.startOption, START_SCHEDULE);
        EXPECT_TRUE(p.onTop);
        EXPECT_EQ(p.command, "echo done");
        EXPECT_EQ(p.destination, "/d/last");
    }
    {
        wxCmdLineParser parser;
        ASSERT_EQ(Parse(parser, {"--destination=/given"}), 0);
        EXPECT_EQ(mApplication::StartPresets(options, parser).destination, "/given");
    }
}

TEST(mApplication, UnknownOptionEndsWithStatusOneAndUsage) {
    const wxString err = TestHomeDir() + "/err.txt";
    const wxString command =
        "XDG_RUNTIME_DIR=" + TestHomeDir() + " " + wxString(TARNVALE_PROGRAM) + " --bogus 2>" + err + " >/dev/null";
    const int status = std::system(command.utf8_str());
    // system returns a wait status, and WEXITSTATUS has a meaning only if the process exited
    // normally. A program the shell could not find would give 127, not 1.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const wxString text = ReadTextFile(err);
    EXPECT_TRUE(text.Contains("bogus")) << text;
    EXPECT_TRUE(text.Contains("Usage")) << text;
    EXPECT_TRUE(text.Contains("Parse a text file with the list of files to download")) << text;
}

TEST(mApplication, ConfigurationHelpersForward) {
    EXPECT_EQ(mApplication::Configurations(CONFIG_WRITE, "k", 1234567890L), 1234567890L);
    EXPECT_TRUE(ReadTextFile(TestConfigPath()).Contains("k=1234567890"));
    mApplication::Configurations(CONFIG_WRITE, "t", wxString("12abc"));
    // The type of the default picks the overload: the int read rejects 12abc and returns the 7
    // passed in, while the long read takes the leading digits, 12.
    EXPECT_EQ(mApplication::Configurations(CONFIG_READ, "t", 7), 7);
    EXPECT_EQ(mApplication::Configurations(CONFIG_READ, "t", 7L), 12L);
    EXPECT_EQ(mApplication::Configurations(CONFIG_READ, "missing", 3), 3);
    EXPECT_EQ(mApplication::Configurations(8, "missing", wxString("x")), "x") << "any code but 5 reads";
}

TEST(mApplication, CataloguesAreLookedForBesideTheProgram) {
    const wxArrayString dirs = mApplication::CatalogueDirectories();
    // Asserted because dirs[1] is read below; further folders may follow. The order matters: the
    // relative folder comes first, then an absolute one.
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], "languages");
    EXPECT_TRUE(dirs[1].EndsWith("/languages"));
    EXPECT_TRUE(dirs[1].StartsWith("/"));
}
