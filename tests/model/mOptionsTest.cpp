/*
 * Checks how mOptions and mWindowState get their values from the configuration and how some of
 * them go back. The tests of stored state first put values there, through a fixture,
 * mConfiguration::Configurations or a save method, then call Load on an object and compare its
 * fields. Absent values must give the defaults, so those tests rely on starting with a
 * configuration nobody has written to. Colour texts and pending schedule exceptions are tested on
 * values set in the code.
 */
#include "model/mConfiguration.h"
#include "model/mOptions.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

TEST(mOptions, EmptyConfigurationLoadsEveryDefault) {
    mOptions o;
    // Read before Load, so the default start time, which is also in whole seconds, cannot be
    // smaller even when both fall into the same second.
    const long before = static_cast<long>(wxDateTime::Now().GetTicks());
    o.Load();
    const wxString home = wxGetHomeDir();
    // The directory defaults below equal the home directory; this makes sure it is the one of the
    // tests and not that of the user running them.
    EXPECT_EQ(home, TestHomeDir());
    EXPECT_EQ(o.currentRelease, "0.6.0");
    EXPECT_EQ(o.lastNewReleaseCheck.GetTicks(), 0);
    EXPECT_EQ(o.attempts, 999);
    EXPECT_EQ(o.attemptsTime, 5);
    EXPECT_EQ(o.simultaneous, 5);
    EXPECT_TRUE(o.closeDialog);
    EXPECT_FALSE(o.shutdown);
    EXPECT_FALSE(o.sessionShutdown);
    EXPECT_EQ(o.timerInterval, 500);
    EXPECT_EQ(o.readBufferSize, 1024);
    EXPECT_TRUE(o.restoreMainFrame);
    EXPECT_FALSE(o.hideMainFrame);
    EXPECT_TRUE(o.checkForUpdates);
    EXPECT_TRUE(o.progressBarShow);
    EXPECT_TRUE(o.graphShow);
    EXPECT_EQ(o.graphHowManyValues, 300);
    EXPECT_EQ(o.graphRefreshTime, 1000);
    EXPECT_EQ(o.graphScale, 200);
    EXPECT_EQ(o.graphTextArea, 80);
    EXPECT_EQ(o.graphHeight, 48);
    EXPECT_EQ(o.graphSpeedFontSize, 18);
    EXPECT_EQ(o.graphLineWidth, 3);
    EXPECT_EQ(o.graphBackgroundColor, mColour(0, 0, 0));
    EXPECT_EQ(o.graphGridColor, mColour(0, 255, 0));
    EXPECT_EQ(o.graphLineColor, mColour(255, 0, 0));
    EXPECT_EQ(o.graphFontColor, mColour(0, 0, 255));
    EXPECT_EQ(o.shutdownCmd, "sudo /sbin/shutdown -h now");
    EXPECT_EQ(o.disconnectCmd, "/usr/bin/poff");
    EXPECT_EQ(o.browserPath, "/usr/bin/firefox");
    EXPECT_EQ(o.fileManagerPath, "/usr/bin/nautilus");
    EXPECT_EQ(o.dirDestination, home);
    EXPECT_EQ(o.downloadPartsDefaultDir, home);
    EXPECT_EQ(o.lastDestination, home);
    EXPECT_FALSE(o.activateScheduling);
    EXPECT_GE(o.schedStartDateTime.GetTicks(), before);
    EXPECT_EQ(o.schedStartDateTime.GetMillisecond(), 0) << "now, in whole seconds";
    EXPECT_EQ(o.schedStartDateTime, o.schedFinishDateTime);
    // An unused exception has usable texts for its times and an empty newStart, the mark by which
    // ApplyPendingExceptions knows an entry without input.
    for (const mScheduleException &e : o.scheduleException) {
        EXPECT_EQ(e.isActive, 0);
        EXPECT_EQ(e.start, "00:00");
        EXPECT_EQ(e.finish, "00:00");
        EXPECT_EQ(e.day, 0);
        EXPECT_TRUE(e.newStart.empty());
    }
    EXPECT_FALSE(o.exceptionsChanged);
    EXPECT_EQ(o.lastNumberOfParts, 5);
    EXPECT_EQ(o.lastStartOption, START_NOW);
    EXPECT_EQ(o.lastOnTopOption, 0);
    EXPECT_TRUE(o.rememberBoxNewOptions);
    EXPECT_EQ(o.bandWidthOption, BANDWIDTH_UNLIMITED);
    EXPECT_EQ(o.bandWidthGeneral, 20);
    EXPECT_EQ(o.taskBarIconSize, 32);
    EXPECT_EQ(o.lastBoxNewX, 200);
    EXPECT_EQ(o.lastBoxNewY, 200);
    EXPECT_FALSE(o.ProxyUse());
    EXPECT_TRUE(o.GetProxy().authString.empty());
}

TEST(mOptions, StoredValuesLoadAndBrokenNumbersAreBroughtIntoRange) {
    // The fixture goes in first and the writes put their keys on top of it, so Load sees both
    // together.
    InstallConfigFixture("config/legacy.conf");
    mConfiguration::Configurations(CONFIG_WRITE, OPT_DESTINATION_REG, wxString("/srv/dl"));
    mConfiguration::Configurations(CONFIG_WRITE, OPT_SHUTDOWN_REG, 1);
    mConfiguration::Configurations(CONFIG_WRITE, OPT_READBUFFERSIZE_REG, 4096L); // long form, read as int
    mOptions o;
    o.Load();
    EXPECT_EQ(o.attempts, 12);
    EXPECT_EQ(o.simultaneous, 0);
    EXPECT_EQ(o.timerInterval, 100);
    EXPECT_EQ(o.readBufferSize, 4096);
    EXPECT_EQ(o.graphScale, 1);
    EXPECT_EQ(o.graphHowManyValues, 300) << "a number too large for int reads as the default";
    EXPECT_EQ(o.graphLineColor, mColour(255, 100, 50));
    EXPECT_EQ(o.graphGridColor, mColour(0, 0, 0)) << "300 is no colour component";
    EXPECT_EQ(o.dirDestination, "/srv/dl");
    EXPECT_EQ(o.lastDestination, "/srv/dl");
    EXPECT_EQ(o.shutdownCmd, "/sbin/poweroff $NOW");
    // Loading a stored shutdown choice also sets the one for the running session; the disconnect
    // choice has to stay off.
    EXPECT_TRUE(o.shutdown);
    EXPECT_TRUE(o.sessionShutdown);
    EXPECT_FALSE(o.sessionDisconnect);
    const mProxySettings proxy = o.GetProxy();
    EXPECT_TRUE(proxy.use);
    EXPECT_EQ(proxy.server, "127.0.0.1");
    EXPECT_EQ(proxy.port, "3128");
    EXPECT_EQ(proxy.username, "alice");
    EXPECT_EQ(proxy.authString, "Basic YWxpY2U6c2VjcmV0") << "a plain value from an older file is read";

    // Stored again, the authorization value is protected.
    o.SaveProxy();
    // Looks into the file itself, since reading through mOptions would give the plain value
    // whether or not it was protected on disk.
    EXPECT_EQ(ReadTextFile(TestConfigPath()).Find("YWxpY2U6c2VjcmV0"), wxNOT_FOUND);
    // A second object has nothing in memory, so the value it returns must have been recovered from
    // the file.
    mOptions again;
    again.Load();
    EXPECT_EQ(again.GetProxy().authString, "Basic YWxpY2U6c2VjcmV0");
}

// A hand-edited file's huge numbers come back at the top of the options
// dialog's ranges: no 2 GB read buffer per part, no timer that never ticks.
TEST(mOptions, LoadedNumbersAreClampedAtTheTopOfTheirRanges) {
    // Some options are std::atomic<int> and others plain int, which are different member pointer
    // types. Each row sets exactly one of the two pointers and leaves the other null.
    const struct {
        const wxString key;
        int mOptions::*plain;
        std::atomic<int> mOptions::*shared;
        int top;
    } rows[] = {
        {OPT_READBUFFERSIZE_REG, nullptr, &mOptions::readBufferSize, 10240},
        {OPT_TIMERINTERVAL_REG, &mOptions::timerInterval, nullptr, 1000},
        {OPT_ATTEMPTS_REG, nullptr, &mOptions::attempts, 1000},
        {OPT_ATTEMPTS_TIME_REG, nullptr, &mOptions::attemptsTime, 100},
        {OPT_SIMULTANEOUS_REG, &mOptions::simultaneous, nullptr, 100},
        {OPT_GRAPH_HOWMANYVALUES_REG, &mOptions::graphHowManyValues, nullptr, 1000},
        {OPT_GRAPH_REFRESHTIME_REG, &mOptions::graphRefreshTime, nullptr, 2000},
        {OPT_GRAPH_SCALE_REG, &mOptions::graphScale, nullptr, 100000},
        {OPT_GRAPH_TEXTAREA_REG, &mOptions::graphTextArea, nullptr, 200},
        {OPT_GRAPH_SPEEDFONTSIZE_REG, &mOptions::graphSpeedFontSize, nullptr, 30},
        {OPT_GRAPH_HEIGHT_REG, &mOptions::graphHeight, nullptr, 200},
        {OPT_GRAPH_LINEWIDTH_REG, &mOptions::graphLineWidth, nullptr, 10},
    };
    // 2147483647 is the largest value a 32-bit int holds. It still reads as a number, so it
    // reaches the clamping; a larger one would be replaced by the default instead.
    for (const auto &row : rows)
        mConfiguration::Configurations(CONFIG_WRITE, row.key, 2147483647);
    // Replaces what the loop stored for this key, so the read buffer is clamped from a value below
    // the int maximum too.
    mConfiguration::Configurations(CONFIG_WRITE, OPT_READBUFFERSIZE_REG, 2000000000);
    mOptions o;
    o.Load();
    // The null pointer decides which member is read. load() turns the atomic into an int, so both
    // branches have the same type.
    for (const auto &row : rows)
        EXPECT_EQ(row.plain ? o.*row.plain : (o.*row.shared).load(), row.top) << row.key;
}

TEST(mOptions, ColourText) {
    // The fallback has 255 in its first component and 0 in the others, so a replaced first piece
    // is easy to see.
    const mColour red(255, 0, 0);
    struct Case {
        const char *text;
        mColour expected;
    } cases[] = {
        {"255-000-030", mColour(255, 0, 30)},
        {"000-128-255", mColour(0, 128, 255)},
        {"", red},
        {"abc-100-050", mColour(255, 100, 50)},
        {"010-020", mColour(10, 20, 0)},
        {"12-34-56", red},        // two-digit pieces are cut short everywhere
        {"300-000-000", mColour(255, 0, 0)},
        {"-10-000-000", red},
        {"+10-020-030", mColour(255, 20, 30)},
        {"255x128y064", mColour(255, 128, 64)}, // separators are not examined
    };
    // Pieces are taken from fixed columns: characters 0 to 2, 4 to 6 and 8 to 10. One that is not
    // a number from 0 to 255 takes the fallback's component in its place: "abc-100-050" keeps the
    // 255 of red and reads 100 and 50. "12-34-56" is cut into "12-", "4-5" and nothing, so all
    // three fall back. A sign is no digit, hence 255 for "+10".
    for (const Case &c : cases)
        EXPECT_EQ(mOptions::ParseColour(c.text, red), c.expected) << c.text;
    // Components are padded to three digits, 7 to "007", because ParseColour depends on the
    // columns.
    EXPECT_EQ(mOptions::ColourText(mColour(255, 0, 0)), "255-000-000");
    EXPECT_EQ(mOptions::ColourText(mColour(7, 77, 177)), "007-077-177");
}

TEST(mOptions, PendingExceptionsApply) {
    mOptions o;
    o.Load();
    // Set to 1 first, so the 0 expected later can only come from ApplyPendingExceptions. The entry
    // has no newStart, which makes it unused, but its old times and day are kept.
    o.scheduleException[0].isActive = 1;
    o.scheduleException[0].start = "01:00";
    o.scheduleException[0].day = 3;
    // Only the new values are filled in. Applying them copies all three over and makes the entry
    // active.
    o.scheduleException[1].newStart = "08:30";
    o.scheduleException[1].newFinish = "12:00";
    o.scheduleException[1].newDay = 6;
    o.exceptionsChanged = true;
    o.ApplyPendingExceptions();
    EXPECT_FALSE(o.exceptionsChanged);
    EXPECT_EQ(o.scheduleException[0].isActive, 0) << "an entry the dialog left empty is unused";
    EXPECT_EQ(o.scheduleException[0].start, "01:00");
    EXPECT_EQ(o.scheduleException[0].day, 3);
    EXPECT_EQ(o.scheduleException[1].isActive, 1);
    EXPECT_EQ(o.scheduleException[1].start, "08:30");
    EXPECT_EQ(o.scheduleException[1].finish, "12:00");
    EXPECT_EQ(o.scheduleException[1].day, 6);
}

TEST(mOptions, DayNamesAreEnglishFromSunday) {
    EXPECT_EQ(days[0], "Sundays");
    EXPECT_EQ(days[6], "Saturdays");
}

TEST(mWindowState, DefaultsAndWhatTheWindowStoresWhen) {
    mWindowState state;
    // With nothing stored, -1 stands for "no value yet" in the geometry, the sashes and the
    // details mark, while maximized starts at 0.
    state.Load();
    EXPECT_EQ(state.posx, -1);
    EXPECT_EQ(state.width, -1);
    EXPECT_EQ(state.maximized, 0);
    EXPECT_EQ(state.separator01, -1);
    EXPECT_EQ(state.details, -1);

    mWindowState shown;
    shown.width = 800, shown.height = 600, shown.posx = 10, shown.posy = 20;
    shown.separator01 = 150, shown.separator02 = 300;
    // The arguments say, in this order, whether the details are shown, whether the window is
    // minimised and whether it is maximised. In the plain case everything is stored.
    shown.Store(true, false, false);
    mWindowState back;
    back.Load();
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.posy, 20);
    EXPECT_EQ(back.separator02, 300);
    EXPECT_EQ(back.details, 1);

    // Maximised with the details hidden: geometry and sashes keep their old values.
    mWindowState other;
    // Values unlike the stored 800 and 150, so that a wrong write would show after the next Load.
    other.width = 1, other.separator01 = 2;
    other.Store(false, false, true);
    back.Load();
    EXPECT_EQ(back.width, 800);
    EXPECT_EQ(back.separator01, 150);
    EXPECT_EQ(back.maximized, 1);
    EXPECT_EQ(back.details, 0);

    // Minimised: not even the maximised mark.
    other.Store(true, true, false);
    back.Load();
    EXPECT_EQ(back.maximized, 1);
    // The sashes depend on the details being shown and not on the window being minimised, so this
    // call did store the 2.
    EXPECT_EQ(back.separator01, 2);
}
