#pragma once

#include "HttpOptions.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

// The file downloader of the updates. Blocking, no event loop.
//
// A download goes to a working file beside the target ("x_new.ext") and replaces the target
// only when it is complete and its size checked, by one rename: a failed or interrupted
// download leaves the old file as it was. Every download is bounded: 10 minutes of silence
// per read, an overall deadline, and a size cap of the announced size plus a margin.
class TClassHttpLib
{
public:
    // Bytes received and the announced total (0 while unknown), after each piece of the body
    // and once more when the file is complete but not yet in place. False cancels.
    using Progresso = std::function<bool(qint64 _Recebidos, qint64 _Total)>;

    struct Limites
    {
        qint64 connectTimeoutMs = 10000;
        qint64 readTimeoutMs = 600000;
        qint64 deadlineMs = 60 * 60 * 1000;
        // Accepted beyond the size the HEAD request announced.
        qint64 margemBytes = HttpOptions::MiB;
        // Cap when no size was announced.
        qint64 maxSemTamanhoBytes = 1024 * HttpOptions::MiB;
        QString extraCaFile = QString::fromUtf8(OnlineEnderecos::CaExtra);
    };

    TClassHttpLib();
    explicit TClassHttpLib(Limites _Limites);
    ~TClassHttpLib();

    // Downloads _FTPFolder + _FileNameOrigem into _DestFolder under _FileNameDestino (the
    // remote name when empty). True only when the new file is complete and in place.
    bool GetFile(const QString &_FTPFolder, const QString &_DestFolder, const QString &_FileNameDestino,
                 const QString &_FileNameOrigem);
    // The Content-Length a HEAD request announces; 0 on any failure.
    qint64 GetFileSize(const QString &_FTPFolder, const QString &_FileName);

    // The transfer in progress (or the last one).
    qint64 BytesTotal() const { return FTotal.load(); }
    qint64 BytesRecebidos() const { return FRecebidos.load(); }
    // received * 100 / total, 0 while no total is known.
    int Percentual() const;

    void SetProgresso(Progresso _Progresso) { FProgresso = std::move(_Progresso); }
    const Limites &GetLimites() const { return FLimites; }

    // "x.json.temp" works as "x.json_new.temp".
    static QString NomeTrabalho(const QString &_Destino);
    // A plain file name: not empty, no separators, no "..", no drive letter.
    static bool NomeSeguro(const QString &_Nome);

private:
    Limites FLimites;
    Progresso FProgresso;
    std::atomic<qint64> FTotal{0};
    std::atomic<qint64> FRecebidos{0};
};
