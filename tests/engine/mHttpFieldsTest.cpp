// What reply header fields mean to a download, one row per real input.
#include "engine/mHttpFields.h"
#include "model/mUrlName.h"

#include <gtest/gtest.h>

namespace {

// One Content-Range value and what it must parse to. When ok is false the three numbers are not
// compared, so their zeros are only filler.
struct RangeRow {
    const char *value;
    bool ok;
    wxLongLong_t first, last, total;
};

TEST(HttpFields, ContentRange) {
    // The last byte is inclusive, so it may be at most total - 1: "5-9/10" passes and "5-10/10" is
    // refused. A total of "*" is accepted and reported as -1. The twenty-digit total does not fit
    // in 64 bits and must be refused, not wrapped to a smaller number.
    const RangeRow rows[] = {
        {"bytes 100-999999/1000000", true, 100, 999999, 1000000},
        {"bytes 0-0/1", true, 0, 0, 1},
        {"BYTES  5-9/10", true, 5, 9, 10},
        {"bytes 5-9/*", true, 5, 9, -1},
        {"bytes */1000", false, 0, 0, 0},       // the form of a 416
        {"bytes 9-5/10", false, 0, 0, 0},       // inverted
        {"bytes 5-10/10", false, 0, 0, 0},      // past the total
        {"bytes=5-9/10", false, 0, 0, 0},
        {"bytes 5-9/10 junk", false, 0, 0, 0},
        {"bytes -5-9/10", false, 0, 0, 0},
        {"bytes 5-9/99999999999999999999", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const RangeRow &row : rows) {
        mHttpFields::ContentRange range;
        // A wrong verdict ends the test here, because the numbers below mean something only after
        // a successful parse.
        ASSERT_EQ(mHttpFields::ParseContentRange(row.value, &range), row.ok) << row.value;
        if (row.ok) {
            EXPECT_EQ(range.first, row.first) << row.value;
            EXPECT_EQ(range.last, row.last) << row.value;
            EXPECT_EQ(range.total, row.total) << row.value;
        }
    }
}

TEST(HttpFields, LengthAndRangeUnits) {
    // Zero is a real length, so an empty or malformed field has to give -1 instead. A list such as
    // "1, 1" is refused even though its values agree.
    EXPECT_EQ(mHttpFields::ParseLength("1000"), 1000);
    EXPECT_EQ(mHttpFields::ParseLength(" 0 "), 0);
    EXPECT_EQ(mHttpFields::ParseLength(""), -1);
    EXPECT_EQ(mHttpFields::ParseLength("12abc"), -1);
    EXPECT_EQ(mHttpFields::ParseLength("-5"), -1);
    EXPECT_EQ(mHttpFields::ParseLength("1, 1"), -1);

    // The unit is matched as a whole word, ignoring case, anywhere in a comma-separated list:
    // "pages, bytes" matches but "bytesx" does not.
    EXPECT_TRUE(mHttpFields::AcceptsByteRanges("bytes"));
    EXPECT_TRUE(mHttpFields::AcceptsByteRanges("Bytes"));
    EXPECT_TRUE(mHttpFields::AcceptsByteRanges("pages, bytes"));
    EXPECT_FALSE(mHttpFields::AcceptsByteRanges("none"));
    EXPECT_FALSE(mHttpFields::AcceptsByteRanges(""));
    EXPECT_FALSE(mHttpFields::AcceptsByteRanges("bytesx"));

    EXPECT_TRUE(mHttpFields::IsChunked("chunked"));
    EXPECT_TRUE(mHttpFields::IsChunked("gzip, Chunked"));
    EXPECT_FALSE(mHttpFields::IsChunked(""));
    EXPECT_FALSE(mHttpFields::IsChunked("identity"));
}

// The server's name as the download takes it ("" keeps the download's own).
TEST(HttpFields, UnsatisfiedRangeTotal) {
    const struct {
        const char *value;
        wxLongLong_t total;
    } rows[] = {
        {"bytes */2000000", 2000000}, {"BYTES  */0", 0}, {"bytes */*", -1}, {"bytes 0-9/10", -1},
        {"bytes */12x", -1},          {"*/10", -1},      {"", -1},
    };
    for (const auto &row : rows)
        EXPECT_EQ(mHttpFields::UnsatisfiedRangeTotal(row.value), row.total) << row.value;
}

// A strong ETag tells a version, else a Last-Modified date older than the
// reply; only two of one kind can differ.
TEST(HttpFields, Validators) {
    const wxString monday = "Mon, 01 Jan 2024 10:00:00 GMT";
    // The result starts with the kind of validator, then its value. A weak ETag, with W/ in either
    // case, is passed over for Last-Modified. That date counts only if it is at least 60 seconds
    // older than Date: 10:00:00 against 10:01:00 is accepted, against 10:00:59 it is not. With
    // Date empty or unreadable, Last-Modified is taken without the age check.
    const struct {
        const char *etag, *modified, *date, *validator;
    } rows[] = {
        {" \"abc\" ", "Mon, 01 Jan 2024 10:00:00 GMT", "", "ETag \"abc\""},
        {"W/\"abc\"", "Mon, 01 Jan 2024 10:00:00 GMT", "", "Last-Modified Mon, 01 Jan 2024 10:00:00 GMT"},
        {"", "Mon, 01 Jan 2024 10:00:00 GMT", "Mon, 01 Jan 2024 10:01:00 GMT",
         "Last-Modified Mon, 01 Jan 2024 10:00:00 GMT"},
        {"", "Mon, 01 Jan 2024 10:00:00 GMT", "Mon, 01 Jan 2024 10:00:59 GMT", ""}, // stamped "now"
        {"", "Mon, 01 Jan 2024 10:00:00 GMT", "yesterday", "Last-Modified Mon, 01 Jan 2024 10:00:00 GMT"},
        {"w/\"abc\"", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(mHttpFields::Validator(row.etag, row.modified, row.date), row.validator) << row.etag << row.date;

    // Results are seconds since 1970 in UTC. The second case covers the leap day: 1709251199 is
    // one second before 1 March 2024 begins.
    EXPECT_EQ(mHttpFields::HttpDateSeconds("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(mHttpFields::HttpDateSeconds("Thu, 29 Feb 2024 23:59:59 GMT"), 1709251199);
    EXPECT_EQ(mHttpFields::HttpDateSeconds(monday), 1704103200);
    // Only the fixed-length GMT form is read. The two older HTTP date forms, another zone name, an
    // unknown month and a non-digit in the day all give -1.
    for (const char *bad : {"Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994", "Sun, 06 Nov 1994 08:49:37 UTC",
                            "Sun, 06 Xyz 1994 08:49:37 GMT", "Sun, 6a Nov 1994 08:49:37 GMT", ""})
        EXPECT_EQ(mHttpFields::HttpDateSeconds(bad), -1) << bad;

    // A difference needs two values of the same kind with different text. An ETag against a
    // Last-Modified, or against nothing, proves no change and must not be reported as one.
    EXPECT_TRUE(mHttpFields::ValidatorsDiffer("ETag \"a\"", "ETag \"b\""));
    EXPECT_TRUE(mHttpFields::ValidatorsDiffer("Last-Modified Mon, 01 Jan 2024", "Last-Modified Tue, 02 Jan 2024"));
    EXPECT_FALSE(mHttpFields::ValidatorsDiffer("ETag \"a\"", "ETag \"a\""));
    EXPECT_FALSE(mHttpFields::ValidatorsDiffer("ETag \"a\"", "Last-Modified Mon, 01 Jan 2024"));
    EXPECT_FALSE(mHttpFields::ValidatorsDiffer("", "ETag \"b\""));
    EXPECT_FALSE(mHttpFields::ValidatorsDiffer("ETag \"a\"", ""));
}

TEST(HttpFields, DispositionNames) {
    // DispositionName picks the raw value out of the field and ServerFileName turns it into a bare
    // file name. Directories are dropped at either kind of slash, a leading dot is removed, and
    // characters such as "*", "?" and control codes become "_". Names made only of dots end up
    // empty. The literal with \x01 is split in two because the hex escape would otherwise take in
    // the following "b".
    const struct {
        const char *value;
        wxString name;
    } rows[] = {
        {"attachment; filename=\"served.bin\"", "served.bin"},
        {"attachment; filename=served.bin", "served.bin"},
        {"attachment; filename=served.bin; size=1", "served.bin"},
        {"attachment; FILENAME=\"Upper.bin\"", "Upper.bin"},
        {"attachment; filename=\"two words.bin\"", ""}, // cut at the blank: one quote left
        {"attachment; filename=\"unclosed.bin", ""},
        {"attachment; filename=\"../escape.bin\"", "escape.bin"},
        {"attachment; filename=\"..\"", ""},
        {"attachment; filename=\".\"", ""},
        {"attachment; filename=\"\"", ""},
        {"attachment; filename=\"a/b.bin\"", "b.bin"},
        {"attachment; filename=\"/etc/passwd\"", "passwd"},
        {"attachment; filename=\"..\\escape.bin\"", "escape.bin"},
        {"attachment; filename=\".bash_profile\"", "bash_profile"},
        {"attachment; filename=\"a*b?.bin\"", "a_b_.bin"},
        {"attachment; filename=\"a\x01" "b.bin\"", "a_b.bin"},
        {"attachment; filename*=UTF-8''caf%C3%A9.bin", ""},
        {"inline", ""},
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(mHttpFields::ServerFileName(mHttpFields::DispositionName(row.value)), row.name) << row.value;

    // Bytes 0x80..0xFF arrive as the characters U+0080..U+00FF.
    EXPECT_EQ(mHttpFields::ServerFileName(mHttpFields::DispositionName(wxString::FromUTF8("filename=\"caf\xc3\xa9.bin\""))),
              wxString::FromUTF8("caf\xc3\xa9.bin"));
    // Longer than a part file's name may grow: cut, the extension kept.
    EXPECT_EQ(mHttpFields::ServerFileName(wxString('x', 300) + ".bin"), wxString('x', 196) + ".bin");
    // The limit is 200 characters with the extension counted: 196 + 4 fits exactly and stays
    // unchanged, while the 304 characters above lose 104 from the stem.
    EXPECT_EQ(mHttpFields::ServerFileName(wxString('x', 196) + ".bin"), wxString('x', 196) + ".bin");
}

TEST(HttpFields, LocationsResolveAgainstTheCurrentAddress) {
    // The base has a login, a port, a deep path and a query, so each row shows which of them a
    // location inherits.
    const mUrlName current("http://u:p@127.0.0.1:8080/t/tag/fault/location/relative/sub/x.bin?q=1");
    const struct {
        const char *location;
        bool usable;
        const char *address;
    } rows[] = {
        {"../../../../plain/sub/x.bin", true, "http://u:p@127.0.0.1:8080/t/tag/plain/sub/x.bin"},
        {"y.bin", true, "http://u:p@127.0.0.1:8080/t/tag/fault/location/relative/sub/y.bin"},
        {"/t/tag/plain/x.bin", true, "http://u:p@127.0.0.1:8080/t/tag/plain/x.bin"},
        {"/", true, "http://u:p@127.0.0.1:8080/"},
        {"//other:81/a/b.bin", true, "http://other:81/a/b.bin"},
        {"http://localhost:8080/z.bin", true, "http://localhost:8080/z.bin"},
        {"HTTP://localhost:8080/Z.bin", true, "http://localhost:8080/Z.bin"},
        {"FILE:///etc/passwd", false, nullptr},
        {"ftp://127.0.0.1:21/f.bin", true, "ftp://127.0.0.1:21/f.bin"},
        {"www.example.org/w.bin", true, "http://www.example.org/w.bin"},
        {"?from=redirect", true, "http://u:p@127.0.0.1:8080/t/tag/fault/location/relative/sub/x.bin?from=redirect"},
        {"/a b.bin", true, "http://u:p@127.0.0.1:8080/a%20b.bin"},
        {"file:///etc/passwd", false, nullptr},
        {"C:/windows/x", false, nullptr},
        {"", false, nullptr},
        {"http://", false, nullptr},
    };
    for (const auto &row : rows) {
        mUrlName result;
        ASSERT_EQ(mHttpFields::ResolveLocation(current, row.location, &result), row.usable) << row.location;
        // Refused rows have a null address, which must not reach the string comparison.
        if (row.usable) {
            EXPECT_EQ(result.GetFullPath(), row.address) << row.location;
        }
    }
    // Under the current scheme, also for an ftp address through the proxy.
    mUrlName result;
    ASSERT_TRUE(mHttpFields::ResolveLocation(mUrlName("ftp://h/d/f.bin"), "//g/e.bin", &result));
    EXPECT_EQ(result.GetFullPath(), "ftp://g/e.bin");
}

TEST(HttpFields, SameServer) {
    EXPECT_TRUE(mHttpFields::SameServer(mUrlName("http://Host/a"), mUrlName("http://host:80/b")));
    EXPECT_FALSE(mHttpFields::SameServer(mUrlName("http://host/a"), mUrlName("http://host:81/a")));
    EXPECT_FALSE(mHttpFields::SameServer(mUrlName("http://host/a"), mUrlName("ftp://host/a")));
    // Hosts are compared as text and not looked up, so two names for the same machine count as
    // different servers.
    EXPECT_FALSE(mHttpFields::SameServer(mUrlName("http://127.0.0.1/a"), mUrlName("http://localhost/a")));
}

} // namespace
