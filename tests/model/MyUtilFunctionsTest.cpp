#include "model/MyUtilFunctions.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wxString &text) {
    return std::string(text.utf8_str().data());
}

} // namespace

TEST(MyUtilFunctions, Int2wxstrPadsAfterTheSign) {
    struct Case {
        long value;
        int width;
        const char *expected;
    } cases[] = {
        {7, 2, "07"},    {123, 2, "123"}, {-5, 2, "-5"}, {-5, 3, "-05"}, {42, 0, "42"},
        {0, 0, "0"},     {9, 1, "9"},     {0, 2, "00"},  {5000000000L, 0, "5000000000"},
        {LONG_MIN, 0, "-9223372036854775808"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utf8(MyUtilFunctions::int2wxstr(c.value, c.width)), c.expected)
            << c.value << " width " << c.width;
}

TEST(MyUtilFunctions, Wxstrtolonglong) {
    struct Case {
        const char *text;
        wxLongLong_t expected;
    } cases[] = {
        {" 12 ", 12},
        {"-1,234 kB", -1234},
        {"1-2", 12},
        {"+7", 7},
        {"1.5", 15},
        {"abc", 0},
        {"", 0},
        {" \t\r\n", 0},
        {"--5", -5},
        {"5-", 5},
        {"\t-42\n", -42},
        {"9223372036854775807", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"9223372036854775808", LLONG_MIN},   // one past the top wraps
        {"18446744073709551617", 1},          // 2^64 + 1
    };
    for (const Case &c : cases)
        EXPECT_EQ(MyUtilFunctions::wxstrtolonglong(c.text), c.expected) << '"' << c.text << '"';
}

TEST(MyUtilFunctions, Wxlonglongtodouble) {
    struct Case {
        wxLongLong_t value;
        double expected;
    } cases[] = {
        {0, 0.0},
        {-1, -1.0},
        {4294967295LL, 4294967295.0},
        {4294967296LL, 4294967296.0},
        {5000000000LL, 5000000000.0},
        {-5000000000LL, -5000000000.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MyUtilFunctions::wxlonglongtodouble(c.value), c.expected) << c.value;
}

TEST(MyUtilFunctions, TimeStringBothWidths) {
    struct Case {
        int milliseconds;
        const char *expected;
    } cases[] = {
        {3723000, "1h 2m 3s"}, {3600000, "1h 0m 0s"},  {90000000, "25h 0m 0s"},
        {3599999, "59m 59s"},  {59999, "0m 59s"},      {999, "0m 0s"},
        {0, "0m 0s"},          {-61000, "-1m -1s"},    {-3723999, "-1h -2m -3s"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utf8(MyUtilFunctions::TimeString(c.milliseconds)), c.expected) << c.milliseconds;
        EXPECT_EQ(Utf8(MyUtilFunctions::TimeString(static_cast<wxLongLong_t>(c.milliseconds))), c.expected)
            << c.milliseconds;
    }
}

TEST(MyUtilFunctions, TimeStringOfDecadesDoesNotWrap) {
    // A remaining time at a crawl: 10^13 ms is past 2^31 seconds.
    EXPECT_EQ(MyUtilFunctions::TimeString(static_cast<wxLongLong_t>(10000000000000LL)), "2777777h 46m 40s");
}

TEST(MyUtilFunctions, ByteStringSizesAndSpeeds) {
    struct Case {
        long long bytes;
        const char *size;
        const char *speed;
    } cases[] = {
        {0, "0.0 kB", "0.0 kB"},
        {1023, "0.0 kB", "0.0 kB"},
        {-1, "0.0 kB", "0.0 kB"},
        {-5000000000LL, "0.0 kB", "0.0 kB"},
        {1024, "1.0 kB", "1.0 kB"},
        {1536, "1.5 kB", "1.5 kB"},
        {1048575, "1024.0 kB", "1024.0 kB"},
        {1048576, "1.0 MB", "1.0 mB"},
        {2621440, "2.5 MB", "2.5 mB"},
        {5000000000LL, "4768.4 MB", "4768.4 mB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utf8(MyUtilFunctions::ByteString(static_cast<wxLongLong_t>(c.bytes))), c.size) << c.bytes;
        EXPECT_EQ(Utf8(MyUtilFunctions::ByteString(static_cast<long>(c.bytes))), c.speed) << c.bytes;
    }
}

TEST(MyUtilFunctions, ByteStringKeepsThePointUnderACommaLocale) {
    // Only C locales are installed here: build a French one for this test.
    const wxString dir = TestHomeDir() + "/locales";
    wxFileName::Mkdir(dir, 0700, wxPATH_MKDIR_FULL);
    const wxString command = "localedef -i fr_FR -f UTF-8 '" + dir + "/fr_FR.UTF-8' >/dev/null 2>&1";
    if (std::system(command.utf8_str().data()) != 0)
        GTEST_SKIP() << "localedef could not build fr_FR.UTF-8";
    setenv("LOCPATH", dir.utf8_str().data(), 1);
    const char *set = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    if (set == nullptr) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "fr_FR.UTF-8 could not be selected";
    }
    const wxString localFormat = wxString::Format("%0.1f", 1.5);
    const wxString size = MyUtilFunctions::ByteString(static_cast<wxLongLong_t>(1536));
    const wxString speed = MyUtilFunctions::ByteString(2621440L);
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");

    EXPECT_EQ(localFormat, "1,5"); // proves the locale took effect
    EXPECT_EQ(size, "1.5 kB");
    EXPECT_EQ(speed, "2.5 mB");
}

TEST(MyUtilFunctions, Str2wxstrGivesOneCharacterPerByte) {
    EXPECT_EQ(MyUtilFunctions::str2wxstr("GET / HTTP/1.0"), "GET / HTTP/1.0");
    EXPECT_EQ(MyUtilFunctions::str2wxstr(""), "");

    // Positions found in the text are offsets into the bytes.
    const char buffer[] = "ab\xC3\xA9\xFF\x80<version=\"1\">";
    const wxString text = MyUtilFunctions::str2wxstr(buffer);
    EXPECT_EQ(text.length(), sizeof buffer - 1);
    EXPECT_EQ(text.Find("<version"), 6);

    EXPECT_EQ(MyUtilFunctions::str2wxstr('A'), "A");
    EXPECT_EQ(MyUtilFunctions::str2wxstr('\xE9').length(), 1u);
}

TEST(MyUtilFunctions, GetLine) {
    struct Case {
        const char *text;
        int n;
        const char *expected;
    } cases[] = {
        {"alpha\r\nbeta\r\n", 1, "alpha"},
        {"alpha\r\nbeta\r\n", 2, "beta"},
        {"alpha\r\nbeta\r\n", 3, ""},
        {"alpha\r\nbeta\r\n", 7, ""},
        {"alpha\r\nbeta\r\n", 0, "alpha"},
        {"alpha\r\nbeta\r\n", -3, "alpha"},
        {"alpha\r\nbeta", 2, "beta"},
        {"alpha\r\nbeta", 3, "beta"},
        {"\nalpha\r\n", 1, "alpha"},
        {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", 3, ""},
        {"alpha\nbeta\n", 1, "alph"}, // a bare line feed costs the last character
        {"no line end", 1, "no line end"},
        {"", 1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utf8(MyUtilFunctions::GetLine(c.text, c.n)), c.expected)
            << "line " << c.n << " of \"" << c.text << '"';
}

TEST(MyUtilFunctions, GenerateAuthString) {
    struct Case {
        wxString user;
        wxString password;
        const char *expected;
    } cases[] = {
        {"", "", "Basic Og=="},
        {"Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        {"a", "", "Basic YTo="},
        {"ab", "", "Basic YWI6"},
        {"fo", "obar", "Basic Zm86b2Jhcg=="},
        {wxString::FromUTF8("\xC3\xBC"), "x", "Basic /Dp4"}, // U+00FC is the one byte 0xFC
        {"user", "p>?~", "Basic dXNlcjpwPj9+"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utf8(MyUtilFunctions::GenerateAuthString(c.user, c.password)), c.expected)
            << Utf8(c.user) << ":" << Utf8(c.password);
}

TEST(MyUtilFunctions, SafeFileName) {
    struct Case {
        wxString name;
        wxString expected;
    } cases[] = {
        {"ok.iso", "ok.iso"},
        {"../../config", ".._.._config"},
        {"a/b", "a_b"},
        {"/etc/passwd", "_etc_passwd"},
        {"a\\b", "a_b"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"x\ty", "x_y"},
        {"line\r\nbreak", "line__break"},
        {wxString("nul") + wxUniChar(0) + "x", "nul_x"},
        {wxString("del") + wxUniChar(0x7F), "del_"},
        {"...", "..."},
        {".hidden", ".hidden"},
        {"name with spaces (1).tar.gz", "name with spaces (1).tar.gz"},
        {wxString::FromUTF8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC.zip"),
         wxString::FromUTF8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\x97\xA5\xE6\x9C\xAC.zip")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MyUtilFunctions::SafeFileName(c.name), c.expected) << Utf8(c.name);
}

// Names from servers and documents: the last segment, never hidden, bounded.
TEST(MyUtilFunctions, OutsideFileName) {
    const wxString cyrillic = wxString::FromUTF8("\xD0\x9F");  // two UTF-8 bytes
    struct Case {
        wxString name;
        wxString expected;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {".bash_profile", "bash_profile"},
        {" \t..  .x", "x"},
        {"../escape.bin", "escape.bin"},
        {"a\\b\\.ssh", "ssh"},
        {"/etc/", "fallback"},
        {"..", "fallback"},
        {"", "fallback"},
        {"a*b?\x01.bin", "a_b__.bin"},
        {"two words.bin", "two words.bin"},
        {wxString('x', 300) + ".bin", wxString('x', 196) + ".bin"},
        {wxString('x', 300) + ".a-very-long-extension", wxString('x', 200)},
        // Cut at a character, never inside one.
        {"a" + wxString(cyrillic[0], 150), "a" + wxString(cyrillic[0], 99)},
    };
    for (const Case &c : cases) {
        const wxString name = MyUtilFunctions::OutsideFileName(c.name, "fallback");
        EXPECT_EQ(name, c.expected) << Utf8(c.name.Left(40));
        EXPECT_LE(name.utf8_string().size(), MyUtilFunctions::MAX_OUTSIDE_NAME_BYTES);
    }
}
