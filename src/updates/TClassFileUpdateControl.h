#pragma once

#include "TClassFileEssential.h"

// A data file that must be fetched, with the CRC its control list promises and, when the
// list gives one, its size in bytes (-1: unknown).
class TClassFileUpdateControl : public TClassFileEssential
{
public:
    TClassFileUpdateControl() = default;
    TClassFileUpdateControl(QString _FileName, QString _LocalPath, QString _ServerPath, QString _Crc, qint64 _Size = -1)
        : TClassFileEssential(std::move(_FileName), std::move(_LocalPath), std::move(_ServerPath)),
          FCrc(std::move(_Crc)), FSize(_Size)
    {
    }

    QString FCrc;
    qint64 FSize = -1;
};
