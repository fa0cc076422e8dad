#pragma once

#include <QString>

// A name as the search compares it: upper-cased once, with whether the original holds "@".
// One process-wide entry per distinct name (see MnuTextPool); a holder keeps a pointer, so
// copies cost nothing and the search reads shared, cache-friendly data.
class MnuSearchText
{
public:
    MnuSearchText() = default;
    explicit MnuSearchText(const QString &_nome);
    // The same for a name from MnuTextPool::Share: found by its address, without hashing
    // or comparing the text.
    static MnuSearchText FromPooled(const QString &_nome);

    bool isNull() const { return !FEntrada; }
    const QString &upper() const;
    bool comArroba() const { return FEntrada && FEntrada->arroba; }

private:
    struct Entrada
    {
        QString upper;
        bool arroba = false;
    };
    static const Entrada *entrada(const QString &_pooled);

    const Entrada *FEntrada = nullptr;
};
