#pragma once

#include <QString>

// One entry of a control list: the file's name in its folder, its CRC-64/WE as unsigned
// decimal text and, when the list gives it ("size"), its length in bytes (-1: not given).
class TClassFileCrcControlValue
{
public:
    QString FCrc;
    QString FFn;
    qint64 FSize = -1;
};
