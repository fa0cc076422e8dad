#pragma once

#include <QString>
#include <QtGlobal>

// A diagnostic adapter and its programming.
class TClassAdaptador
{
public:
    // "0X" and the eight bytes of FProgramacao least significant first, as they stand in
    // the file.
    QString GetProgramacaoAsHex() const;

    quint32 FID = 0;
    QString FNome;
    quint64 FProgramacao = 0;
};
