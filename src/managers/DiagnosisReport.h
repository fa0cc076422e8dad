#pragma once

#include "ScanHistory.h"

#include <QDateTime>
#include <QString>

#include <vector>

class DiagnosisJournal;

// The report of one diagnosis: HTML in the rich-text subset QTextDocument renders, in the
// program's language, saved with its PDF in the "Relatorios" folder of the files folder.
// Nothing leaves the machine.
class DiagnosisReport
{
public:
    static inline const QString kPasta = QStringLiteral("Relatorios");

    struct Files
    {
        QString html;
        QString pdf;
    };

    // _Buscas: the vehicle's kept automatic searches, oldest first; with two or more the
    // earlier and the latest are set side by side.
    static QString Html(const DiagnosisJournal &_Journal, const std::vector<ScanHistory::Scan> &_Buscas);
    static QString Pasta(const QString &_pathFiles);
    // "<vehicle> <date>": letters, digits and '-' of the vehicle's name (never empty), a blank
    // and the date as yyyy-MM-dd HH-mm-ss; safe to join to a folder.
    static QString NomeBase(const QString &_Veiculo, const QDateTime &_Quando);
    // Writes _Html as "<_NomeBase>.html" and its PDF (titled _Titulo) in _Pasta, replacing
    // older files of the same name. Touches no widget: runs on any thread with a GUI
    // application alive. False with _Erro when a file could not be written.
    static bool Salva(const QString &_Pasta, const QString &_NomeBase, const QString &_Html, const QString &_Titulo,
                      Files &_Files, QString &_Erro);
};
