// What the harnesses share: a broken promise is a crash with a reason, so
// that libFuzzer keeps the input and the log says which promise it was.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline void check(bool kept, const char* promise) {
    if (!kept) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

} // namespace fuzz
