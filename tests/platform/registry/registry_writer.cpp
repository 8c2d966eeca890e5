// registry-writer PREFIX COUNT: sets PREFIX0 ... PREFIX<COUNT-1> under HKCU\Software\Test and
// prints each index once its write has returned.
#include <cstdio>
#include <cstdlib>

#include "platform/registry/Registry.h"

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const QString prefix = QString::fromLocal8Bit(argv[1]);
    const int count = std::atoi(argv[2]);
    platform::RegKey key;
    if (key.create(QStringLiteral("Software\\Test"), platform::KEY_ALL_ACCESS) !=
        platform::ERROR_SUCCESS) {
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        if (key.setDword(prefix + QString::number(i), quint32(i)) != platform::ERROR_SUCCESS)
            return 1;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
