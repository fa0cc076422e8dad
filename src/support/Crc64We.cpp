/*
 * Computes the CRC-64/WE register in three ways that must give the same value. The first looks up
 * one table entry per byte. The second takes sixteen bytes per step using sixteen tables built at
 * compile time. The third uses carry-less multiplication folding, compiled only for x86 with GCC
 * or Clang and chosen only when the processor reports support. Update resolves the method and
 * dispatches to one of these. Compute and ComputeFile wrap it with the initial value and the final
 * XOR; ComputeFile feeds the file one block at a time into the same register.
 */
#include "Crc64We.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The carry-less path relies on __attribute__((target)) and __builtin_cpu_supports, so it exists
// only for x86 with GCC or Clang.
#define ORVA6_CRC_PCLMUL 1
#include <immintrin.h>
#endif

namespace {

using Tables = std::array<std::array<std::uint64_t, 256>, 16>;

// tables[0][b]: the register after byte b entered an empty register; tables[k][b]: the same
// followed by k zero bytes, so that sixteen bytes fold in one step.
constexpr Tables MakeTables()
{
    Tables t{};
    for (std::uint64_t b = 0; b < 256; ++b) {
        // Most significant bit first: the byte enters the top eight bits, and each shift that
        // pushes out a one XORs in the polynomial. For b = 1, the seventh shift reaches bit 63 and
        // the eighth gives exactly kPolynomial.
        std::uint64_t r = b << 56;
        for (int bit = 0; bit < 8; ++bit)
            r = (r & (1ull << 63)) ? (r << 1) ^ Crc64We::kPolynomial : r << 1;
        t[0][b] = r;
    }
    for (int k = 1; k < 16; ++k)
        for (int b = 0; b < 256; ++b)
            t[k][b] = (t[k - 1][b] << 8) ^ t[0][t[k - 1][b] >> 56];
    return t;
}

// constexpr, so the 32 KiB of tables are fixed at compile time and need no run-time set-up.
constexpr Tables kTables = MakeTables();

std::uint64_t UpdateBytewise(std::uint64_t crc, const unsigned char *p, std::size_t n)
{
    const auto &t = kTables[0];
    for (std::size_t i = 0; i < n; ++i)
        crc = t[(crc >> 56) ^ p[i]] ^ (crc << 8);
    return crc;
}

std::uint64_t UpdateSlicing16(std::uint64_t crc, const unsigned char *p, std::size_t n)
{
    const Tables &t = kTables;
    while (n >= 16) {
        // Read big-endian, so the block's first byte lands in the top bits as in the bytewise
        // order. The byte at offset j is followed by 15 - j bytes, which is why a >> 56 uses
        // t[15].
        const std::uint64_t a = crc ^ qFromBigEndian<quint64>(p);
        const std::uint64_t b = qFromBigEndian<quint64>(p + 8);
        crc = t[15][a >> 56] ^ t[14][(a >> 48) & 0xff] ^ t[13][(a >> 40) & 0xff] ^ t[12][(a >> 32) & 0xff]
              ^ t[11][(a >> 24) & 0xff] ^ t[10][(a >> 16) & 0xff] ^ t[9][(a >> 8) & 0xff] ^ t[8][a & 0xff]
              ^ t[7][b >> 56] ^ t[6][(b >> 48) & 0xff] ^ t[5][(b >> 40) & 0xff] ^ t[4][(b >> 32) & 0xff]
              ^ t[3][(b >> 24) & 0xff] ^ t[2][(b >> 16) & 0xff] ^ t[1][(b >> 8) & 0xff] ^ t[0][b & 0xff];
        p += 16;
        n -= 16;
    }
    // A tail of fewer than 16 bytes goes one byte at a time.
    return UpdateBytewise(crc, p, n);
}

#ifdef ORVA6_CRC_PCLMUL

// x^n mod P, the folding constants.
constexpr std::uint64_t XPowMod(int n)
{
    // Starts at x^0 and multiplies by x n times, reducing whenever bit 63 would overflow.
    std::uint64_t r = 1;
    for (int i = 0; i < n; ++i)
        r = (r & (1ull << 63)) ? (r << 1) ^ Crc64We::kPolynomial : r << 1;
    return r;
}

// Blocks of 128 bits hold the data with the first byte in the top bits (byte-reversed
// loads), bit i being the coefficient of x^i. Eight lanes each fold 128 bytes ahead:
// lane * x^1024 + next block, where lane * x^1024 = hi * (x^1088 mod P) + lo * (x^1024 mod P).
// At the end the lanes fold into one block A, and the register is the plain table CRC (zero
// start) of A's sixteen bytes, which is A * x^64 mod P.
__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i x, __m128i k)
{
    // Selector 0x11 multiplies the two high halves and 0x00 the two low halves; each product of
    // two 64-bit polynomials fits in 128 bits.
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00));
}

__attribute__((target("pclmul,ssse3"))) inline __m128i LoadReversed(const unsigned char *q, __m128i reverse)
{
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(q)), reverse);
}

__attribute__((target("pclmul,ssse3"))) std::uint64_t UpdatePclmul(std::uint64_t crc, const unsigned char *p,
                                                                   std::size_t n)
{
    // From 256 bytes on, the first 128 fill the lanes and at least one more 128-byte round
    // follows.
    if (n < 256)
        return UpdateSlicing16(crc, p, n);
    // _mm_set_epi8 lists the highest byte first, so result byte i takes source byte 15 - i.
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    constexpr std::uint64_t k1088 = XPowMod(1088), k1024 = XPowMod(1024), k192 = XPowMod(192), k128 = XPowMod(128);
    // The high half holds k1088 and the low half k1024, matching the hi and lo products of Fold.
    const __m128i by1024 = _mm_set_epi64x(static_cast<long long>(k1088), static_cast<long long>(k1024));
    const __m128i by128 = _mm_set_epi64x(static_cast<long long>(k192), static_cast<long long>(k128));

    __m128i x0 = LoadReversed(p, reverse), x1 = LoadReversed(p + 16, reverse);
    __m128i x2 = LoadReversed(p + 32, reverse), x3 = LoadReversed(p + 48, reverse);
    __m128i x4 = LoadReversed(p + 64, reverse), x5 = LoadReversed(p + 80, reverse);
    __m128i x6 = LoadReversed(p + 96, reverse), x7 = LoadReversed(p + 112, reverse);
    // The register enters as the first 64 bits of the message.
    x0 = _mm_xor_si128(x0, _mm_set_epi64x(static_cast<long long>(crc), 0));
    p += 128;
    n -= 128;
    while (n >= 128) {
        // Each lane moves 128 bytes, or 1024 bits, ahead, hence multiplying by x^1024.
        x0 = _mm_xor_si128(Fold(x0, by1024), LoadReversed(p, reverse));
        x1 = _mm_xor_si128(Fold(x1, by1024), LoadReversed(p + 16, reverse));
        x2 = _mm_xor_si128(Fold(x2, by1024), LoadReversed(p + 32, reverse));
        x3 = _mm_xor_si128(Fold(x3, by1024), LoadReversed(p + 48, reverse));
        x4 = _mm_xor_si128(Fold(x4, by1024), LoadReversed(p + 64, reverse));
        x5 = _mm_xor_si128(Fold(x5, by1024), LoadReversed(p + 80, reverse));
        x6 = _mm_xor_si128(Fold(x6, by1024), LoadReversed(p + 96, reverse));
        x7 = _mm_xor_si128(Fold(x7, by1024), LoadReversed(p + 112, reverse));
        p += 128;
        n -= 128;
    }
    __m128i a = x0;
    // Neighbouring lanes are 16 bytes apart, so folding by 128 bits joins them in message order.
    for (__m128i next : {x1, x2, x3, x4, x5, x6, x7})
        a = _mm_xor_si128(Fold(a, by128), next);
    // Remaining whole blocks fold the same way, which leaves fewer than 16 bytes in p.
    while (n >= 16) {
        a = _mm_xor_si128(Fold(a, by128), LoadReversed(p, reverse));
        p += 16;
        n -= 16;
    }
    alignas(16) unsigned char block[16];
    // Shuffling back restores message byte order before the table CRC reads the block.
    _mm_store_si128(reinterpret_cast<__m128i *>(block), _mm_shuffle_epi8(a, reverse));
    // The last under-16 bytes continue from A's register on the table path.
    return UpdateSlicing16(UpdateSlicing16(0, block, 16), p, n);
}

bool DetectPclmul()
{
    // Must run before __builtin_cpu_supports is relied on.
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
}

#endif

} // namespace

bool Crc64We::PclmulAvailable()
{
#ifdef ORVA6_CRC_PCLMUL
    // Detected once, on the first call; a function-local static is initialised only once even
    // across threads.
    static const bool available = DetectPclmul();
    return available;
#else
    return false;
#endif
}

Crc64We::Method Crc64We::Fastest()
{
    return PclmulAvailable() ? Method::Pclmul : Method::Slicing16;
}

std::uint64_t Crc64We::Update(std::uint64_t _Register, const void *_Data, std::size_t _Size, Method _Method)
{
    const auto *p = static_cast<const unsigned char *>(_Data);
    // Auto is resolved here, so the switch never meets it; its case only keeps the switch
    // complete.
    if (_Method == Method::Auto)
        _Method = Fastest();
    switch (_Method) {
    case Method::Bytewise:
        return UpdateBytewise(_Register, p, _Size);
    case Method::Pclmul:
#ifdef ORVA6_CRC_PCLMUL
        // An explicit Pclmul request is still checked against the processor, and falls to
        // Slicing16 when support is missing.
        if (PclmulAvailable())
            return UpdatePclmul(_Register, p, _Size);
#endif
        return UpdateSlicing16(_Register, p, _Size);
    case Method::Slicing16:
    case Method::Auto:
        break;
    }
    return UpdateSlicing16(_Register, p, _Size);
}

std::uint64_t Crc64We::Compute(const void *_Data, std::size_t _Size, Method _Method)
{
    // Example: for an empty buffer the register stays all ones, and the final XOR gives 0.
    return Update(kInit, _Data, _Size, _Method) ^ kXorOut;
}

std::optional<std::uint64_t> Crc64We::ComputeFile(const QString &_Path, QString *_Error)
{
    QFile file(_Path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (_Error)
            *_Error = file.errorString();
        return std::nullopt;
    }
    // A single 1 MiB buffer is reused for every read.
    std::vector<char> buffer(static_cast<std::size_t>(kFileBlock));
    std::uint64_t reg = kInit;
    for (;;) {
        const qint64 got = file.read(buffer.data(), kFileBlock);
        // A read error discards everything fed so far and gives no CRC at all.
        if (got < 0) {
            if (_Error)
                *_Error = file.errorString();
            return std::nullopt;
        }
        // A read of 0 bytes means end of file; an empty file therefore gives 0.
        if (got == 0)
            break;
        reg = Update(reg, buffer.data(), static_cast<std::size_t>(got));
    }
    return reg ^ kXorOut;
}

QString Crc64We::FileCrcText(const QString &_Path)
{
    const std::optional<std::uint64_t> crc = ComputeFile(_Path);
    // Failure gives an empty string, which ToText never returns, so a CRC of 0 still reads as "0".
    return crc ? ToText(*crc) : QString();
}
