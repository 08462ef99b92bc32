/*
 * Checks how mMetalinkDocument turns Metalink XML into a mMetalinkData for one wanted file entry.
 * Typically a test loads a fixture or an inline text into a fresh document, calls GetMetalinkData
 * and compares the returned number and the filled fields with what a table row expects. That
 * number is 0 when the wanted entry yields no address, otherwise it is the count of file entries
 * in the document. Readings add to the address list of the data they are given, so the reading
 * helpers clear it first. Later tests build their XML in code to probe the choice of addresses and
 * digests, namespace prefixes and the nesting bound kept by Load.
 */
#include "model/mMetalinkDocument.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sstream.h>

#include <ostream>
#include <string>

namespace {

// The addresses of the data, full texts joined by " ".
wxString Urls(const mMetalinkData &data) {
    // The text is still empty only before the first address, so the blank falls between addresses
    // and not in front. A list without nodes gives "", which is what the rows without addresses
    // expect.
    wxString all;
    for (mUrlList::compatibility_iterator node = data.urlList.GetFirst(); node;
         node = node->GetNext())
        all << (all.empty() ? "" : " ") << node->GetData()->GetFullPath();
    return all;
}

// What one call of GetMetalinkData returned and filled in. Tests may pass the same Reading to the
// helpers again, since both members are overwritten each time.
struct Reading {
    int result = 0;
    mMetalinkData data;
};

// Hands its result back through `out` because ASSERT_TRUE needs a function returning void. When
// the load fails it leaves only this helper: the calling test goes on and compares whatever `out`
// held before.
void ReadFixture(const char *name, int wanted, Reading &out) {
    mMetalinkDocument doc;
    ASSERT_TRUE(doc.Load(FixturePath(wxString("metalink/") + name), "UTF-8")) << name;
    // Without this a Reading used twice would hold the addresses of both entries, because
    // GetMetalinkData appends to urlList.
    out.data.Clear();
    out.result = doc.GetMetalinkData(&out.data, wanted);
}

// Same steps as ReadFixture for a text built in the test. Loading is asserted here, so the texts
// passed in have to be well-formed XML; a case that is about a refused load must use the document
// directly.
void ReadText(const wxString &xml, int wanted, Reading &out) {
    mMetalinkDocument doc;
    wxStringInputStream stream(xml);
    ASSERT_TRUE(doc.Load(stream, "UTF-8")) << xml;
    out.data.Clear();
    out.result = doc.GetMetalinkData(&out.data, wanted);
}

// `wanted` counts file entries from 0 and `result` is the expected return value. `fileName` is
// compared even when the result is 0: entry 0 of torrent-only.metalink gives no address, yet its
// name "first.iso" is expected in the data. `urls` has the form Urls() produces.
struct EntryCase {
    const char *fixture;
    int wanted;
    int result;
    const char *fileName;
    const char *urls;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase. A failing row then shows as "three-files.metalink #1" instead of a dump of its bytes.
void PrintTo(const EntryCase &c, std::ostream *os) {
    *os << c.fixture << " #" << c.wanted;
}

// With three entries the valid indexes are 0 to 2, so 3 and -1 both give 0 and leave the data
// empty. Entry 0 of three-files.metalink expects the same mirror1 address at both ends of its
// list: duplicates are kept, and so is the order. A result of 3 on each of the three valid indexes
// shows that the number is the total, not the position.
const EntryCase kEntries[] = {
    {"three-files.metalink", 0, 3, "alpha.iso",
     "http://mirror1.example.org/alpha.iso ftp://mirror2.example.org/pub/alpha.iso "
     "http://caps.example.org/alpha.iso http://mirror1.example.org/alpha.iso"},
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
    {"prefixed.metalink", 0, 2, "pre.bin", "http://example.org/pre.bin ftp://example.org/pre.bin"},
    {"prefixed.metalink", 1, 2, "inner.bin", "http://example.org/inner.bin"},
};

// Needs no state of its own; the table row carries all a test uses.
class MetalinkEntries : public testing::TestWithParam<EntryCase> {};

// Compares the name and the addresses whatever the result is, so a row with result 0 also proves
// that no stray address was added.
TEST_P(MetalinkEntries, ReadsTheWantedEntry) {
    const EntryCase &c = GetParam();
    Reading r;
    ReadFixture(c.fixture, c.wanted, r);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.data.fileName, c.fileName);
    EXPECT_EQ(Urls(r.data), c.urls);
}

// Makes one test per row, numbered from 0 in table order, so inserting a row in the middle
// renumbers those after it.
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

    // Reuses `r` on purpose: entry 0 has just left size 1234 and an MD5 in it, so the 0 and ""
    // below show that nothing of an earlier reading survives.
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
    EXPECT_EQ(r.data.md5, "ABCDEF0123456789ABCDEF0123456789");
}

// In the XML tree a comment is a node of its own between the text nodes around it. A reader that
// took just the first text node would lose the rest of a number or digest that a comment splits.
TEST(mMetalinkDocument, CommentsDoNotHideTheText) {
    Reading r;
    ReadFixture("comments.metalink", 0, r);
    EXPECT_EQ(r.data.size, 4096);
    EXPECT_EQ(r.data.version, "2.5");
    EXPECT_EQ(r.data.md5, "d41d8cd98f00b204e9800998ecf8427e");
    // Text and CDATA up to the first inner element.
    EXPECT_EQ(r.data.description, "Commented & quoted text");
}

// Publisher and description belong to the document and not to an entry, so the reading may not
// stop once it has found the wanted file.
TEST(mMetalinkDocument, PublisherAfterFilesIsRead) {
    Reading r;
    ReadFixture("publisher-after.metalink", 0, r);
    EXPECT_EQ(r.data.publisherName, "Late Publisher");
    EXPECT_EQ(r.data.publisherUrl, "http://late.example.org/");
    EXPECT_EQ(r.data.description, "Late description");
}

// Nothing is loaded here, so the document has no root. Each reading function has to accept that,
// or a null node, and answer with 0 or an empty text instead of following the pointer.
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
    // An address counts only on the exact path metalink, files, file, resources, url. A level left
    // out, doubled or wrapped around the root gives 0, and so do two files elements side by side.
    // The two rows with result 1 show that empty size, hash, publisher and description elements,
    // or an empty name, do not cost the entry its address.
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
        // Adds the XML to each failure reported in this turn of the loop, including one raised
        // inside ReadText, which would otherwise not tell the cases apart.
        SCOPED_TRACE(c.xml);
        Reading r;
        ReadText(wxString::FromUTF8(c.xml), c.wanted, r);
        EXPECT_EQ(r.result, c.result);
    }
}

// The size is taken modulo 2^64: 18446744073709551617 is 2^64 + 1 and leaves 1. An oversized
// number does not make the entry fail.
TEST(mMetalinkDocument, HugeSizesWrap) {
    const wxString head = "<metalink><files><file><size>";
    const wxString tail =
        "</size><resources><url>http://h/x</url></resources></file></files></metalink>";
    Reading r;
    ReadText(head + "18446744073709551617" + tail, 0, r); // 2^64 + 1
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.data.size, 1);
    // Only the result is checked. 5000 digits must neither stop the reading nor drop the address,
    // while the size they wrap to is left open.
    ReadText(head + wxString('9', 5000) + tail, 0, r);
    EXPECT_EQ(r.result, 1);
}

TEST(mMetalinkDocument, ClearEmptiesEverything) {
    Reading r;
    ReadFixture("three-files.metalink", 0, r);
    // Makes sure there is something to clear; on a list that was empty from the start the check
    // after Clear would prove nothing.
    ASSERT_FALSE(r.data.urlList.IsEmpty());
    r.data.Clear();
    EXPECT_TRUE(r.data.urlList.IsEmpty());
    const mMetalinkData &d = r.data;
    // Goes through the text fields by pointer. A text field added to mMetalinkData has to be added
    // to this list by hand, or Clear can forget it unnoticed.
    for (const wxString *text : {&d.publisherName, &d.publisherUrl, &d.description, &d.fileName,
                                 &d.version, &d.language, &d.os, &d.md5, &d.sha1})
        EXPECT_TRUE(text->empty());
    EXPECT_EQ(d.size, 0);
}

// Without a Clear, a second reading adds its addresses to the first one's.
TEST(mMetalinkDocument, AddressesAccumulateUntilCleared) {
    // Calls the document directly, as ReadFixture would clear the data between the two readings.
    // One loaded document can be asked for several entries in turn.
    mMetalinkDocument doc;
    ASSERT_TRUE(doc.Load(FixturePath("metalink/three-files.metalink"), "UTF-8"));
    mMetalinkData data;
    EXPECT_EQ(doc.GetMetalinkData(&data, 1), 3);
    EXPECT_EQ(doc.GetMetalinkData(&data, 2), 3);
    EXPECT_EQ(Urls(data), "http://example.org/beta.iso ftp://example.org/gamma.iso");
}

// The text of a document with one file entry.
wxString OneEntry(const wxString &inner) {
    // With a single entry GetMetalinkData can return just 1 or 0, so the result alone tells
    // whether an address inside `inner` was accepted.
    return "<metalink><files><file name='f.bin'>" + inner + "</file></files></metalink>";
}

TEST(mMetalinkDocument, OnlyHttpAndFtpTypedAddressesThatNameNoTorrentAreMirrors) {
    struct Case {
        const char *url;
        bool mirror;
    };
    // The type is compared without outer blanks and in any letter case, so " HTTP " passes, and an
    // empty type is treated like a missing one. For the ending, both forms of the name count:
    // "get.php?file=f.torrent" is refused because the name with its query ends in ".torrent",
    // "f.Torrent?mirror=2" because the name without it does. In "x.torrent/f.bin" the ending
    // belongs to a directory and is not looked at.
    const Case cases[] = {
        // Any other type names no mirror, whatever the address looks like.
        {"<url type='bittorrent'>http://tracker.example.org/get.php?id=5</url>", false},
        {"<url type='BitTorrent'>http://h/f.bin</url>", false},
        {"<url type='magnet'>http://h/f.bin</url>", false},
        {"<url type='ed2k'>ftp://h/f.bin</url>", false},
        {"<url type='https'>http://h/f.bin</url>", false},
        {"<url type=' HTTP '>http://h/f.bin</url>", true},
        {"<url type='ftp'>ftp://h/f.bin</url>", true},
        {"<url type=''>http://h/f.bin</url>", true},
        // ".torrent" counts at the end of the file name, with or without
        // its query, in any letter case; inside a name it is no reason.
        {"<url>http://h/guide.torrents.pdf</url>", true},
        {"<url>http://h/seed.torrent-helper.tar.gz</url>", true},
        {"<url>http://h/get.php?file=x.torrents</url>", true},
        {"<url>http://h/x.torrent/f.bin</url>", true},
        {"<url>http://h/f.torrent</url>", false},
        {"<url>http://h/F.ISO.TORRENT</url>", false},
        {"<url>http://h/f.Torrent?mirror=2</url>", false},
        {"<url>http://h/get.php?file=f.torrent</url>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        Reading r;
        ReadText(OneEntry(wxString("<resources>") + c.url + "</resources>"), 0, r);
        // Both are checked: the result must follow the address list, so a refused address may not
        // be counted or left behind in the data.
        EXPECT_EQ(r.result, c.mirror ? 1 : 0);
        EXPECT_EQ(r.data.urlList.GetCount(), c.mirror ? 1u : 0u);
    }
}

TEST(mMetalinkDocument, OnlyDigestsAreTaken) {
    // Valid digests of 32 and 40 hexadecimal digits, from which the broken ones below are made.
    const std::string md5 = "0123456789abcdef0123456789ABCDEF";
    const std::string sha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
    struct Case {
        std::string hashes;
        std::string md5, sha1, ignored;
    };
    // A digest needs the exact length for its type and nothing but hexadecimal digits. substr(1)
    // leaves 31 digits and the added "0" makes 33, both refused; "g" plus 31 digits has the right
    // length but a wrong character. A refused text does not erase a good digest read before it. An
    // MD5 under type sha1 is too short. Types other than these two, such as sha256, are neither
    // taken nor reported.
    const Case cases[] = {
        // An empty hash takes nothing away, wherever it stands.
        {"<hash type='md5'>" + md5 + "</hash><hash type='md5'/>", md5, "", ""},
        {"<hash type='md5'>  </hash><hash type='md5'>" + md5 + "</hash>", md5, "", ""},
        {"<hash type='sha1'>" + sha1 + "</hash><hash type='sha1'></hash>", "", sha1, ""},
        // A text that is no digest is ignored, and said so.
        {"<hash type='md5'>not-a-digest</hash>", "", "", "md5"},
        {"<hash type='md5'>" + md5.substr(1) + "</hash>", "", "", "md5"},
        {"<hash type='md5'>" + md5 + "0</hash>", "", "", "md5"},
        {"<hash type='md5'>0123456789abcdef 0123456789abcdef</hash>", "", "", "md5"},
        {"<hash type='md5'>" + md5 + "</hash><hash type='md5'>g" + md5.substr(1) + "</hash>", md5, "",
         "md5"},
        {"<hash type='sha1'>" + md5 + "</hash>", "", "", "sha1"},
        {"<hash type='sha256'>anything</hash>", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hashes);
        mMetalinkDocument doc;
        wxStringInputStream stream(OneEntry("<verification>" + c.hashes +
                                            "</verification><resources><url>http://h/f.bin</url></resources>"));
        ASSERT_TRUE(doc.Load(stream));
        mMetalinkData data;
        EXPECT_EQ(doc.GetMetalinkData(&data, 0), 1);
        EXPECT_EQ(data.md5, c.md5);
        EXPECT_EQ(data.sha1, c.sha1);
        EXPECT_EQ(wxJoin(doc.IgnoredDigests(), ' '), c.ignored);
    }
}

// Entry 0 has an address of a refused type and gives 0, yet entry 1 gives 3 and not 2. A 0
// therefore does not mark the end of the entries; code that walks through them needs
// CountFileEntries as its limit.
TEST(mMetalinkDocument, EntriesCountWhetherOrNotTheyGiveAnAddress) {
    const wxString xml = "<metalink><files>"
                         "<file name='a'><resources><url type='bittorrent'>http://h/a</url></resources></file>"
                         "<file name='b'><resources><url>http://h/b</url></resources></file>"
                         "<file name='c'><resources><url>http://h/c</url></resources></file>"
                         "</files></metalink>";
    mMetalinkDocument doc;
    wxStringInputStream stream(xml);
    ASSERT_TRUE(doc.Load(stream));
    EXPECT_EQ(doc.CountFileEntries(), 3);
    mMetalinkData data;
    EXPECT_EQ(doc.GetMetalinkData(&data, 0), 0);
    // A reading that returned 0 may still have filled in fields such as the file name, so the data
    // is cleared before it is used again.
    data.Clear();
    EXPECT_EQ(doc.GetMetalinkData(&data, 1), 3);
    EXPECT_EQ(mMetalinkDocument().CountFileEntries(), 0);
}

TEST(mMetalinkDocument, PrefixesCountOnlyForTheMetalinkNamespace) {
    Reading r;
    ReadFixture("prefixed.metalink", 0, r);
    EXPECT_EQ(r.data.publisherName, "Prefixed Publisher");
    EXPECT_EQ(r.data.publisherUrl, "http://pub.example.org/");
    EXPECT_EQ(r.data.description, "Written with a prefix");
    EXPECT_EQ(r.data.size, 2048);
    EXPECT_EQ(r.data.md5, "00112233445566778899aabbccddeeff");

    // Both texts load, since ReadText asserts it, so it is the reading that turns them down: one
    // prefix stands for another namespace, the other is never declared.
    const char *others[] = {
        "<x:metalink xmlns:x='http://example.org/other'><x:files><x:file><x:resources>"
        "<x:url>http://h/x</x:url></x:resources></x:file></x:files></x:metalink>",
        "<m:metalink><m:files><m:file><m:resources><m:url>http://h/x</m:url></m:resources>"
        "</m:file></m:files></m:metalink>", // a prefix bound to nothing
    };
    for (const char *xml : others) {
        SCOPED_TRACE(xml);
        ReadText(xml, 0, r);
        EXPECT_EQ(r.result, 0);
    }
}

// A count of 0 or less gives an empty text.
std::string Repeated(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// A document with `depth` levels of elements, the deepest ones inside the
// file entry: closed, or cut off before the first closing tag.
std::string Nested(int depth, bool closed) {
    // Three elements are still open after this text, so depth - 3 further ones reach the wanted
    // level: depth 10 adds seven, at levels 4 to 10. The url element stands at level 5 itself, so
    // `depth` is the true maximum only from 5 upwards.
    std::string xml = "<metalink><files><file name='deep.bin'><resources><url>http://h/x</url></resources>";
    xml += Repeated("<a>", depth - 3);
    if (closed)
        xml += Repeated("</a>", depth - 3) + "</file></files></metalink>";
    return xml;
}

// The same text as UTF-16, little-endian, with a byte-order mark.
std::string Utf16(const std::string &ascii) {
    // Each character becomes its own byte followed by a zero byte, which is right for ASCII only.
    // The braces build a string of exactly two bytes; a C string literal appended instead would
    // end at its zero.
    std::string bytes = "\xFF\xFE";
    for (char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}

TEST(mMetalinkDocument, DeeplyNestedDocumentsAreRefusedBeforeTheyAreBuilt) {
    // Taken from the class, so the rows at the bound and one past it follow when the bound is
    // changed.
    const int bound = mMetalinkDocument::MAX_NESTING;
    const std::string wide =
        "<metalink><files><file name='w.bin'><resources><url>http://h/x</url></resources>";
    struct Case {
        const char *what;
        std::string bytes;
        bool loads;
    };
    // The bound is on depth, not on the number of elements: the wide row has 200,000 siblings at
    // level 4 and loads. Its x='/' puts a slash close to the ">" without closing the element. In
    // the markup row "<a>" stands only where it opens nothing, and the quoted ">" and "-->" must
    // not end a tag or comment. The UTF-16 rows show that the depth is also found when each
    // character takes two bytes.
    const Case cases[] = {
        {"150,000 levels, closed", Nested(150000, true), false},
        {"140,000 levels, unclosed", Nested(140000, false), false},
        {"at the bound", Nested(bound, true), true},
        {"one past the bound", Nested(bound + 1, true), false},
        {"UTF-16, deep", Utf16(Nested(bound + 1, true)), false},
        {"UTF-16, shallow", Utf16(Nested(10, true)), true},
        {"wide, not deep", wide + Repeated("<a/><b x='/'></b>", 100000) + "</file></files></metalink>", true},
        // Markup that holds no elements does not count...
        {"comment, CDATA, instruction, attribute, declaration",
         "<!DOCTYPE metalink [<!ENTITY e '<a><a>'><!-- <a> ]> --><?pi <a> ?>]>"
         "<metalink><files><file name='x>y' z=\"-->\">" +
             Repeated("<!-- <a> --><![CDATA[<a>]]><?pi <a>?>", 1000) + "<resources><url>http://h/x</url></resources></file></files></metalink>",
         true},
        // ...and does not hide elements after it.
        {"deep after a declaration holding \"]>\"",
         "<!DOCTYPE metalink [<!ENTITY e ']>'>]>" + Nested(bound + 1, true), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mMetalinkDocument doc;
        // The size is passed along because the UTF-16 texts contain zero bytes. The stream reads
        // from the buffer of the case without copying it, so that text has to outlive the stream.
        wxMemoryInputStream stream(c.bytes.data(), c.bytes.size());
        wxLogNull quiet; // the toolkit's parser reports what it refuses
        EXPECT_EQ(doc.Load(stream), c.loads);
        // Each refused row here is refused for its depth, so the two answers must be opposites.
        // This also holds for the unclosed text, which would not be well-formed either: the bound
        // has to be reported as the reason.
        EXPECT_EQ(doc.TooDeeplyNested(), !c.loads);
        mMetalinkData data;
        // After a refused load the document behaves like one that was never loaded and gives 0.
        EXPECT_EQ(doc.GetMetalinkData(&data, 0), c.loads ? 1 : 0);
    }
}

// Loading by path is an entry of its own into the document, so the bound is checked there as well
// as for streams.
TEST(mMetalinkDocument, DeeplyNestedFilesAreRefusedToo) {
    const wxString path = TestHomeDir() + "/deep.metalink";
    const std::string bytes = Nested(150000, true);
    WriteTextFile(path, wxString::FromUTF8(bytes.data(), bytes.size()));
    mMetalinkDocument doc;
    EXPECT_FALSE(doc.Load(path, "UTF-8"));
    EXPECT_TRUE(doc.TooDeeplyNested());
}

} // namespace
