#pragma once

#include "TClassResultadoBuscaAutomatica.h"

#include <QByteArray>
#include <QString>

// Reads the scanner's record of its last automatic search, "LSYSBA.INF": the same 8-byte
// header and JSON text as the list of recent accesses, holding one object whose member names
// match without regard to letter case.
class ResultadoBuscaAutomaticaJson
{
public:
    static inline const QString kArquivo = QStringLiteral("LSYSBA.INF");

    enum class TLeitura {
        Ok,
        // No object, or an object without systems that communicated.
        Vazio,
        // Not JSON, or a value of the wrong type; the log line is in _Erro.
        Erro
    };

    static TLeitura Ler(const QByteArray &_Arquivo, TClassResultadoBuscaAutomatica &_Resultado, QString &_Erro);
};
