#pragma once

#include "HexaString.h"

#include <QtGlobal>

// One piece of a file streamed by the scanner: its position in the file and its bytes.
class TClass_FileBytesReceived
{
public:
    TClass_FileBytesReceived() = default;
    TClass_FileBytesReceived(quint64 _address, const HexaString &_bytes)
        : FQtdBytes(quint64(HexaCount(_bytes))), FAddress(_address), FBytes(_bytes)
    {
    }

    quint64 QtdBytes() const { return FQtdBytes; }
    quint64 Address() const { return FAddress; }
    const HexaString &Bytes() const { return FBytes; }

    quint64 FQtdBytes = 0;
    quint64 FAddress = 0;
    HexaString FBytes;
};
