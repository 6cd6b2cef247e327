#pragma once

#include <cstdio>
#include <cstdlib>

// A property of a fuzz target: a failure aborts, so libFuzzer keeps the input and the
// replay test fails on it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);  \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
