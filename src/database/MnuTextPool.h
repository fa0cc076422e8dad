#pragma once

#include "MnuSearchText.h"

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QMutex>
#include <QSharedData>
#include <QString>
#include <QStringView>

#include <atomic>
#include <mutex>

class MnuTextPool;

// A text handed out by a MnuTextPool: the pool's one copy of that content, shared. Only a
// pool makes one, so "this text comes from a pool" is checked by the compiler (see
// MnuSearchText::FromPooled). It owns a reference to its text: it stays valid, like any
// QString copied from it, whatever happens to the pool or the model afterwards.
class PooledText
{
public:
    // The empty text (a pool hands it out for an empty content).
    PooledText() = default;

    const QString &toString() const { return FRegistro ? FRegistro->texto : vazio(); }
    QStringView view() const { return toString(); }
    bool isEmpty() const { return !FRegistro; }
    qsizetype size() const { return FRegistro ? FRegistro->texto.size() : 0; }

    // One pool holds one copy per content: equal texts of one pool are the same entry.
    friend bool operator==(const PooledText &_a, const PooledText &_b)
    {
        return _a.FRegistro == _b.FRegistro || _a.toString() == _b.toString();
    }
    friend bool operator!=(const PooledText &_a, const PooledText &_b) { return !(_a == _b); }

private:
    friend class MnuTextPool;
    friend class MnuSearchText;

    // One distinct text of a pool and, made on first demand, its search form: the search
    // form belongs to the text, so it lives exactly as long and is never another text's.
    struct Registro : QSharedData
    {
        explicit Registro(QString _texto);
        ~Registro();
        Registro(const Registro &) = delete;
        Registro &operator=(const Registro &) = delete;

        const QString texto;
        mutable std::once_flag buscaFeita;
        mutable MnuSearchText busca;
        mutable std::atomic<bool> temBusca{false}; // for Uso only
    };

    explicit PooledText(const Registro *_registro) : FRegistro(_registro) {}
    static const QString &vazio();
    // The search form (MnuSearchText::FromPooled), made once per text.
    MnuSearchText busca() const;

    QExplicitlySharedDataPointer<const Registro> FRegistro;
};

// The texts one bulk load repeats across hundreds of thousands of records (system names,
// acronyms, year ranges, model full names): each distinct text is stored once and every
// record gets a shared copy of it (a QString or a PooledText), so the tree holds one
// character array per distinct text instead of one per record.
//
// Lifetime: the menu model owns the pool of the load that filled it (TClassMenu::TextPool),
// so the pool's index and its search forms go with the model: a reload or another language
// starts a new pool and the previous one is released with the previous model. Every text
// handed out is shared-owned by whoever holds it (Qt's implicit sharing, or PooledText):
// a name kept by a screen, an entry kept by the automatic search or a copy kept by a test
// stays valid after the model and its pool are gone, and its storage is freed with the last
// holder. Nothing points into memory the pool alone owns, so nothing can dangle.
//
// Cost: a copy of a pooled text takes one reference count (about seven per system record
// in the bulk load); the benchmark (bench/MnuLoadBench.cpp) measures it against the load.
//
// Safe to use from several threads; a load uses its pool from one.
class MnuTextPool
{
public:
    MnuTextPool() = default;
    ~MnuTextPool();
    MnuTextPool(const MnuTextPool &) = delete;
    MnuTextPool &operator=(const MnuTextPool &) = delete;

    // The pool's copy of _texto (equal to it); the empty PooledText for an empty text.
    PooledText Share(QStringView _texto);

    // The distinct texts this pool holds, and their characters in bytes.
    struct Uso
    {
        qsizetype textos = 0;
        qsizetype bytes = 0;
        qsizetype buscas = 0; // search forms made for them (MnuSearchText::FromPooled)
        friend bool operator==(const Uso &, const Uso &) = default;
    };
    Uso uso() const;
    // The same over every pooled text still alive in the process, in any pool or held by a
    // PooledText: what the pools of all loads so far still cost together.
    static Uso UsoTotal();

private:
    mutable QMutex FTrava;
    // Keyed by a view of the entry's own text, which never moves.
    QHash<QStringView, QExplicitlySharedDataPointer<const PooledText::Registro>> FTextos;
    qsizetype FBytes = 0;
};
