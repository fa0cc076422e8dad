#pragma once

#include <QString>

// One key of the local configuration. The value is kept as stored: every backslash doubled
// (TClass_JsonIni::AddString doubles, ReadString halves).
class TClass_Chave
{
public:
    TClass_Chave(const QString &_Identificador, const QString &_Valor);

    const QString &Identificador() const { return FIdentificador; }
    const QString &Valor() const { return FValor; }
    void SetValor(const QString &_Valor) { FValor = _Valor; }

    bool operator==(const TClass_Chave &) const = default;

private:
    QString FIdentificador;
    QString FValor;
};
