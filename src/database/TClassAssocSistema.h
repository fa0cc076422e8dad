#pragma once

#include <QString>
#include <QtGlobal>

// One electronic system of one model.
class TClassAssocSistema
{
public:
    void SetNome(const QString &_prefixo, const QString &_nome)
    {
        FNome = _nome;
        FFullName = _prefixo + QLatin1Char(' ') + _nome;
        FNomeUpper = _nome.toUpper();
    }

    quint32 FRegAnterior = 0; // record number of the parent model
    quint32 FID = 0;          // system ID: keys TClassSistemaRegGrupos and TClassInfoSistema
    QString FNome;
    QString FFullName;
    QString FNomeUpper;
    QString FSigla;    // keys TClassSiglaSistema
    QString FFaixaAno; // year range
    quint8 FModeloCF = 0;
    quint8 FAdaptadorID = 0; // keys TClassGrupoAdaptador
    quint16 FModeloFLX = 0;  // scanner program's model code; with FID selects TClassInfoSistema
    quint8 FInfoSolicitada = 0;
    quint8 FQtdDtcBuscaAutom = 0;
    quint64 FCRC = 0;
};
