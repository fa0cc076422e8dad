#pragma once

#include "TClassMnuFile.h"
#include "TClassMnuFileCategoria.h"
#include "TClassMnuGenericFile.h"
#include "TClassMnuGenericFileWithLanguage.h"
#include "TMnuTipo.h"

#include <QByteArray>
#include <QString>

#include <vector>

class MnuSystemTexts;
class MnuTextPool;
class TClassMenu;
class TClassMontadora;

// The database loader: knows every table file and layout, creates the process-wide menu
// model with the bulk load and loads a chosen system's runs on demand.
class TClassMnuManager
{
public:
    // _pathMnuFiles: the database folder; every file name is appended to it.
    explicit TClassMnuManager(const QString &_pathMnuFiles);

    // Creates the descriptors of every file of every language.
    void PrepareMnuList();

    // Reads the database release from byte 0 of "M000.MNU". Raises AppError
    // "Arquivo de controle de SP não existe." when the file is missing and
    // "Arquivo de controle de SP vazio ou ilegível." when it cannot be read or is empty: a
    // guessed release would decode the adjustment table with the wrong record size.
    void LoadFileM000();

    // The bulk load: a new menu model (made the process-wide one) with both category
    // trees and the bulk tables of _mnuIdioma. False when a step failed; the step's error
    // is in the debug log and the later steps are skipped.
    bool LoadMnuObjects(TMnuIdioma _mnuIdioma);

    // The on-demand load of the run of group _id that starts at byte offset _reg of table
    // _mnuType (13, 14, 16, 18, 21, 22, 23 or 24; other types do nothing) into the menu
    // model's lists. Raises AppError when a table file is missing or unreadable, when there
    // is no menu model, and for type 16 when the release has not been read.
    void LoadMnuObjects(TMnuIdioma _mnuIdioma, TMnuTipo _mnuType, quint32 _reg, quint16 _id);

    // Loads the tables of the selected system in the application's order: faults, generic
    // faults, gauges and parameters, questions, actuators and their parameters, adjustments
    // and their parameters, then the complete actuator and adjustment entries. Every
    // per-system list is emptied first, so a function the system lacks (group 0) never shows
    // the previous system's entries.
    void LoadSelectedSystem(TMnuIdioma _mnuIdioma);

    // True when _FileName names a generic table (one file for every language), ignoring case.
    bool FileIsGeneric(const QString &_FileName) const;
    // The file of a type: the acronym list, then the generic list, then the language list.
    // Empty when none holds the type.
    QString GetMnuFileName(TMnuIdioma _idioma, TMnuTipo _tipo) const;

    qint16 SP_M000() const { return FSP_M000; }
    const QString &Path() const { return FPath; }
    const std::vector<TMnuIdioma> &ListLanguage() const { return FListLanguage; }
    const std::vector<TClassMnuFile> &List() const { return FList; }
    const std::vector<TClassMnuGenericFile> &ListGeneric() const { return FListGeneric; }
    const std::vector<TClassMnuGenericFileWithLanguage> &ListGenericWithLanguage() const
    {
        return FListGenericWithLanguage;
    }
    const std::vector<TClassMnuFileCategoria> &ListOtto() const { return FListOtto; }
    const std::vector<TClassMnuFileCategoria> &ListDiesel() const { return FListDiesel; }

private:
    // _pool: the model's text pool; _textos: the system texts decoded so far, shared by
    // both categories of one load.
    void loadCategory(TMontadoraCategoria _categoria, TMnuIdioma _idioma,
                      std::vector<std::unique_ptr<TClassMontadora>> &_destino, MnuTextPool &_pool,
                      MnuSystemTexts &_textos) const;
    void loadSiglas(TClassMenu &_menu, TMnuIdioma _idioma) const;
    void loadGenericTables(TClassMenu &_menu) const;
    void loadLanguageTables(TClassMenu &_menu, TMnuIdioma _idioma) const;
    QByteArray LoadMnuStream(const QString &_fileName) const;

    std::vector<TMnuIdioma> FListLanguage;
    std::vector<TClassMnuFile> FList;
    std::vector<TClassMnuGenericFile> FListGeneric;
    std::vector<TClassMnuGenericFileWithLanguage> FListGenericWithLanguage;
    std::vector<TClassMnuFileCategoria> FListOtto;
    std::vector<TClassMnuFileCategoria> FListDiesel;
    qint16 FSP_M000 = 0;
    bool FSPLido = false;
    QString FPath;
};
