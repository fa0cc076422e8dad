#pragma once

#include <QString>
#include <QtGlobal>

// Common part of the three upper tree levels (manufacturer, model group, model).
class TClassDefaultMnuValue
{
public:
    virtual ~TClassDefaultMnuValue() = default;

    // Sets the name, the full name (prefix, blank, name) and the upper-cased name the
    // search compares with (computed once here: the search runs on every key stroke).
    void SetNome(const QString &_prefixo, const QString &_nome)
    {
        QString completo; // built apart: _prefixo or _nome may be one of the fields
        completo.reserve(_prefixo.size() + 1 + _nome.size()); // one allocation
        completo.append(_prefixo).append(QLatin1Char(' ')).append(_nome);
        FNome = _nome;
        FFullName = std::move(completo);
        FNomeUpper = _nome.toUpper();
    }

    // The same with the full name already built (the loader builds it in its own buffer).
    void SetNomeFull(const QString &_nome, QString _fullName)
    {
        FNome = _nome;
        FFullName = std::move(_fullName);
        FNomeUpper = _nome.toUpper();
    }

    quint32 FRegAnterior = 0; // record number of the parent in the file of the level above
    quint32 FRegPosterior = 0; // record number of the first child in the file of the level below
    QString FNome;
    QString FFullName;
    QString FNomeUpper;
    quint16 FID = 0;
};
