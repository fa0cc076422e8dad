#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// CRC-64/WE: polynomial 0x42F0E1EBA9EA3693, most significant bit first, initial value and
// final XOR all ones. The check value of "123456789" is 0x62EC59E3F1A4F00A.
//
// Three ways to the same result: one table lookup per byte (the reference), sixteen bytes per
// step with sixteen tables, and carry-less multiplication folding (x86-64 with PCLMULQDQ,
// chosen at run time). Update() works on the raw register so that a stream can be fed in
// pieces: start from kInit, feed every piece, XOR with kXorOut at the end.
class Crc64We
{
public:
    enum class Method { Auto, Bytewise, Slicing16, Pclmul };

    static constexpr std::uint64_t kPolynomial = 0x42F0E1EBA9EA3693ull;
    static constexpr std::uint64_t kInit = ~0ull;
    static constexpr std::uint64_t kXorOut = ~0ull;

    // The register after _Data; Method::Pclmul falls back to Slicing16 where it is not available.
    static std::uint64_t Update(std::uint64_t _Register, const void *_Data, std::size_t _Size,
                                Method _Method = Method::Auto);
    // The finished CRC of one buffer.
    static std::uint64_t Compute(const void *_Data, std::size_t _Size, Method _Method = Method::Auto);

    // True when this processor can run the carry-less multiplication path.
    static bool PclmulAvailable();
    // The method Auto stands for on this processor.
    static Method Fastest();

    // The CRC of a file read in blocks (the file is never held whole). Nothing when the file
    // cannot be opened or read; _Error then says why.
    static std::optional<std::uint64_t> ComputeFile(const QString &_Path, QString *_Error = nullptr);

    // The text a control list holds: unsigned decimal, no leading zeros.
    static QString ToText(std::uint64_t _Crc) { return QString::number(_Crc); }
    // ComputeFile as that text; empty when the file cannot be read.
    static QString FileCrcText(const QString &_Path);

    // Block size of ComputeFile.
    static constexpr qint64 kFileBlock = 1 << 20;
};
