#pragma once

#include "TClassJsonDtc.h"
#include "TClassJsonSagen.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// One vehicle and system the scanner diagnosed recently, as its file "LSYSLOAD.INF" lists
// them: an 8-byte header, then a JSON array of these records, perhaps followed by a zero byte.
struct TClassJsonUltAcessado
{
    static inline const QString kArquivo = QStringLiteral("LSYSLOAD.INF");

    QString FStrData;
    QString FStrMontadora;
    QString FStrGrupoModelo;
    QString FStrModelo;
    QString FStrSistema;
    QString FStrAno;
    qint64 FSistemaId = 0;
    qint64 FModeloId = 0;
    qint64 FCategoria = 0;
    std::vector<TClassJsonDtc> FListaDtc;
    TClassJsonSagen FSagen;

    // The list of the file's bytes, in file order; nothing, with the log line in _Erro, when the
    // text is not a JSON array of such records.
    static std::optional<std::vector<TClassJsonUltAcessado>> LerArquivo(const QByteArray &_Arquivo, QString &_Erro);
    // The JSON text of the file: after the header, without line feeds and tabs, up to the first
    // zero byte, with double quotes inside fault descriptions turned into single ones.
    static QByteArray TextoJson(const QByteArray &_Arquivo);
};
