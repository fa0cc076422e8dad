#pragma once

#include "MnuSearchText.h"

#include <QString>
#include <QUuid>

class TClassMontadora;
class TClassGrupoModelo;
class TClassModelo;
class TClassAssocSistema;

// How deep the last match of a search row went.
enum class TSearchEnum : int { seNone = 0, seMont = 1, seGrupo = 2, seMod = 3, seSis = 4 };

// One row of the search index: one system of one model, with references into the tree
// (the tree outlives the index, both belong to the menu model).
class TClassMontGrupoModSis
{
public:
    // A row with a newly created GUID.
    TClassMontGrupoModSis();
    // A row with the GUID its index gives it.
    explicit TClassMontGrupoModSis(const QUuid &_guid) : FGuid(_guid) {}

    // Sets the four references. The row also keeps the system's search text as it is now,
    // so that a filter pass reads the rows and the shared texts only, not every system
    // object (a system renamed later needs its index rebuilt, like any change to the tree).
    void Liga(TClassMontadora *_montadora, TClassGrupoModelo *_grupo, TClassModelo *_modelo,
              TClassAssocSistema *_sistema);

    // The row's GUID as text, braces included, upper case.
    QString Guid() const;

    // Manufacturer, group, model and system names joined by one blank.
    QString GetDescricaoFull() const;
    // The names down to the depth of the last match.
    QString GetDescricaoParcial() const;

    // The filters arrive upper-cased; each non-empty one must be contained in its name.
    // Systems whose name holds "@" are hidden from a system filter.
    bool MatchSelection(const QString &_mont, const QString &_grupo, const QString &_modelo, const QString &_sistema);
    bool MatchSelectionBySystem(int _montID, int _grupoID, int _modeloID, const QString &_sistema);

    TClassMontadora *FMontadora = nullptr;
    TClassAssocSistema *FSistema = nullptr;
    TClassModelo *FModelo = nullptr;
    TClassGrupoModelo *FGrupo = nullptr;
    // Kept as a number: a text per row would cost more than the row itself.
    QUuid FGuid;
    TSearchEnum FKindMatch = TSearchEnum::seNone;

private:
    bool systemMatches(const QString &_sistema);

    MnuSearchText FBuscaSistema; // set by Liga; else the system's own is read
};
