/*
 * Reads and builds scanner frames in two forms: as hex byte text, for building, logging and
 * comparing, and as raw bytes on the receive path. Both forms share one checksum, the 16-bit value
 * that, added to the sum of LEN, CMD and DATA, gives a multiple of 65536.
 */
#include "FrameBrisel.h"

#include "LinkError.h"

// A LinkError keeps its message as a QString, so it is returned as is; any other exception's
// what() is read as UTF-8.
QString ExceptionText(const std::exception &e)
{
    if (const auto *le = dynamic_cast<const LinkError *>(&e))
        return le->message();
    return QString::fromUtf8(e.what());
}

int FrameLen(const TTypeFrameBrisel &f)
{
    return HexaToByte(HexaByte(f, 0));
}

int FrameCmd(const TTypeFrameBrisel &f)
{
    return HexaToByte(HexaByte(f, 1));
}

HexaString FrameData(const TTypeFrameBrisel &f)
{
    const int len = FrameLen(f);
    // LEN counts CMD plus DATA, so a LEN below 2 leaves no data byte; otherwise the data are bytes
    // 2 through LEN inclusive.
    if (len < 2)
        return {};
    return HexaRange(f, 2, len);
}

HexaString FrameCmdData(const TTypeFrameBrisel &f)
{
    return HexaAppend(HexaByte(f, 1), FrameData(f));
}

int FrameZeroAt(const TTypeFrameBrisel &f, int k)
{
    const HexaString data = FrameData(f);
    const int count = HexaCount(data);
    for (int j = qMax(k, 0); j < count; ++j) {
        if (HexaByte(data, j) == QLatin1String("00"))
            return j;
    }
    return count;
}

quint16 FrameChecksumValue(QByteArrayView bytes)
{
    quint32 sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    // Example: 02 10 20 sum to 50, so the result is 65536 - 50 = 65486, or FFCE; a sum of zero
    // gives 0000.
    return quint16((65536u - (sum & 0xFFFF)) & 0xFFFF);
}

bool FrameBytesValid(QByteArrayView bytes)
{
    // One LEN byte, LEN bytes of CMD and DATA, then two checksum bytes: a frame with LEN 2 must be
    // exactly 5 bytes.
    if (bytes.size() < 3 || bytes.size() != quint8(bytes[0]) + 3)
        return false;
    const qsizetype n = bytes.size();
    const quint16 chk = quint16((quint8(bytes[n - 2]) << 8) | quint8(bytes[n - 1]));
    return FrameChecksumValue(bytes.first(n - 2)) == chk;
}

HexaString FrameChecksum(const HexaString &lenCmdData)
{
    return HexaFromIntBE(FrameChecksumValue(HexaToBytes(lenCmdData)), 4);
}

bool FrameValido(const TTypeFrameBrisel &f)
{
    const int count = HexaCount(f);
    if (count < 3)
        return false;
    return FrameChecksum(HexaRange(f, 0, count - 3)) == HexaRange(f, count - 2, count - 1);
}

TTypeFrameBrisel BuildFrame(const HexaString &command, const HexaString &data)
{
    HexaString body = HexaAppend(command, data);
    const int len = HexaCount(body);
    if (len > 255)
        throw LinkError(QStringLiteral("BuildFrame - frame com mais de 255 bytes: %1").arg(len));
    // LEN goes in front as a single byte, and the checksum then covers LEN, CMD and DATA.
    body = HexaAppend(HexaFromIntBE(quint64(len), 2), body);
    return HexaAppend(body, FrameChecksum(body));
}
