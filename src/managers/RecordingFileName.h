#pragma once

#include <QDateTime>
#include <QString>

// The name of a recording file: vehicle, system and start time, for example
// "Fiat-Palio-1-0_Injecao-Eletronica_20261213-171500.o6rec". Names come from the database
// and could hold anything: each part keeps only ASCII letters, digits and '-' (accents
// dropped, the rest becomes '-'), so the file always stays in the recordings folder.
class RecordingFileName
{
public:
    static constexpr char kExtensao[] = ".o6rec";
    static constexpr int kMaxParte = 40;

    // The recordings folder under the program's files folder (_pathFiles).
    static QString Pasta(const QString &_pathFiles);
    static QString Nome(const QString &_veiculo, const QString &_sistema, const QDateTime &_inicio);
    // A path in _pasta for a new recording: the name, with "-2", "-3", ... before the
    // extension while a file of that name exists.
    static QString Caminho(const QString &_pasta, const QString &_veiculo, const QString &_sistema,
                           const QDateTime &_inicio);
    // One part of a name: safe characters only, never empty (_padrao then).
    static QString Parte(const QString &_texto, const QString &_padrao);
};
