#pragma once

// Asks the processor to bring the memory at _p into the cache; a hint only, and nothing
// where the compiler has no such built-in.
inline void MnuPrefetch(const void *_p)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(_p);
#else
    (void)_p;
#endif
}
