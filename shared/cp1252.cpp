/*
 * Converts between QString and Windows-1252 bytes one character at a time. byteFor gives the byte
 * for a UTF-16 unit or -1, encode writes '?' for -1, and decode reads bytes through the same
 * table, so decode followed by encode gives back every byte.
 */
#include "cp1252.h"

#include <array>

namespace {

// 0x80..0x9F; 0 marks the five bytes that are undefined in cp1252 (read as the C1 control).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Units below 0x80 and from 0xA0 to 0xFF are their own byte; any other unit is looked up in kHigh,
// where the zero slots never match.
int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c && c != 0)
            return 0x80 + i;
    }
    // The undefined bytes round-trip through their C1 control characters.
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] == 0)
        return c;
    return -1;
}

} // namespace

namespace Cp1252 {

QByteArray encode(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = byteFor(ch.unicode());
        out.append(b < 0 ? '?' : char(b));
    }
    return out;
}

QString decode(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // A byte in 0x80..0x9F with a nonzero table entry becomes that character; every other
        // byte, the five zero slots included, is taken as the code point of the same value.
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out.append(QChar(kHigh[b - 0x80]));
        else
            out.append(QChar(char16_t(b)));
    }
    return out;
}

bool canEncode(QStringView text)
{
    for (QChar ch : text) {
        if (byteFor(ch.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace Cp1252
