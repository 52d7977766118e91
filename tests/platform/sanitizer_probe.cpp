// A program with a planted fault for the sanitizer build's own test: "overflow" adds past INT_MAX,
// "leak" drops a block and ends through plat::exitNow, "clean" just ends through it.
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/Process.h"

namespace {

[[gnu::noinline]] void dropBlock() {
    volatile char* block = new char[4096];
    block[0] = 1;
}

// No stale copy of the dropped pointer stays on the stack for the leak check to find.
[[gnu::noinline]] void scrubStack() {
    volatile char buf[16384];
    for (auto& c : buf) c = 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "overflow") == 0) {
        int n = INT_MAX - 1;
        n += argc;  // argc is 2
        std::printf("%d\n", n);
        return 0;
    }
    if (std::strcmp(mode, "leak") == 0) {
        dropBlock();
        scrubStack();
    }
    plat::exitNow(7);
}
