#pragma once

#include "MnuSource.h"

#include <cstdint>
#include <random>

namespace mnutool {

// A synthetic source for benchmarks: N system associations per category spread over about 150
// manufacturers with tens of models each, and system, parameter, fault and title tables that
// grow with N. The same N and seed always give the same source.
class LargeDbGenerator
{
public:
    static constexpr std::int64_t kMaxAssociations = 1'000'000;

    LargeDbGenerator(std::int64_t associationsPerCategory, std::uint64_t seed);
    MnuSource generate();

    // Table sizes that follow from N (shared by both categories).
    static std::int64_t systemCount(std::int64_t n);
    static std::int64_t parameterCount(std::int64_t n);
    static std::int64_t faultTitleCount(std::int64_t n);
    static std::int64_t manufacturerCount(std::int64_t n);

private:
    std::int64_t below(std::int64_t n); // 0..n-1
    std::int64_t between(std::int64_t lo, std::int64_t hi); // lo..hi
    void makeTables(MnuSource &s);
    void makeCategory(MnuSource &s, int category);

    std::int64_t m_n;
    std::mt19937_64 m_random; // its output sequence is fixed by the standard
};

} // namespace mnutool
