#pragma once

#include "MnuTextPool.h"

#include <QString>

#include <string>

// A system's full name: its model's full name, one blank, its own name. Held as two shared
// texts, the head (the model's full name and the blank) and the name, joined when read: a
// joined copy per system was the largest single memory cost of the loaded tree, and every
// system of one model shares the same head.
class MnuFullName
{
public:
    // Empty, as before a name is set.
    MnuFullName() = default;
    // _prefixo + blank + _nome; the texts get storage of their own (names set outside a load).
    MnuFullName(const QString &_prefixo, const QString &_nome);
    // The same from a load's pool: _cabeca already ends with the blank (the loader builds it
    // once per model). Only references are taken.
    MnuFullName(const PooledText &_cabeca, const PooledText &_nome) : FCabeca(_cabeca), FNome(_nome) {}

    QString toString() const;
    operator QString() const { return toString(); }
    std::string toStdString() const { return toString().toStdString(); }
    QByteArray toUtf8() const { return toString().toUtf8(); }
    bool isEmpty() const { return FCabeca.isEmpty() && FNome.isEmpty(); }
    qsizetype size() const { return FCabeca.size() + FNome.size(); }

    friend bool operator==(const MnuFullName &_a, const QString &_b);
    friend bool operator==(const QString &_a, const MnuFullName &_b) { return _b == _a; }
    friend bool operator!=(const MnuFullName &_a, const QString &_b) { return !(_a == _b); }
    friend bool operator!=(const QString &_a, const MnuFullName &_b) { return !(_b == _a); }
    friend bool operator==(const MnuFullName &_a, const MnuFullName &_b) { return _a == _b.toString(); }
    friend bool operator!=(const MnuFullName &_a, const MnuFullName &_b) { return !(_a == _b); }

private:
    // Shared, not borrowed: a full name copied out of the model stays valid after it.
    PooledText FCabeca;
    PooledText FNome;
};
