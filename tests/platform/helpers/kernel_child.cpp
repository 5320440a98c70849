// A child process for the kernel tests: creates a named mutex and reports what CreateMutexW
// said, then either ends or holds the mutex until its standard input closes.
//   kernel_child mutex NAME [hold] [uid N]
// prints the last error after CreateMutexW (0 or 183) on one line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../../platform/linux/common/text.h"
#include "../../../platform/linux/include/w32/kernel.h"

int main(int argc, char** argv)
{
    if (argc < 3 || std::strcmp(argv[1], "mutex") != 0) {
        std::fprintf(stderr, "usage: %s mutex NAME [hold] [uid N]\n", argv[0]);
        return 2;
    }
    bool hold = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "hold") == 0) {
            hold = true;
        } else if (std::strcmp(argv[i], "uid") == 0 && i + 1 < argc) {
            if (setuid(static_cast<uid_t>(std::atoi(argv[++i]))) != 0) {
                std::perror("setuid");
                return 3;
            }
        }
    }
    std::u16string name = common::ToUtf16(argv[2]);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<LPCWSTR>(name.c_str()));
    DWORD error = GetLastError();
    if (!mutex) {
        std::printf("failed %u\n", error);
        return 4;
    }
    std::printf("%u\n", error);
    std::fflush(stdout);
    if (hold) {
        char byte;
        while (read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return 0;
}
