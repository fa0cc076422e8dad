#pragma once

#include "MnuFullName.h"
#include "MnuSearchText.h"

#include <QString>
#include <QtGlobal>

// One electronic system of one model.
class TClassAssocSistema
{
public:
    void SetNome(const QString &_prefixo, const QString &_nome)
    {
        FNome = _nome;
        FFullName = MnuFullName(_prefixo, _nome);
        FBusca = MnuSearchText(_nome);
    }
    // The same for the loader, which holds each distinct name once in the load's pool with
    // its search form, and each model's full name with the blank already appended (_cabeca).
    void SetNomeCompartilhado(const PooledText &_cabeca, const PooledText &_nome, const MnuSearchText &_busca)
    {
        FNome = _nome.toString();
        FFullName = MnuFullName(_cabeca, _nome);
        FBusca = _busca;
    }

    // FNome as last set, upper-cased: the search compares with it (computed once, as the
    // search runs on every key stroke).
    const QString &NomeUpper() const { return FBusca.upper(); }
    // True when FNome as last set holds "@": such systems are hidden from a system filter.
    bool NomeComArroba() const { return FBusca.comArroba(); }
    const MnuSearchText &Busca() const { return FBusca; }

    quint32 FRegAnterior = 0; // record number of the parent model
    quint32 FID = 0; // system ID: keys TClassSistemaRegGrupos and TClassInfoSistema
    QString FNome;
    MnuFullName FFullName;
    QString FSigla; // keys TClassSiglaSistema
    QString FFaixaAno; // year range
    quint8 FModeloCF = 0;
    quint8 FAdaptadorID = 0; // keys TClassGrupoAdaptador
    quint16 FModeloFLX = 0; // scanner program's model code; with FID selects TClassInfoSistema
    quint8 FInfoSolicitada = 0;
    quint8 FQtdDtcBuscaAutom = 0;
    quint64 FCRC = 0;

private:
    MnuSearchText FBusca;
};
