// Registry calls on large hives: every call reads and parses the whole hive file, so its time
// should grow with the hive's size, not with its square. Each case runs on a hive ten times
// larger than the last and prints the ratio of the two times (median of --runs rounds, 5 by
// default); exits with 1 when a ratio passes 30, which only a cost that grows faster than the
// hive gives.
//
// bench_registry [--runs N]

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/registry/Registry.h"

using namespace platform;

namespace {

constexpr double kMaxRatio = 30;

const QByteArray kHeader = "Windows Registry Editor Version 5.00\n\n";
const QByteArray kBenchKey = "[HKEY_CURRENT_USER\\Software\\Bench";

QByteArray keyName(int i) {
    return "Key" + QByteArray::number(i).rightJustified(6, '0');
}

// The settings key of the programs, beside the bulk: what the unrelated calls use.
QByteArray settingsSection() {
    return "[HKEY_CURRENT_USER\\Software\\Orvelle\\Miruon]\n\"Mobile\"=\"01012345678\"\n\n";
}

QByteArray siblingKeysHive(int count) {
    QByteArray text = kHeader + settingsSection();
    for (int i = 0; i < count; ++i)
        text += kBenchKey + '\\' + keyName(i) + "]\n\"Value\"=dword:00000001\n\n";
    return text;
}

QByteArray manyValuesHive(int count) {
    QByteArray text = kHeader + settingsSection() + kBenchKey + "]\n";
    for (int i = 0; i < count; ++i)
        text += "\"" + keyName(i) + "\"=dword:00000001\n";
    return text;
}

QByteArray keyDeletions(int count) {
    QByteArray text = kHeader;
    for (int i = 0; i < count; ++i)
        text += "[-HKEY_CURRENT_USER\\Software\\Bench\\" + keyName(i) + "]\n\n";
    return text;
}

QByteArray valueDeletions(int count) {
    QByteArray text = kHeader + kBenchKey + "]\n";
    for (int i = 0; i < count; ++i)
        text += "\"" + keyName(i) + "\"=-\n";
    return text;
}

bool writeHive(const QByteArray& text) {
    QDir().mkpath(QFileInfo(hiveFilePath()).path());
    QFile file(hiveFilePath());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

bool importText(const QByteArray& text) {
    std::vector<RegFileSection> sections;
    RegFileError error;
    if (!parseRegFile(text, sections, error))
        return false;
    return modifyHiveFile([&](RegistryHive& hive) {
               hive.apply(sections);
               return ERROR_SUCCESS;
           }) == ERROR_SUCCESS;
}

bool queryUnrelated() {
    RegKey key;
    quint32 size = 0;
    return key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_READ) == ERROR_SUCCESS &&
           key.queryValue(QStringLiteral("Mobile"), nullptr, nullptr, &size) == ERROR_SUCCESS;
}

bool setUnrelated() {
    static int round = 0;
    RegKey key;
    return key.open(QStringLiteral("Software\\Orvelle\\Miruon"), KEY_ALL_ACCESS) == ERROR_SUCCESS &&
           key.setText(QStringLiteral("Mobile"), QString::number(++round)) == ERROR_SUCCESS;
}

struct Case {
    const char* name;
    int small;
    std::function<QByteArray(int)> hive;
    std::function<bool(int)> call;
};

// The median time of the call in milliseconds, the hive written afresh before each round;
// negative when the call fails.
double medianMs(const Case& c, int count, int runs) {
    const QByteArray hive = c.hive(count);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (!writeHive(hive))
            return -1;
        const auto start = std::chrono::steady_clock::now();
        if (!c.call(count))
            return -1;
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());

    const Case cases[] = {
        {"query beside sibling keys", 6000, siblingKeysHive, [](int) { return queryUnrelated(); }},
        {"write beside sibling keys", 6000, siblingKeysHive, [](int) { return setUnrelated(); }},
        {"import of key deletions", 3000, siblingKeysHive,
         [](int count) { return importText(keyDeletions(count)); }},
        {"import of value deletions", 3000, manyValuesHive,
         [](int count) { return importText(valueDeletions(count)); }},
    };
    std::printf("registry calls, median of %d rounds\n", runs);
    bool linear = true;
    for (const Case& c : cases) {
        const double small = medianMs(c, c.small, runs);
        const double large = medianMs(c, c.small * 10, runs);
        if (small <= 0 || large <= 0) {
            std::printf("%-28s failed\n", c.name);
            return 1;
        }
        const double ratio = large / small;
        linear = linear && ratio <= kMaxRatio;
        std::printf("%-28s %6d: %9.1f ms   %6d: %9.1f ms   ratio %5.1f\n", c.name, c.small, small,
                    c.small * 10, large, ratio);
    }
    return linear ? 0 : 1;
}
