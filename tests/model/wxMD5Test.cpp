/*
 * Checks MD5 digests from two sides: wxMD5, which takes a text or a file, and the MD5Init,
 * MD5Update and MD5Final routines, which CoreDigest drives with chunks of a chosen size. Expected
 * values are fixed digests, the output of the system's md5sum for the same file, or the result of
 * CoreDigest itself. File tests write repeatable bytes under the directory from TestHomeDir and
 * each uses its own file names there. A source without a digest shows as an empty string, which
 * differs from the digest of zero bytes.
 */
#include "model/wxMD5.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The MD5 of zero bytes. An existing empty file gives it, while empty text and unreadable files
// give an empty string.
const char *const EmptyDigest = "D41D8CD98F00B204E9800998ECF8427E";

std::string Utf8(const wxString &text) {
    return std::string(text.utf8_str().data());
}

// Pseudo-random bytes, so that block boundaries matter.
std::vector<unsigned char> Bytes(size_t count) {
    std::vector<unsigned char> bytes(count);
    // The fixed seed makes the same count give the same bytes in each run. The unsigned arithmetic
    // below wraps modulo 2^32 by definition.
    uint32_t state = 12345;
    for (unsigned char &b : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of this generator repeat quickly, the lowest one just alternates, so bits
        // 16 to 23 are taken.
        b = static_cast<unsigned char>(state >> 16);
    }
    return bytes;
}

// Mode "wb" truncates, so a second call with the same name replaces the content. The file is
// closed on return, so callers can read it at once.
wxString WriteFile(const wxString &name, const std::vector<unsigned char> &bytes) {
    const wxString path = TestHomeDir() + "/" + name;
    wxFFile out(path, "wb");
    EXPECT_TRUE(out.IsOpened());
    if (!bytes.empty()) {
        EXPECT_EQ(out.Write(bytes.data(), bytes.size()), bytes.size());
    }
    return path;
}

// The digest as the system's own md5sum sees it, upper-cased; "" when it
// cannot be run.
std::string Md5sum(const wxString &path) {
    const std::string command = "/usr/bin/md5sum '" + Utf8(path) + "'";
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    char line[256] = {};
    // The line must be read before pclose, which ends the pipe and waits for the exit status.
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    const int status = pclose(pipe);
    if (!got || status != 0)
        return "";
    // md5sum prints 32 hex digits before the file name.
    std::string digest(line, 32);
    for (char &c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

// The chunk must be above 0, or the loop would not advance. With length 0 MD5Update is not called,
// so bytes may then be null.
std::string CoreDigest(const unsigned char *bytes, size_t length, size_t chunk) {
    MD5Context ctx;
    MD5Init(&ctx);
    for (size_t done = 0; done < length; done += chunk) {
        // The last chunk may be shorter: 100000 bytes in 7s give 14285 full chunks and a last one
        // of 5.
        const size_t n = length - done < chunk ? length - done : chunk;
        MD5Update(&ctx, bytes + done, static_cast<uint32_t>(n));
    }
    unsigned char digest[16];
    MD5Final(digest, &ctx);
    std::string hex;
    for (unsigned char b : digest) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    return hex;
}

} // namespace

TEST(wxMD5, TextDigestsOfTheStandardTestSuite) {
    struct Case {
        const char *text;
        const char *digest;
    } cases[] = {
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utf8(wxMD5(wxString(c.text)).GetDigest()), c.digest) << c.text;
        EXPECT_EQ(Utf8(wxMD5::GetDigest(wxString(c.text))), c.digest) << c.text;
        EXPECT_EQ(CoreDigest(reinterpret_cast<const unsigned char *>(c.text), strlen(c.text), 1), c.digest)
            << c.text << " fed byte by byte";
    }
    EXPECT_EQ(CoreDigest(nullptr, 0, 1), EmptyDigest);
}

TEST(wxMD5, EmptyTextGivesNoDigest) {
    EXPECT_EQ(wxMD5().GetDigest(), "");
    EXPECT_EQ(wxMD5(wxString()).GetDigest(), "");
    EXPECT_EQ(wxMD5::GetDigest(wxString()), "");
}

TEST(wxMD5, TextIsHashedByLowByteUpToTheFirstZeroByte) {
    // U+0141 hashes as its low byte 0x41 "A"; U+0100 has a zero low byte.
    EXPECT_EQ(wxMD5(wxString(wxUniChar(0x141))).GetDigest(), "7FC56270E7A70FA81A5935B72EACBE29");
    // Hashing stops at the first zero low byte, so both lines give the digest of "ab".
    EXPECT_EQ(wxMD5(wxString("ab") + wxUniChar(0x100) + "cd").GetDigest(), "187EF4436122D1CC2F40DC2B92F0EBA0");
    EXPECT_EQ(wxMD5(wxString("ab") + wxUniChar(0) + "cd").GetDigest(), "187EF4436122D1CC2F40DC2B92F0EBA0");
}

TEST(wxMD5, FileDigestsMatchMd5sumAcrossBlockBoundaries) {
    if (Md5sum("/dev/null") != EmptyDigest)
        GTEST_SKIP() << "/usr/bin/md5sum is not usable";
    // MD5 pads with at least 1 byte and an 8-byte length: 55 bytes still fit one 64-byte block, 56
    // need a second. The larger lengths lie around and beyond the file's read size.
    const size_t lengths[] = {1, 55, 56, 63, 64, 65, 16383, 16384, 16385, 32768, 100000};
    for (size_t length : lengths) {
        const std::vector<unsigned char> bytes = Bytes(length);
        const wxString path = WriteFile(wxString::Format("f%zu", length), bytes);
        const std::string expected = Md5sum(path);
        ASSERT_EQ(expected.size(), 32u);
        EXPECT_EQ(Utf8(wxMD5(wxFileName(path)).GetDigest()), expected) << length << " bytes";
        EXPECT_EQ(Utf8(wxMD5::GetDigest(wxFileName(path))), expected) << length << " bytes";
        // Odd update sizes give the same result as the file's 16384-byte blocks.
        EXPECT_EQ(CoreDigest(bytes.data(), bytes.size(), 7), expected) << length << " bytes in 7s";
    }
}

TEST(wxMD5, EmptyFileHasTheDigestOfNoData) {
    const wxString path = WriteFile("empty", {});
    EXPECT_EQ(wxMD5(wxFileName(path)).GetDigest(), EmptyDigest);
}

TEST(wxMD5, MissingOrUnreadableFileGivesNoDigest) {
    wxLogNull quiet;
    EXPECT_EQ(wxMD5(wxFileName(TestHomeDir() + "/missing")).GetDigest(), "");
    EXPECT_EQ(wxMD5(wxFileName::DirName(TestHomeDir())).GetDigest(), "");
    EXPECT_EQ(wxMD5(wxFileName(TestHomeDir())).GetDigest(), "");
    // Opens as a regular file, but its first read fails: even as root.
    EXPECT_EQ(wxMD5(wxFileName("/proc/self/mem")).GetDigest(), "");

    // Root may read a file of mode 0, so this check holds only for other users.
    if (geteuid() != 0) {
        const wxString path = WriteFile("locked", Bytes(100));
        chmod(path.fn_str(), 0);
        EXPECT_EQ(wxMD5(wxFileName(path)).GetDigest(), "");
    }
}

TEST(wxMD5, NoDigestLeavesTheCalculatorFresh) {
    // The file does not exist yet. If the failed first call were kept as a result, the second
    // would still give an empty string.
    wxMD5 md5(wxFileName(TestHomeDir() + "/later"));
    EXPECT_EQ(md5.GetDigest(), "");
    WriteFile("later", {});
    EXPECT_EQ(md5.GetDigest(), EmptyDigest);
}

TEST(wxMD5, DigestIsKeptUntilTheSourceChanges) {
    const wxString first = WriteFile("first", {'a', 'b', 'c'});
    const wxString second = WriteFile("second", {'a'});
    wxMD5 md5{wxFileName(first)};
    EXPECT_EQ(md5.GetDigest(), "900150983CD24FB0D6963F7D28E17F72");

    // A second call must not read the file again.
    WriteFile("first", {'x'});
    EXPECT_EQ(md5.GetDigest(), "900150983CD24FB0D6963F7D28E17F72");

    md5.SetFile(wxFileName(second));
    EXPECT_EQ(md5.GetDigest(), "0CC175B9C0F1B6A831C399E269772661");
    md5.SetText("message digest");
    EXPECT_EQ(md5.GetDigest(), "F96B697D7CB7938D525A2F31AAF161D0");
    // Going back to the first path reads it again: it now holds "x", so the digest of "abc" must
    // not return.
    md5.SetFile(wxFileName(first));
    EXPECT_EQ(md5.GetDigest(), wxMD5::GetDigest(wxString("x")));
}

TEST(wxMD5, YieldingGivesTheSameDigest) {
    ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
    // 49162 bytes make three full file blocks and a last one of 10 bytes.
    const std::vector<unsigned char> bytes = Bytes(3 * 16384 + 10);
    const wxString path = WriteFile("big", bytes);
    EXPECT_EQ(Utf8(wxMD5(wxFileName(path)).GetDigest(true)), CoreDigest(bytes.data(), bytes.size(), 16384));
}

TEST(wxMD5, PiecesThatFillStartedBlocksOrSpanSeveralGiveTheSameDigest) {
    const std::vector<unsigned char> bytes = Bytes(1000);
    const std::string whole = CoreDigest(bytes.data(), bytes.size(), bytes.size());
    EXPECT_EQ(whole, Md5sum(WriteFile("pieces.bin", bytes)));
    // 63 leaves a block one byte short for the next piece to fill, 65 runs one byte over, 128
    // spans two blocks and 999 leaves a last piece of 1.
    for (size_t piece : {3, 63, 64, 65, 127, 128, 999})
        EXPECT_EQ(CoreDigest(bytes.data(), bytes.size(), piece), whole) << "pieces of " << piece;
}
