#pragma once

#include "MnuRecord.h"
#include "MnuSearchText.h"
#include "MnuTextPool.h"

#include <QString>

#include <array>
#include <vector>

// The texts of system-association records (name, acronym, year range: bytes 8 to 39),
// decoded once per distinct content of those bytes and shared (through the load's
// MnuTextPool) by every record that repeats them. A large database has a few thousand distinct systems over
// hundreds of thousands of associations, so this saves both the decoding and one copy of
// each text per association.
class MnuSystemTexts
{
public:
    struct Textos
    {
        PooledText nome;
        MnuSearchText busca; // what the search compares with
        PooledText sigla;
        PooledText faixaAno;
    };

    // The texts go into _pool, which must outlive this object (the model's pool does).
    explicit MnuSystemTexts(MnuTextPool &_pool) : FPool(_pool) {}

    // The texts of a 64-byte system record. The reference is valid until the next call.
    const Textos &get(const MnuRecord &_r);

    // Hints for a record that get() will see soon: the loader walks the table in order, so
    // it asks for the slot some records ahead and for the entry a few records ahead, and
    // the lookups find their data in the cache. They change nothing.
    void prefetchSlot(const MnuRecord &_r) const;
    void prefetchEntry(const MnuRecord &_r) const;

private:
    static constexpr int kInicio = 8;
    static constexpr int kLargura = 32;
    using Chave = std::array<char, kLargura>;

    Textos decodifica(const MnuRecord &_r);
    void cresce();

    struct Entrada
    {
        Chave chave;
        Textos textos;
    };
    std::vector<Entrada> FEntradas; // key and texts together: one cache miss per lookup
    std::vector<quint32> FSlots; // open addressing: 0 free, else index into FEntradas + 1
    Textos FAvulso; // a record too short for the key is decoded on its own
    MnuTextPool &FPool;
};
