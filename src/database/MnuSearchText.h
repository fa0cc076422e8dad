#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

class PooledText;

// A name as the search compares it: upper-cased once, with whether the original holds "@".
// Holders share one entry (a pointer and a reference count), so copies are cheap and a
// search pass reads few, shared entries. An entry stays valid as long as someone holds it.
class MnuSearchText
{
public:
    MnuSearchText() = default;
    // An entry of its own for _nome (names built outside a bulk load).
    explicit MnuSearchText(const QString &_nome);
    // The entry of a pooled text: made on first demand, then shared by every holder of that
    // text. It belongs to the text (and so to the text's pool), never to another text: a
    // plain QString does not convert to PooledText, so no other text can reach it.
    static MnuSearchText FromPooled(const PooledText &_nome);

    bool isNull() const { return !FEntrada; }
    const QString &upper() const;
    bool comArroba() const { return FEntrada && FEntrada->arroba; }
    // True when both hold the same entry (not merely equal texts).
    bool sameEntry(const MnuSearchText &_outro) const { return FEntrada == _outro.FEntrada; }

private:
    struct Entrada : QSharedData
    {
        QString upper;
        bool arroba = false;
    };

    QExplicitlySharedDataPointer<const Entrada> FEntrada;
};
