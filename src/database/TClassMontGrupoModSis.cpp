/*
 * Matches one search-index row against the user's filters and builds the row's display text. Liga
 * sets the four tree references and caches the system's search text. MatchSelection or
 * MatchSelectionBySystem then records in FKindMatch how deep the row matched. GetDescricaoParcial
 * reads that depth to choose how many names to join. Both match methods use systemMatches for the
 * optional system filter.
 */
#include "TClassMontGrupoModSis.h"

#include "TClassMontadora.h"

TClassMontGrupoModSis::TClassMontGrupoModSis() : FGuid(QUuid::createUuid())
{
}

void TClassMontGrupoModSis::Liga(TClassMontadora *_montadora, TClassGrupoModelo *_grupo, TClassModelo *_modelo,
                                 TClassAssocSistema *_sistema)
{
    FMontadora = _montadora;
    FGrupo = _grupo;
    FModelo = _modelo;
    FSistema = _sistema;
    // Without a system the cache stays empty, and systemMatches rejects the row anyway.
    FBuscaSistema = _sistema ? _sistema->Busca() : MnuSearchText();
}

QString TClassMontGrupoModSis::Guid() const
{
    return FGuid.toString(QUuid::WithBraces).toUpper();
}

static QString nome(const TClassDefaultMnuValue *_v)
{
    return _v ? _v->FNome : QString();
}

QString TClassMontGrupoModSis::GetDescricaoFull() const
{
    // A null reference gives an empty name but keeps its blank separator, so the result always has
    // four parts.
    return nome(FMontadora) + QLatin1Char(' ') + nome(FGrupo) + QLatin1Char(' ') + nome(FModelo) + QLatin1Char(' ')
           + (FSistema ? FSistema->FNome : QString());
}

QString TClassMontGrupoModSis::GetDescricaoParcial() const
{
    switch (FKindMatch) {
    case TSearchEnum::seNone:
        return {};
    case TSearchEnum::seMont:
        return nome(FMontadora);
    case TSearchEnum::seGrupo:
        return nome(FMontadora) + QLatin1Char(' ') + nome(FGrupo);
    case TSearchEnum::seMod:
        return nome(FMontadora) + QLatin1Char(' ') + nome(FGrupo) + QLatin1Char(' ') + nome(FModelo);
    case TSearchEnum::seSis:
        return GetDescricaoFull();
    }
    return {};
}

static bool contains(const TClassDefaultMnuValue *_v, const QString &_filtro)
{
    return _v && _v->FNomeUpper.contains(_filtro);
}

bool TClassMontGrupoModSis::systemMatches(const QString &_sistema)
{
    if (!FSistema)
        return false;
    // An empty cache means Liga was not called with a system, so the system's current search text
    // is read instead.
    const MnuSearchText &busca = FBuscaSistema.isNull() ? FSistema->Busca() : FBuscaSistema;
    if (busca.comArroba() || !busca.upper().contains(_sistema))
        return false;
    FKindMatch = TSearchEnum::seSis;
    return true;
}

bool TClassMontGrupoModSis::MatchSelection(const QString &_mont, const QString &_grupo, const QString &_modelo,
                                           const QString &_sistema)
{
    if (!_mont.isEmpty()) {
        if (!contains(FMontadora, _mont))
            return false;
        FKindMatch = TSearchEnum::seMont;
    }
    if (!_grupo.isEmpty()) {
        if (!contains(FGrupo, _grupo))
            return false;
        if (!_modelo.isEmpty() && !contains(FModelo, _modelo))
            return false;
    } else if (!_modelo.isEmpty() && !contains(FModelo, _modelo)) {
        return false;
    }
    // Reached once the manufacturer, group and model filters have all passed or were empty. If the
    // system filter below fails, this depth stays recorded.
    FKindMatch = TSearchEnum::seMod;
    if (_sistema.isEmpty())
        return true;
    return systemMatches(_sistema);
}

bool TClassMontGrupoModSis::MatchSelectionBySystem(int _montID, int _grupoID, int _modeloID, const QString &_sistema)
{
    // Any missing reference rejects the row, so the IDs are compared only when the whole path from
    // manufacturer to model exists.
    if (!FMontadora || !FGrupo || !FModelo || int(FMontadora->FID) != _montID || int(FGrupo->FID) != _grupoID
        || int(FModelo->FID) != _modeloID)
        return false;
    if (_sistema.isEmpty())
        return true;
    return systemMatches(_sistema);
}
