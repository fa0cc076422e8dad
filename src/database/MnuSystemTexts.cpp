/*
 * Caches the decoded texts of system records, keyed by the raw 32 bytes at offset 8. get hashes
 * those bytes and probes an open-addressing slot table whose slots hold an entry index plus one,
 * and it decodes and appends a new entry only on a miss. The slot table doubles and is rebuilt
 * from the entries whenever they would fill more than half of it, so a probe always reaches a free
 * slot. The two prefetch methods hash the same key to touch the slot or the entry before get needs
 * it.
 */
#include "MnuSystemTexts.h"

#include "MnuPrefetch.h"

#include <cstring>

namespace {

quint64 palavra(const char *_p)
{
    quint64 v;
    std::memcpy(&v, _p, sizeof v);
    return v;
}

quint64 hashDe(const char *_p)
{
    // Mixes the four 8-byte words of the key; callers mask the result with the slot count, which
    // is a power of two.
    quint64 h = 0x9E3779B97F4A7C15ULL;
    for (int k = 0; k < 32; k += 8) {
        h ^= palavra(_p + k);
        h *= 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    }
    return h;
}

} // namespace

MnuSystemTexts::Textos MnuSystemTexts::decodifica(const MnuRecord &_r)
{
    Textos t;
    t.nome = FPool.Share(_r.text(8, 22));
    t.busca = MnuSearchText::FromPooled(t.nome);
    t.sigla = FPool.Share(_r.text(30, 2));
    t.faixaAno = FPool.Share(_r.text(32, 8));
    return t;
}

void MnuSystemTexts::cresce()
{
    // Starts at 1024 slots and doubles each time, so the size stays a power of two and size minus
    // one works as a mask.
    const size_t tamanho = FSlots.empty() ? 1024 : FSlots.size() * 2;
    FSlots.assign(tamanho, 0);
    const size_t mascara = tamanho - 1;
    for (size_t i = 0; i < FEntradas.size(); ++i) {
        size_t s = size_t(hashDe(FEntradas[i].chave.data())) & mascara;
        while (FSlots[s] != 0)
            s = (s + 1) & mascara;
        FSlots[s] = quint32(i + 1);
    }
}

const MnuSystemTexts::Textos &MnuSystemTexts::get(const MnuRecord &_r)
{
    const char *chave = _r.bytes(kInicio, kLargura);
    if (!chave) {
        FAvulso = decodifica(_r);
        return FAvulso;
    }
    // Grows before an insert that would fill more than half the slots: with 512 entries and 1024
    // slots, (512 + 1) * 2 = 1026 > 1024, so the table grows to 2048.
    if ((FEntradas.size() + 1) * 2 > FSlots.size())
        cresce();
    const size_t mascara = FSlots.size() - 1;
    size_t s = size_t(hashDe(chave)) & mascara;
    while (FSlots[s] != 0) {
        const quint32 i = FSlots[s] - 1;
        if (std::memcmp(FEntradas[i].chave.data(), chave, kLargura) == 0)
            return FEntradas[i].textos;
        s = (s + 1) & mascara;
    }
    Entrada nova;
    std::memcpy(nova.chave.data(), chave, kLargura);
    nova.textos = decodifica(_r);
    FEntradas.push_back(std::move(nova));
    // Stores the index plus one, because 0 marks a free slot.
    FSlots[s] = quint32(FEntradas.size());
    return FEntradas.back().textos;
}

void MnuSystemTexts::prefetchSlot(const MnuRecord &_r) const
{
    const char *chave = _r.bytes(kInicio, kLargura);
    if (chave && !FSlots.empty())
        MnuPrefetch(&FSlots[size_t(hashDe(chave)) & (FSlots.size() - 1)]);
}

void MnuSystemTexts::prefetchEntry(const MnuRecord &_r) const
{
    const char *chave = _r.bytes(kInicio, kLargura);
    if (!chave || FSlots.empty())
        return;
    const quint32 slot = FSlots[size_t(hashDe(chave)) & (FSlots.size() - 1)];
    if (slot != 0) {
        const char *e = reinterpret_cast<const char *>(&FEntradas[slot - 1]);
        MnuPrefetch(e);
        MnuPrefetch(e + sizeof(Entrada) - 1);
    }
}
