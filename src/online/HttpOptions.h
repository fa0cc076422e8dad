#pragma once

#include "OnlineEnderecos.h"

#include <QString>
#include <QtGlobal>

// Limits and trust of one HTTP exchange. Every answer read from the network is bounded in
// time (silence per read and an overall deadline) and in size.
struct HttpOptions
{
    static constexpr qint64 MiB = 1024 * 1024;

    qint64 connectTimeoutMs = 10000;
    // Longest silence while reading.
    qint64 readTimeoutMs = 10000;
    // The whole exchange, redirects included.
    qint64 deadlineMs = 60000;
    // Largest body accepted; a longer one fails the exchange.
    qint64 maxBodyBytes = 4 * MiB;
    // A PEM file of CAs trusted besides the system's (tests trust their own CA this way);
    // the build's ORVA6_CA_EXTRA by default.
    QString extraCaFile = QString::fromUtf8(OnlineEnderecos::CaExtra);
};
