#include "model/wxMD5.h"

#include <wx/app.h>
#include <wx/file.h>

#include <cstring>
#include <memory>

// ---- RFC 1321 ---------------------------------------------------------------

namespace {

// Little-endian words, whatever the host's byte order.
void DecodeBlock(uint32_t words[16], const unsigned char bytes[64]) {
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

inline uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// T[i] = floor(4294967296 * abs(sin(i + 1))), the table of the standard.
const uint32_t T[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Per-round shift amounts.
const int S[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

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

void MD5Transform(uint32_t buf[4], const uint32_t in[16]) {
    uint32_t a = buf[0], b = buf[1], c = buf[2], d = buf[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int k;
        switch (i / 16) {
        case 0:
            f = F(b, c, d);
            k = i;
            break;
        case 1:
            f = G(b, c, d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = H(b, c, d);
            k = (3 * i + 5) % 16;
            break;
        default:
            f = I(b, c, d);
            k = (7 * i) % 16;
            break;
        }
        const uint32_t rotated = RotateLeft(a + f + in[k] + T[i], S[i / 16][i % 4]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    buf[0] += a;
    buf[1] += b;
    buf[2] += c;
    buf[3] += d;
}

void MD5Update(MD5Context *ctx, const unsigned char *buf, uint32_t len) {
    // Bytes already waiting in the block buffer.
    uint32_t used = (ctx->bits[0] >> 3) & 0x3F;

    const uint32_t low = ctx->bits[0] + (len << 3);
    if (low < ctx->bits[0])
        ++ctx->bits[1];
    ctx->bits[0] = low;
    ctx->bits[1] += len >> 29;

    uint32_t words[16];
    while (len > 0) {
        const uint32_t take = len < 64 - used ? len : 64 - used;
        std::memcpy(ctx->in + used, buf, take);
        used += take;
        buf += take;
        len -= take;
        if (used == 64) {
            DecodeBlock(words, ctx->in);
            MD5Transform(ctx->buf, words);
            used = 0;
        }
    }
}

void MD5Final(unsigned char digest[16], MD5Context *ctx) {
    unsigned char length[8];
    EncodeWord(length, ctx->bits[0]);
    EncodeWord(length + 4, ctx->bits[1]);

    // A one bit, zeros up to 56 bytes modulo 64, then the bit count.
    static const unsigned char padding[64] = {0x80};
    const uint32_t used = (ctx->bits[0] >> 3) & 0x3F;
    const uint32_t padLength = used < 56 ? 56 - used : 120 - used;
    MD5Update(ctx, padding, padLength);
    MD5Update(ctx, length, 8);

    for (int i = 0; i < 4; ++i)
        EncodeWord(digest + 4 * i, ctx->buf[i]);
    std::memset(ctx, 0, sizeof *ctx);
}

// ---- wxMD5 --------------------------------------------------------------------

wxMD5::wxMD5() : calculated(false), digest(), digestString(), isFile(false) {}

wxMD5::wxMD5(const wxString &text) : calculated(false), digest(), digestString(), text(text), isFile(false) {}

wxMD5::wxMD5(const wxFileName &file) : calculated(false), digest(), digestString(), isFile(true), file(file) {}

wxMD5::~wxMD5() = default;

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
        const size_t blockSize = 16384;
        std::unique_ptr<unsigned char[]> block(new unsigned char[blockSize]);
        for (;;) {
            const ssize_t got = input.Read(block.get(), blockSize);
            // A digest of part of the file would pass for the file's own:
            // a failed read gives no digest at all.
            if (got == wxInvalidOffset)
                return wxString();
            if (got == 0)
                break;
            MD5Update(&ctx, block.get(), static_cast<uint32_t>(got));
            // The console base of the application object: the GUI class
            // (wxTheApp) belongs to a library the model does not link.
            wxAppConsole *const app = wxAppConsole::GetInstance();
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

    static const wchar_t hex[] = L"0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        digestString[2 * i] = hex[digest[i] >> 4];
        digestString[2 * i + 1] = hex[digest[i] & 0x0F];
    }
    digestString[32] = L'\0';
    calculated = true;
    return wxString(digestString);
}

wxString wxMD5::GetDigest(const wxFileName &file) {
    return wxMD5(file).GetDigest(false);
}

wxString wxMD5::GetDigest(const wxString &text) {
    return wxMD5(text).GetDigest(false);
}
