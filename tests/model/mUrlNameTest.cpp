/*
 * Checks how mUrlName completes, splits and escapes an address, and how mUrlList holds such
 * addresses. One table drives two tests: the first parses the text as given and compares the
 * components, the second parses the resulting full text again and expects the same address. The
 * single tests after them cover what a table of texts cannot show well: the empty object, whether
 * a component is present, assignment, and the order and ownership in the list.
 */
#include "model/mUrlName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// `type` is HTTP, FTP, LOCAL_FILE or -1 for anything else. The port is a text, so that a broken
// one like "8a" can be kept and shown. `complete` is false in each row of type -1, and also when
// an HTTP address lacks its host or path or has a port that is no number.
struct UrlCase {
    const char *text; // UTF-8
    const char *full;
    int type;
    const char *host;
    const char *port;
    const char *name;
    const char *realName;
    const char *dir;
    bool complete;
};

// A port left out reads as 80 for HTTP, 21 for FTP and "0" otherwise, without being written into
// the full text. In "/a/./b/../c.zip" the "." vanishes and ".." takes "b" with it, leaving
// "/a/c.zip"; ".." at the top is dropped. The escaped form "%2E%2E" is an ordinary name. "%41" is
// a valid escape and stays, while the "%" of "%zz" becomes "%25". A leading metalink marker in the
// fragment replaces the whole address by the one behind it; other fragments are cut off.
const UrlCase kCases[] = {
    // text, full text, type, host, port, name, name with query, dir, complete
    {"www.example.org/pub/a.zip", "http://www.example.org/pub/a.zip", HTTP, "www.example.org",
     "80", "a.zip", "a.zip", "/pub/", true},
    {"FTP.example.org/pub/b.tar.gz", "ftp://FTP.example.org/pub/b.tar.gz", FTP,
     "FTP.example.org", "21", "b.tar.gz", "b.tar.gz", "/pub/", true},
    {"/Users/me/c.iso", "file:/Users/me/c.iso", LOCAL_FILE, "", "0", "c.iso", "c.iso",
     "/Users/me/", true},
    {"http://example.org:8080/d.bin?x=1#top", "http://example.org:8080/d.bin?x=1", HTTP,
     "example.org", "8080", "d.bin", "d.bin?x=1", "/", true},
    {"http://example.org/e.iso#!metalink3!http://example.org/e.metalink",
     "http://example.org/e.metalink", HTTP, "example.org", "80", "e.metalink", "e.metalink", "/",
     true},
    {"localhost:8080/f.bin", "http://localhost:8080/f.bin", HTTP, "localhost", "8080", "f.bin",
     "f.bin", "/", true},
    {"example.org/g.bin", "example.org/g.bin", -1, "", "0", "g.bin", "g.bin", "example.org/",
     false},
    {"http://example.org/", "http://example.org/", HTTP, "example.org", "80", "", "", "/", true},
    {"http://example.org", "http://example.org", HTTP, "example.org", "80", "", "", "/", false},

    // Completion of the scheme looks at the text exactly as given.
    {"", "", -1, "", "0", "", "", "/", false},
    {" www.example.org/a", "%20www.example.org/a", -1, "", "0", "a", "a",
     "%20www.example.org/", false},
    {"WwW.Example.ORG/a", "http://WwW.Example.ORG/a", HTTP, "WwW.Example.ORG", "80", "a", "a",
     "/", true},
    {"C:/dir/f.iso", "file:C:/dir/f.iso", LOCAL_FILE, "", "0", "f.iso", "f.iso", "C:/dir/", true},
    {"file:///tmp/x y.iso", "file:/tmp/x%20y.iso", LOCAL_FILE, "", "0", "x%20y.iso",
     "x%20y.iso", "/tmp/", true},
    {"//srv/share/f", "file:////srv/share/f", LOCAL_FILE, "", "0", "f", "f", "//srv/share/",
     true},

    // Schemes are case-insensitive: written in lower case, typed as usual.
    {"HTTP://example.org/a", "http://example.org/a", HTTP, "example.org", "80", "a", "a", "/", true},
    {"Ftp://example.org/a", "ftp://example.org/a", FTP, "example.org", "21", "a", "a", "/", true},
    {"FILE:///tmp/a", "file:/tmp/a", LOCAL_FILE, "", "0", "a", "a", "/tmp/", true},

    // Schemes we cannot fetch keep their text and are refused.
    {"https://host/x", "https://host/x", -1, "host", "0", "x", "x", "/", false},
    {"sftp://h/x", "sftp://h/x", -1, "h", "0", "x", "x", "/", false},
    {"HTTPS://h/x", "https://h/x", -1, "h", "0", "x", "x", "/", false},
    {"localhost:/x", "localhost:/x", -1, "", "0", "x", "x", "/", false},

    // Ports.
    {"http://h:/x", "http://h/x", HTTP, "h", "80", "x", "x", "/", true},
    {"ftp://h:/x", "ftp://h/x", FTP, "h", "21", "x", "x", "/", true},
    {"http://h:8a/x", "http://h:8a/x", HTTP, "h", "8a", "x", "x", "/", false},
    {"http://h:8 0/x", "http://h:8%200/x", HTTP, "h", "8%200", "x", "x", "/", false},
    {"http://[::1]:8080/x", "http://[::1]:8080/x", HTTP, "[::1]", "8080", "x", "x", "/", true},
    {"http:///x", "http:///x", HTTP, "", "80", "x", "x", "/", false},

    // Fragments: only a leading metalink marker counts, in any letter case.
    {"http://h/x#!METALINK3!http://m/y.metalink", "http://m/y.metalink", HTTP, "m", "80",
     "y.metalink", "y.metalink", "/", true},
    {"http://h/x#see!metalink3!http://m/y", "http://h/x", HTTP, "h", "80", "x", "x", "/", true},
    {"http://h/x#!metalink3!http://m/y.metalink#frag", "http://m/y.metalink%23frag", HTTP, "m",
     "80", "y.metalink%23frag", "y.metalink%23frag", "/", true},
    {"http://u@h:99/x?q=1#!metalink3!ftp://m/y", "ftp://m/y", FTP, "m", "21", "y", "y", "/",
     true},
    {"http://h/x#!metalink3!https://m/y", "https://m/y", -1, "m", "0", "y", "y", "/", false},

    // User information, queries, escapes and dot segments.
    {"http://user:pw@h/x", "http://user:pw@h/x", HTTP, "h", "80", "x", "x", "/", true},
    {"ftp://user@ftp.h.org/pub/", "ftp://user@ftp.h.org/pub/", FTP, "ftp.h.org", "21", "", "",
     "/pub/", true},
    {"http://h/file?", "http://h/file?", HTTP, "h", "80", "file", "file?", "/", true},
    {"http://h/x?a=1&b=2 3", "http://h/x?a=1&b=2%203", HTTP, "h", "80", "x", "x?a=1&b=2%203",
     "/", true},
    {"http://h/a b.zip", "http://h/a%20b.zip", HTTP, "h", "80", "a%20b.zip", "a%20b.zip", "/",
     true},
    {"http://h/%41%zz", "http://h/%41%25zz", HTTP, "h", "80", "%41%25zz", "%41%25zz", "/", true},
    {"http://h/\xC3\xBC\xE2\x82\xAC.zip", "http://h/%C3%BC%E2%82%AC.zip", HTTP, "h", "80",
     "%C3%BC%E2%82%AC.zip", "%C3%BC%E2%82%AC.zip", "/", true},
    {"http://h/a/./b/../c.zip", "http://h/a/c.zip", HTTP, "h", "80", "c.zip", "c.zip", "/a/",
     true},
    {"http://h/../../etc/passwd", "http://h/etc/passwd", HTTP, "h", "80", "passwd", "passwd",
     "/etc/", true},
    {"http://h/a/..", "http://h/", HTTP, "h", "80", "", "", "/", true},
    {"http://h/%2E%2E", "http://h/%2E%2E", HTTP, "h", "80", "%2E%2E", "%2E%2E", "/", true},
    {"http://h/a<b>\"c\\d", "http://h/a%3Cb%3E%22c%5Cd", HTTP, "h", "80", "a%3Cb%3E%22c%5Cd",
     "a%3Cb%3E%22c%5Cd", "/", true},
    {"a_b:c/d", "a_b%3Ac/d", -1, "", "0", "d", "d", "a_b%3Ac/", false},
};

// Names the failing row in test output.
void PrintTo(const UrlCase &c, std::ostream *os) {
    *os << '"' << c.text << '"';
}

// Shared by both table tests, so each row runs once in either of them.
class UrlTable : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTable, ParsesAsExpected) {
    const UrlCase &c = GetParam();
    // The rows hold UTF-8 bytes, such as \xC3\xBC for one letter. Converting them explicitly keeps
    // the result independent of the locale.
    const mUrlName url(wxString::FromUTF8(c.text));
    EXPECT_EQ(url.GetFullPath(), c.full);
    EXPECT_EQ(url.Type(), c.type);
    EXPECT_EQ(url.GetHost(), c.host);
    EXPECT_EQ(url.GetPort(), c.port);
    // The name ends before the query and the real name includes it: "d.bin" against "d.bin?x=1".
    EXPECT_EQ(url.GetFullName(), c.name);
    EXPECT_EQ(url.GetFullRealName(), c.realName);
    EXPECT_EQ(url.GetDir(), c.dir);
    EXPECT_EQ(url.IsComplete(), c.complete);
}

// The full text is what is stored and loaded again: it must give the same address.
TEST_P(UrlTable, FullTextParsesBackToTheSameAddress) {
    const UrlCase &c = GetParam();
    // No UTF-8 conversion is needed, as full texts are pure ASCII after escaping. Parsing must not
    // escape a second time: "%25zz" has to stay so and not become "%2525zz", or a stored address
    // would change with each save and load.
    const mUrlName again(wxString(c.full));
    EXPECT_EQ(again.GetFullPath(), c.full);
    EXPECT_EQ(again.Type(), c.type);
    EXPECT_EQ(again.GetPort(), c.port);
    EXPECT_EQ(again.IsComplete(), c.complete);
}

// One line serves both tests, since they use the same fixture class.
INSTANTIATE_TEST_SUITE_P(mUrlName, UrlTable, testing::ValuesIn(kCases));

TEST(mUrlName, EmptyAddress) {
    const mUrlName url;
    EXPECT_FALSE(url.IsComplete());
    EXPECT_EQ(url.Type(), -1);
    EXPECT_EQ(url.GetPort(), "0");
    EXPECT_EQ(url.GetFullPath(), "");
    // One check for all four: it fails if any component is present, without telling which.
    EXPECT_FALSE(url.HasScheme() || url.HasServer() || url.HasPath() || url.HasQuery());
}

// Being present and being empty are different things. The "?" with nothing behind it counts as a
// query, though its text is "", and is needed to write the address back unchanged.
TEST(mUrlName, PresenceOfComponents) {
    const mUrlName url("http://me@h:81/x?");
    EXPECT_TRUE(url.HasUserInfo());
    EXPECT_EQ(url.GetUserInfo(), "me");
    EXPECT_TRUE(url.HasPort());
    EXPECT_TRUE(url.HasQuery());
    EXPECT_EQ(url.GetQuery(), "");

    // A colon without digits counts as no port, so the default applies.
    const mUrlName noPort("http://h:/x");
    EXPECT_FALSE(noPort.HasPort());
    EXPECT_FALSE(noPort.HasUserInfo());
}

TEST(mUrlName, AssignmentReplacesEveryComponent) {
    // The old address has user information, a port and a query and the new one has none of them,
    // so anything left over would show up in the full text.
    mUrlName url("http://me@h:81/x?q=1");
    // Taken before the assignment, to show that a copy does not change along with the object it
    // came from.
    const mUrlName copy = url;
    url = mUrlName("ftp://g/y");
    EXPECT_EQ(url.GetFullPath(), "ftp://g/y");
    EXPECT_EQ(url.GetPort(), "21");
    EXPECT_EQ(copy.GetFullPath(), "http://me@h:81/x?q=1");
}

TEST(mUrlList, KeepsInsertionOrderAndOwnsItsAddresses) {
    mUrlList list;
    // Makes the list delete its addresses along with their nodes. Without it the objects created
    // below would leak, because nobody else keeps a pointer to them.
    list.DeleteContents(true);
    list.Append(new mUrlName("http://a/1"));
    list.Append(new mUrlName("http://b/2"));
    list.Append(new mUrlName("http://c/3"));
    ASSERT_EQ(list.GetCount(), 3u);
    // Positions count from 0, so this is the second address.
    EXPECT_EQ(list.Item(1)->GetData()->GetHost(), "b");

    // The hosts are single letters, so their joined text shows the order at a glance.
    wxString hosts;
    for (mUrlList::compatibility_iterator node = list.GetFirst(); node; node = node->GetNext())
        hosts << node->GetData()->GetHost();
    EXPECT_EQ(hosts, "abc");

    wxmUrlListNode *first = list.GetFirst();
    // Deletes the address together with its node. `first` is invalid from here on, which is why
    // the next checks ask the list again.
    list.DeleteNode(first);
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetFirst()->GetData()->GetHost(), "b");
}

} // namespace
