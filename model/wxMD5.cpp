/*
 * Computes MD5 digests of byte runs, files and texts. The context carries four chaining words, a
 * 64-bit count of bits and a buffer for a block not yet full, so data can arrive in pieces of any
 * size: MD5Init, then MD5Update as often as needed, then MD5Final, which pads, writes the digest
 * and wipes the context. wxMD5 holds one source, runs that sequence on the first GetDigest and
 * keeps the result until a source is set again.
 */
#include "model/wxMD5.h"

#include <wx/app.h>
#include <wx/file.h>

#include <cstring>
#include <memory>

// ---- RFC 1321 ---------------------------------------------------------------

namespace {

// Little-endian words, whatever the host's byte order.
void DecodeBlock(uint32_t words[16], const unsigned char bytes[64]) {
    // Bytes 01 02 03 04 become 0x04030201. The cast comes before the shift because a byte promotes
    // to int, where a top byte of 0x80 or more shifted by 24 would reach the sign bit.
    for (int i = 0; i < 16; ++i)
        words[i] = static_cast<uint32_t>(bytes[4 * i]) | (static_cast<uint32_t>(bytes[4 * i + 1]) << 8) |
                   (static_cast<uint32_t>(bytes[4 * i + 2]) << 16) |
                   (static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
}

void EncodeWord(unsigned char *out, uint32_t word) {
    out[0] = static_cast<unsigned char>(word);
    out[1] = static_cast<unsigned char>(word >> 8);
    out[2] = static_cast<unsigned char>(word >> 16);
    out[3] = static_cast<unsigned char>(word >> 24);
}

// n must lie between 1 and 31, since 0 would shift right by 32, which is undefined; the steps
// below pass 4 to 23. RotateLeft(0x80000001, 4) gives 0x00000010 | 0x00000008 = 0x00000018.
inline uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One step of each round, with the additive constants of the standard
// (T[i] = floor(4294967296 * abs(sin(i + 1)))) written in place. Unrolled:
// the table-driven loop with its switch ran at about half the speed.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Only the first argument is changed. Compress therefore rotates the names (a, d, c, b) from step
// to step in place of moving four values; after four steps each name is back in its place.
#define MD5_STEP(f, a, b, c, d, word, t, s)                                                                      \
    do {                                                                                                         \
        (a) += (word) + (t);                                                                                     \
        (a) += f((b), (c), (d));                                                                                 \
        (a) = RotateLeft((a), (s)) + (b);                                                                        \
    } while (0)
// Round 2 adds its two disjoint halves separately: (x & z) + (y & ~z) is
// G, and the term of y need not wait for x.
#define MD5_STEP_G(a, b, c, d, word, t, s)                                                                       \
    do {                                                                                                         \
        (a) += (word) + (t);                                                                                     \
        (a) += (c) & ~(d);                                                                                       \
        (a) += (b) & (d);                                                                                        \
        (a) = RotateLeft((a), (s)) + (b);                                                                        \
    } while (0)

// Compresses one block given as its sixteen little-endian words.
void Compress(uint32_t state[4], const uint32_t in[16]) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Round 1 takes the words in order. MD5_F picks the bits of y where x is 1 and those of z
    // where x is 0: x=1100, y=1010, z=0110 gives 0110 ^ (1100 & 1100) = 1010.
    MD5_STEP(MD5_F, a, b, c, d, in[0], 0xd76aa478, 7);
    MD5_STEP(MD5_F, d, a, b, c, in[1], 0xe8c7b756, 12);
    MD5_STEP(MD5_F, c, d, a, b, in[2], 0x242070db, 17);
    MD5_STEP(MD5_F, b, c, d, a, in[3], 0xc1bdceee, 22);
    MD5_STEP(MD5_F, a, b, c, d, in[4], 0xf57c0faf, 7);
    MD5_STEP(MD5_F, d, a, b, c, in[5], 0x4787c62a, 12);
    MD5_STEP(MD5_F, c, d, a, b, in[6], 0xa8304613, 17);
    MD5_STEP(MD5_F, b, c, d, a, in[7], 0xfd469501, 22);
    MD5_STEP(MD5_F, a, b, c, d, in[8], 0x698098d8, 7);
    MD5_STEP(MD5_F, d, a, b, c, in[9], 0x8b44f7af, 12);
    MD5_STEP(MD5_F, c, d, a, b, in[10], 0xffff5bb1, 17);
    MD5_STEP(MD5_F, b, c, d, a, in[11], 0x895cd7be, 22);
    MD5_STEP(MD5_F, a, b, c, d, in[12], 0x6b901122, 7);
    MD5_STEP(MD5_F, d, a, b, c, in[13], 0xfd987193, 12);
    MD5_STEP(MD5_F, c, d, a, b, in[14], 0xa679438e, 17);
    MD5_STEP(MD5_F, b, c, d, a, in[15], 0x49b40821, 22);

    // Word indexes advance by 5 modulo 16 from 1 here (1, 6, 11, 0), by 3 from 5 in the third
    // round and by 7 from 0 in the fourth. A wrong index or constant still compiles and shows only
    // as a different digest.
    MD5_STEP_G(a, b, c, d, in[1], 0xf61e2562, 5);
    MD5_STEP_G(d, a, b, c, in[6], 0xc040b340, 9);
    MD5_STEP_G(c, d, a, b, in[11], 0x265e5a51, 14);
    MD5_STEP_G(b, c, d, a, in[0], 0xe9b6c7aa, 20);
    MD5_STEP_G(a, b, c, d, in[5], 0xd62f105d, 5);
    MD5_STEP_G(d, a, b, c, in[10], 0x02441453, 9);
    MD5_STEP_G(c, d, a, b, in[15], 0xd8a1e681, 14);
    MD5_STEP_G(b, c, d, a, in[4], 0xe7d3fbc8, 20);
    MD5_STEP_G(a, b, c, d, in[9], 0x21e1cde6, 5);
    MD5_STEP_G(d, a, b, c, in[14], 0xc33707d6, 9);
    MD5_STEP_G(c, d, a, b, in[3], 0xf4d50d87, 14);
    MD5_STEP_G(b, c, d, a, in[8], 0x455a14ed, 20);
    MD5_STEP_G(a, b, c, d, in[13], 0xa9e3e905, 5);
    MD5_STEP_G(d, a, b, c, in[2], 0xfcefa3f8, 9);
    MD5_STEP_G(c, d, a, b, in[7], 0x676f02d9, 14);
    MD5_STEP_G(b, c, d, a, in[12], 0x8d2a4c8a, 20);

    MD5_STEP(MD5_H, a, b, c, d, in[5], 0xfffa3942, 4);
    MD5_STEP(MD5_H, d, a, b, c, in[8], 0x8771f681, 11);
    MD5_STEP(MD5_H, c, d, a, b, in[11], 0x6d9d6122, 16);
    MD5_STEP(MD5_H, b, c, d, a, in[14], 0xfde5380c, 23);
    MD5_STEP(MD5_H, a, b, c, d, in[1], 0xa4beea44, 4);
    MD5_STEP(MD5_H, d, a, b, c, in[4], 0x4bdecfa9, 11);
    MD5_STEP(MD5_H, c, d, a, b, in[7], 0xf6bb4b60, 16);
    MD5_STEP(MD5_H, b, c, d, a, in[10], 0xbebfbc70, 23);
    MD5_STEP(MD5_H, a, b, c, d, in[13], 0x289b7ec6, 4);
    MD5_STEP(MD5_H, d, a, b, c, in[0], 0xeaa127fa, 11);
    MD5_STEP(MD5_H, c, d, a, b, in[3], 0xd4ef3085, 16);
    MD5_STEP(MD5_H, b, c, d, a, in[6], 0x04881d05, 23);
    MD5_STEP(MD5_H, a, b, c, d, in[9], 0xd9d4d039, 4);
    MD5_STEP(MD5_H, d, a, b, c, in[12], 0xe6db99e5, 11);
    MD5_STEP(MD5_H, c, d, a, b, in[15], 0x1fa27cf8, 16);
    MD5_STEP(MD5_H, b, c, d, a, in[2], 0xc4ac5665, 23);

    MD5_STEP(MD5_I, a, b, c, d, in[0], 0xf4292244, 6);
    MD5_STEP(MD5_I, d, a, b, c, in[7], 0x432aff97, 10);
    MD5_STEP(MD5_I, c, d, a, b, in[14], 0xab9423a7, 15);
    MD5_STEP(MD5_I, b, c, d, a, in[5], 0xfc93a039, 21);
    MD5_STEP(MD5_I, a, b, c, d, in[12], 0x655b59c3, 6);
    MD5_STEP(MD5_I, d, a, b, c, in[3], 0x8f0ccc92, 10);
    MD5_STEP(MD5_I, c, d, a, b, in[10], 0xffeff47d, 15);
    MD5_STEP(MD5_I, b, c, d, a, in[1], 0x85845dd1, 21);
    MD5_STEP(MD5_I, a, b, c, d, in[8], 0x6fa87e4f, 6);
    MD5_STEP(MD5_I, d, a, b, c, in[15], 0xfe2ce6e0, 10);
    MD5_STEP(MD5_I, c, d, a, b, in[6], 0xa3014314, 15);
    MD5_STEP(MD5_I, b, c, d, a, in[13], 0x4e0811a1, 21);
    MD5_STEP(MD5_I, a, b, c, d, in[4], 0xf7537e82, 6);
    MD5_STEP(MD5_I, d, a, b, c, in[11], 0xbd3af235, 10);
    MD5_STEP(MD5_I, c, d, a, b, in[2], 0x2ad7d2bb, 15);
    MD5_STEP(MD5_I, b, c, d, a, in[9], 0xeb86d391, 21);

    // Adding to the old state, not replacing it, chains the blocks: the result of this one depends
    // on those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_STEP_G
#undef MD5_H
#undef MD5_I

// Compresses `count` whole blocks straight from the caller's bytes.
void CompressBlocks(uint32_t state[4], const unsigned char *bytes, size_t count) {
    uint32_t words[16];
    // A count of 0 leaves the state alone, so MD5Update can call this with less than a block.
    for (; count > 0; --count, bytes += 64) {
        DecodeBlock(words, bytes);
        Compress(state, words);
    }
}

} // namespace

void MD5Init(MD5Context *ctx) {
    ctx->buf[0] = 0x67452301;
    ctx->buf[1] = 0xefcdab89;
    ctx->buf[2] = 0x98badcfe;
    ctx->buf[3] = 0x10325476;
    ctx->bits[0] = 0;
    ctx->bits[1] = 0;
    std::memset(ctx->in, 0, sizeof ctx->in);
}

void MD5Transform(uint32_t buf[4], const uint32_t in[16]) { Compress(buf, in); }

// However the input is split over calls, the digest is the same. The fill of ctx->in is not stored
// but derived from the bit count, so it must be read before the count is raised.
void MD5Update(MD5Context *ctx, const unsigned char *buf, uint32_t len) {
    // Bytes already waiting in the block buffer.
    uint32_t used = (ctx->bits[0] >> 3) & 0x3F;

    // len << 3 drops the top three bits of len, which len >> 29 adds to the high word; a sum
    // smaller than the old low word means a carry. For len = 0x20000000 the low word gains 0 and
    // the high word 1, together 2^32 bits.
    const uint32_t low = ctx->bits[0] + (len << 3);
    if (low < ctx->bits[0])
        ++ctx->bits[1];
    ctx->bits[0] = low;
    ctx->bits[1] += len >> 29;

    // Top up a started block first; whole blocks then come straight from
    // the caller's bytes, and only the tail is kept.
    if (used > 0) {
        // With 60 bytes waiting and len = 100, take is 4: the buffer fills and is compressed, one
        // whole block of the remaining 96 follows, and 32 bytes are kept.
        const uint32_t take = len < 64 - used ? len : 64 - used;
        std::memcpy(ctx->in + used, buf, take);
        used += take;
        buf += take;
        len -= take;
        if (used < 64)
            return;
        CompressBlocks(ctx->buf, ctx->in, 1);
    }
    CompressBlocks(ctx->buf, buf, len / 64);
    std::memcpy(ctx->in, buf + (len & ~63u), len & 63u);
}

void MD5Final(unsigned char digest[16], MD5Context *ctx) {
    unsigned char length[8];
    // Saved before the padding goes in, because MD5Update counts padding bytes as well and the
    // digest needs the length of the message alone.
    EncodeWord(length, ctx->bits[0]);
    EncodeWord(length + 4, ctx->bits[1]);

    // A one bit, zeros up to 56 bytes modulo 64, then the bit count.
    static const unsigned char padding[64] = {0x80};
    // The padding is 1 to 64 bytes long. 55 waiting bytes need 1; 56 need 64, because after the
    // one bit fewer than 8 bytes are left for the length, which then goes into a further block.
    const uint32_t used = (ctx->bits[0] >> 3) & 0x3F;
    const uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    MD5Update(ctx, padding, padLength);
    // These 8 bytes end exactly on a block boundary, so MD5Update compresses the last block and
    // ctx->buf is final.
    MD5Update(ctx, length, 8);

    for (int i = 0; i < 4; ++i)
        EncodeWord(digest + 4 * i, ctx->buf[i]);
    std::memset(ctx, 0, sizeof *ctx);
}

wxString MD5Text(const unsigned char digest[16]) {
    static const char hex[] = "0123456789ABCDEF";
    char text[33];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    text[32] = '\0';
    return wxString::FromAscii(text);
}

// ---- wxMD5 --------------------------------------------------------------------

wxMD5::wxMD5() : calculated(false), digest(), digestString(), isFile(false) {}

wxMD5::wxMD5(const wxString &text) : calculated(false), digest(), digestString(), text(text), isFile(false) {}

wxMD5::wxMD5(const wxFileName &file) : calculated(false), digest(), digestString(), isFile(true), file(file) {}

wxMD5::~wxMD5() = default;

// Clearing calculated drops the cached digest. The file name stays stored but is ignored while
// isFile is false.
void wxMD5::SetText(const wxString &newText) {
    text = newText;
    isFile = false;
    calculated = false;
}

void wxMD5::SetFile(const wxFileName &newFile) {
    file = newFile;
    isFile = true;
    calculated = false;
}

// A failure returns before calculated is set, so the next call tries again. After a success the
// file is not looked at again, even if its contents change; SetFile with the same name forces a
// new read.
wxString wxMD5::GetDigest(bool yield) {
    if (calculated)
        return wxString(digestString);

    MD5Context ctx;
    if (isFile) {
        if (!file.FileExists())
            return wxString();
        wxFile input;
        if (!input.Open(file.GetFullPath(), wxFile::read))
            return wxString(); // the toolkit has logged why
        MD5Init(&ctx);
        // A multiple of 64 (256 blocks), so after full reads nothing waits in the context and
        // MD5Update compresses straight from this buffer.
        const size_t blockSize = 16384;
        std::unique_ptr<unsigned char[]> block(new unsigned char[blockSize]);
        for (;;) {
            const ssize_t got = input.Read(block.get(), blockSize);
            // A digest of part of the file would pass for the file's own:
            // a failed read gives no digest at all.
            if (got == wxInvalidOffset)
                return wxString();
            // End of file. An empty file arrives here on the first read and gets the digest of no
            // bytes, D41D8CD98F00B204E9800998ECF8427E, whereas an empty text gives an empty
            // string.
            if (got == 0)
                break;
            MD5Update(&ctx, block.get(), static_cast<uint32_t>(got));
            // The console base of the application object: the GUI class
            // (wxTheApp) belongs to a library the model does not link.
            wxAppConsole *const app = wxAppConsole::GetInstance();
            // Passing true makes a nested yield return quietly where it would otherwise be
            // reported as an error.
            if (yield && app != nullptr)
                app->Yield(true);
        }
        MD5Final(digest, &ctx);
    } else {
        if (text.empty())
            return wxString();
        std::string bytes;
        bytes.reserve(text.length());
        for (wxUniChar c : text) {
            // Each character contributes its low 8 bits: U+00E9 gives the single byte E9, not the
            // two bytes of UTF-8. Hashing another encoding would change the digests of texts
            // beyond ASCII.
            const char byte = static_cast<char>(c.GetValue() & 0xFF);
            if (byte == 0)
                break;
            bytes += byte;
        }
        MD5Init(&ctx);
        MD5Update(&ctx, reinterpret_cast<const unsigned char *>(bytes.data()),
                  static_cast<uint32_t>(bytes.size()));
        MD5Final(digest, &ctx);
    }

    const wxString hex = MD5Text(digest);
    for (int i = 0; i < 32; ++i)
        digestString[i] = static_cast<wchar_t>(hex[i].GetValue());
    digestString[32] = L'\0';
    calculated = true;
    return wxString(digestString);
}

wxString wxMD5::GetDigest(const wxFileName &file) {
    return wxMD5(file).GetDigest(false);
}

// A path passed as wxString lands here and has its characters hashed; a wxFileName selects the
// overload that reads the file.
wxString wxMD5::GetDigest(const wxString &text) {
    return wxMD5(text).GetDigest(false);
}
