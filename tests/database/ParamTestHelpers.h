#pragma once

#include "HexaString.h"

#include <QLocale>

#include <cstring>
#include <limits>

// Stored form of a single-precision value: least significant byte first.
inline HexaString ValorLE(float _v)
{
    quint32 bits;
    std::memcpy(&bits, &_v, sizeof bits);
    return HexaFromIntLE(bits, 8);
}

// Wire form of a single-precision value: most significant byte first.
inline HexaString ValorBE(float _v)
{
    quint32 bits;
    std::memcpy(&bits, &_v, sizeof bits);
    return HexaFromIntBE(bits, 8);
}

inline const HexaString kNaN = ValorLE(std::numeric_limits<float>::quiet_NaN());
inline const HexaString kMaisInf = ValorLE(std::numeric_limits<float>::infinity());
inline const HexaString kMenosInf = ValorLE(-std::numeric_limits<float>::infinity());

inline QLocale LocalePtBr()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}
inline QLocale LocaleEn()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}
inline QLocale LocaleDe()
{
    return QLocale(QLocale::German, QLocale::Germany);
}
