#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The input a fuzz target is running, kept so that a broken invariant can print it.
struct FuzzFailure
{
    const char *target;
    const uint8_t *input = nullptr;
    size_t size = 0;

    void Running(const uint8_t *data, size_t n)
    {
        input = data;
        size = n;
    }

    // Prints what broke, an optional detail (as hex) and the whole input, then aborts so that
    // libFuzzer keeps the input as a crash.
    [[noreturn]] void Fail(const char *what, const QByteArray &detailHex = {}, const char *detailText = nullptr) const
    {
        std::fprintf(stderr, "%s invariant broken: %s%s%s\n", target, what, detailText ? " " : "",
                     detailText ? detailText : "");
        if (!detailHex.isEmpty())
            std::fprintf(stderr, "  detail: %s\n", detailHex.toHex(' ').constData());
        const QByteArray in(reinterpret_cast<const char *>(input), qsizetype(size));
        std::fprintf(stderr, "  input (%zu bytes): %s\n", size, in.toHex(' ').constData());
        std::abort();
    }
};
