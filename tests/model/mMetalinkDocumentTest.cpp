#include "model/mMetalinkDocument.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/sstream.h>

#include <ostream>

namespace {

// The addresses of the data, full texts joined by " ".
wxString Urls(const mMetalinkData &data) {
    wxString all;
    for (mUrlList::compatibility_iterator node = data.urlList.GetFirst(); node;
         node = node->GetNext())
        all << (all.empty() ? "" : " ") << node->GetData()->GetFullPath();
    return all;
}

struct Reading {
    int result = 0;
    mMetalinkData data;
};

void ReadFixture(const char *name, int wanted, Reading &out) {
    mMetalinkDocument doc;
    ASSERT_TRUE(doc.Load(FixturePath(wxString("metalink/") + name), "UTF-8")) << name;
    out.data.Clear();
    out.result = doc.GetMetalinkData(&out.data, wanted);
}

void ReadText(const wxString &xml, int wanted, Reading &out) {
    mMetalinkDocument doc;
    wxStringInputStream stream(xml);
    ASSERT_TRUE(doc.Load(stream, "UTF-8")) << xml;
    out.data.Clear();
    out.result = doc.GetMetalinkData(&out.data, wanted);
}

struct EntryCase {
    const char *fixture;
    int wanted;
    int result;
    const char *fileName;
    const char *urls;
};

void PrintTo(const EntryCase &c, std::ostream *os) {
    *os << c.fixture << " #" << c.wanted;
}

const EntryCase kEntries[] = {
    {"three-files.metalink", 0, 3, "alpha.iso",
     "http://mirror1.example.org/alpha.iso ftp://mirror2.example.org/pub/alpha.iso "
     "http://example.org/ALPHA.ISO.TORRENT http://caps.example.org/alpha.iso http://mirror1.example.org/alpha.iso"},
    {"three-files.metalink", 1, 3, "beta.iso", "http://example.org/beta.iso"},
    {"three-files.metalink", 2, 3, "gamma.iso", "ftp://example.org/gamma.iso"},
    {"three-files.metalink", 3, 0, "", ""},
    {"three-files.metalink", -1, 0, "", ""},
    {"odd-case.metalink", 0, 1, "odd.bin", "http://example.org/odd.bin"},
    {"upper-root.metalink", 0, 1, "u.bin", "http://example.org/u.bin"},
    {"other-root.metalink", 0, 0, "", ""},
    {"torrent-only.metalink", 0, 0, "first.iso", ""},
    {"torrent-only.metalink", 1, 2, "second.iso", "http://localhost:8080/second.iso"},
    {"comments.metalink", 0, 1, "c.bin", "http://example.org/c.bin http://example.org/c.bin?a=1&b=2"},
    {"names.metalink", 0, 3, "../../.bashrc", "http://example.org/payload"},
    {"names.metalink", 1, 3, "/etc/cron.d/job", "http://example.org/payload"},
    {"names.metalink", 2, 3, "", "http://example.org/nameless"},
    {"publisher-after.metalink", 0, 1, "late.bin", "http://example.org/late.bin"},
};

class MetalinkEntries : public testing::TestWithParam<EntryCase> {};

TEST_P(MetalinkEntries, ReadsTheWantedEntry) {
    const EntryCase &c = GetParam();
    Reading r;
    ReadFixture(c.fixture, c.wanted, r);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.data.fileName, c.fileName);
    EXPECT_EQ(Urls(r.data), c.urls);
}

INSTANTIATE_TEST_SUITE_P(mMetalinkDocument, MetalinkEntries, testing::ValuesIn(kEntries));

TEST(mMetalinkDocument, ReadsPublisherDescriptionAndEntryFields) {
    Reading r;
    ReadFixture("three-files.metalink", 0, r);
    EXPECT_EQ(r.data.publisherName, "Example Project");
    EXPECT_EQ(r.data.publisherUrl, "http://www.example.org/");
    EXPECT_EQ(r.data.description, "Second description"); // the later one wins
    EXPECT_EQ(r.data.version, "1.0");
    EXPECT_EQ(r.data.size, 1234);
    EXPECT_EQ(r.data.language, "en");
    EXPECT_EQ(r.data.os, "Linux-x86");
    // Type values in any letter case; an attribute named "Type" is not "type".
    EXPECT_EQ(r.data.md5, "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(r.data.sha1, "da39a3ee5e6b4b0d3255bfef95601890afd80709");

    ReadFixture("three-files.metalink", 1, r);
    EXPECT_EQ(r.data.size, 0); // no size element
    EXPECT_EQ(r.data.md5, "");
}

TEST(mMetalinkDocument, ElementNamesInAnyLetterCase) {
    Reading r;
    ReadFixture("odd-case.metalink", 0, r);
    EXPECT_EQ(r.data.publisherName, "Shouting Publisher");
    EXPECT_EQ(r.data.publisherUrl, "http://pub.example.org/");
    EXPECT_EQ(r.data.size, 77);
    EXPECT_EQ(r.data.md5, "ABCDEF");
}

TEST(mMetalinkDocument, CommentsDoNotHideTheText) {
    Reading r;
    ReadFixture("comments.metalink", 0, r);
    EXPECT_EQ(r.data.size, 4096);
    EXPECT_EQ(r.data.version, "2.5");
    EXPECT_EQ(r.data.md5, "d41d8cd98f00b204e9800998ecf8427e");
    // Text and CDATA up to the first inner element.
    EXPECT_EQ(r.data.description, "Commented & quoted text");
}

TEST(mMetalinkDocument, PublisherAfterFilesIsRead) {
    Reading r;
    ReadFixture("publisher-after.metalink", 0, r);
    EXPECT_EQ(r.data.publisherName, "Late Publisher");
    EXPECT_EQ(r.data.publisherUrl, "http://late.example.org/");
    EXPECT_EQ(r.data.description, "Late description");
}

TEST(mMetalinkDocument, DocumentWithoutRootGivesZero) {
    mMetalinkDocument doc;
    mMetalinkData data;
    EXPECT_EQ(doc.GetMetalinkData(&data, 0), 0);
    EXPECT_EQ(doc.GetFileData(&data, nullptr), 0);
    EXPECT_EQ(mMetalinkDocument::GetContent(nullptr), "");
}

TEST(mMetalinkDocument, HostileDocumentsGiveZeroOrWhatTheyHold) {
    struct Case {
        const char *xml;
        int wanted;
        int result;
    };
    const Case cases[] = {
        {"<metalink/>", 0, 0},
        {"<metalink>   </metalink>", 0, 0},
        {"<metalink><files/></metalink>", 0, 0},
        {"<metalink><files><!-- none --></files></metalink>", 0, 0},
        {"<metalink><files><file/></files></metalink>", 0, 0},
        {"<metalink><files><file><resources/></file></files></metalink>", 0, 0},
        {"<metalink><files><file><resources><url/><url>  </url></resources></file></files>"
         "</metalink>",
         0, 0},
        {"<metalink><files><file><size/><verification><hash/><hash type=''/></verification>"
         "<resources><url>http://h/x</url></resources></file></files></metalink>",
         0, 1},
        {"<metalink><publisher/><description/><files><file name=''><resources><url>"
         "http://h/x</url></resources></file></files></metalink>",
         0, 1},
        {"<metalink><file><resources><url>http://h/x</url></resources></file></metalink>", 0, 0},
        {"<metalink><files><resources><url>http://h/x</url></resources></files></metalink>", 0, 0},
        {"<metalink><files><files><file><resources><url>http://h/x</url></resources></file>"
         "</files></files></metalink>",
         0, 0},
        {"<x><metalink><files><file><resources><url>http://h/x</url></resources></file>"
         "</files></metalink></x>",
         0, 0},
        {"<metalink><files><file><resources><url>http://h/x</url></resources></file></files>"
         "<files><file><resources><url>http://h/y</url></resources></file></files></metalink>",
         0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        Reading r;
        ReadText(wxString::FromUTF8(c.xml), c.wanted, r);
        EXPECT_EQ(r.result, c.result);
    }
}

TEST(mMetalinkDocument, HugeSizesWrap) {
    const wxString head = "<metalink><files><file><size>";
    const wxString tail =
        "</size><resources><url>http://h/x</url></resources></file></files></metalink>";
    Reading r;
    ReadText(head + "18446744073709551617" + tail, 0, r); // 2^64 + 1
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.data.size, 1);
    ReadText(head + wxString('9', 5000) + tail, 0, r);
    EXPECT_EQ(r.result, 1);
}

TEST(mMetalinkDocument, ClearEmptiesEverything) {
    Reading r;
    ReadFixture("three-files.metalink", 0, r);
    ASSERT_FALSE(r.data.urlList.IsEmpty());
    r.data.Clear();
    EXPECT_TRUE(r.data.urlList.IsEmpty());
    const mMetalinkData &d = r.data;
    for (const wxString *text : {&d.publisherName, &d.publisherUrl, &d.description, &d.fileName,
                                 &d.version, &d.language, &d.os, &d.md5, &d.sha1})
        EXPECT_TRUE(text->empty());
    EXPECT_EQ(d.size, 0);
}

// Without a Clear, a second reading adds its addresses to the first one's.
TEST(mMetalinkDocument, AddressesAccumulateUntilCleared) {
    mMetalinkDocument doc;
    ASSERT_TRUE(doc.Load(FixturePath("metalink/three-files.metalink"), "UTF-8"));
    mMetalinkData data;
    EXPECT_EQ(doc.GetMetalinkData(&data, 1), 3);
    EXPECT_EQ(doc.GetMetalinkData(&data, 2), 3);
    EXPECT_EQ(Urls(data), "http://example.org/beta.iso ftp://example.org/gamma.iso");
}

} // namespace
