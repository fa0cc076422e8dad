/*
 * Interns texts. Share looks up a view of the content in a mutex-guarded hash and, on a miss,
 * copies it into a new reference-counted record keyed by a view of that record's own text. Each
 * record adds itself and its character bytes to process-wide atomic counters when it is built and
 * removes them when it is destroyed, so UsoTotal counts every live record, whether a pool or only
 * a PooledText holds it. A record's search form is built lazily, once, under its once_flag.
 */
#include "MnuTextPool.h"

#include <QMutexLocker>

namespace {

// Every pooled text alive in the process (MnuTextPool::UsoTotal).
std::atomic<qsizetype> gTextos{0};
std::atomic<qsizetype> gBytes{0};
std::atomic<qsizetype> gBuscas{0};

qsizetype bytesDe(const QString &_texto)
{
    // Counts two bytes per UTF-16 unit: "ABC" gives 6.
    return _texto.size() * qsizetype(sizeof(QChar));
}

} // namespace

PooledText::Registro::Registro(QString _texto) : texto(std::move(_texto))
{
    gTextos.fetch_add(1, std::memory_order_relaxed);
    gBytes.fetch_add(bytesDe(texto), std::memory_order_relaxed);
}

PooledText::Registro::~Registro()
{
    gTextos.fetch_sub(1, std::memory_order_relaxed);
    gBytes.fetch_sub(bytesDe(texto), std::memory_order_relaxed);
    // Only records whose search form was made were counted in gBuscas, so only those are
    // subtracted.
    if (temBusca.load(std::memory_order_acquire))
        gBuscas.fetch_sub(1, std::memory_order_relaxed);
}

const QString &PooledText::vazio()
{
    static const QString v;
    return v;
}

MnuSearchText PooledText::busca() const
{
    const Registro *r = FRegistro.data();
    if (!r)
        return MnuSearchText(QString());
    // call_once makes concurrent first calls build the search form only once; temBusca is stored
    // with release so that uso() and the destructor see it.
    std::call_once(r->buscaFeita, [r] {
        r->busca = MnuSearchText(r->texto);
        r->temBusca.store(true, std::memory_order_release);
        gBuscas.fetch_add(1, std::memory_order_relaxed);
    });
    return r->busca;
}

MnuTextPool::~MnuTextPool() = default;

PooledText MnuTextPool::Share(QStringView _texto)
{
    // Empty texts are never stored; they all map to the null PooledText.
    if (_texto.isEmpty())
        return PooledText();
    QMutexLocker bloqueio(&FTrava);
    auto it = FTextos.constFind(_texto);
    if (it == FTextos.cend()) {
        // An exact copy: _texto may be a view into a larger buffer the caller reuses.
        QExplicitlySharedDataPointer<const PooledText::Registro> novo(new PooledText::Registro(_texto.toString()));
        FBytes += bytesDe(novo->texto);
        // The key views the record's own const text on the heap, so the key stays valid as long as
        // the hash holds the record.
        it = FTextos.insert(QStringView(novo->texto), std::move(novo));
    }
    return PooledText(it->data());
}

MnuTextPool::Uso MnuTextPool::uso() const
{
    QMutexLocker bloqueio(&FTrava);
    Uso u;
    u.textos = FTextos.size();
    u.bytes = FBytes;
    for (const auto &r : FTextos)
        u.buscas += r->temBusca.load(std::memory_order_acquire) ? 1 : 0;
    return u;
}

MnuTextPool::Uso MnuTextPool::UsoTotal()
{
    Uso u;
    u.textos = gTextos.load(std::memory_order_relaxed);
    u.bytes = gBytes.load(std::memory_order_relaxed);
    u.buscas = gBuscas.load(std::memory_order_relaxed);
    return u;
}
