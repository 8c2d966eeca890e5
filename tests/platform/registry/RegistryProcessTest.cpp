// Several processes writing one hive.

#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>

#include "platform/registry/Registry.h"

using namespace platform;

namespace {

// Reads through a newly opened key, so the result reflects what the other processes left in the
// hive file.
std::vector<RegValue> testValues() {
    RegKey key;
    std::vector<RegValue> values;
    EXPECT_EQ(key.open(QStringLiteral("Software\\Test"), KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(key.values(values), ERROR_SUCCESS);
    return values;
}

// The name must match exactly, including case, and the first match decides: a wrong type or number
// counts as not held.
bool holds(const std::vector<RegValue>& values, const QString& name, quint32 number) {
    for (const RegValue& v : values) {
        if (v.name == name)
            return v.type == REG_DWORD && v.data == regDwordData(number);
    }
    return false;
}

}  // namespace

// Both processes add values to the same key. If one wrote back a hive it had read before the
// other's change, that change would vanish.
TEST(RegistryProcesses, TwoWritersAtOnceLoseNoValue) {
    QFile::remove(hiveFilePath());
    constexpr int kCount = 1000;
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(REGISTRY_WRITER), {QStringLiteral("a"), QString::number(kCount)});
    second.start(QStringLiteral(REGISTRY_WRITER), {QStringLiteral("b"), QString::number(kCount)});
    ASSERT_TRUE(first.waitForFinished(240000));
    ASSERT_TRUE(second.waitForFinished(240000));
    ASSERT_EQ(first.exitCode(), 0);
    ASSERT_EQ(second.exitCode(), 0);

    const auto values = testValues();
    // With the loop below this shows that the 2000 expected values are there and no others.
    EXPECT_EQ(values.size(), size_t(2 * kCount));
    int missing = 0;
    for (int i = 0; i < kCount; ++i) {
        if (!holds(values, QStringLiteral("a%1").arg(i), quint32(i)))
            ++missing;
        if (!holds(values, QStringLiteral("b%1").arg(i), quint32(i)))
            ++missing;
    }
    EXPECT_EQ(missing, 0);
}

TEST(RegistryProcesses, AWriterKilledMidLoopLeavesEveryReturnedWrite) {
    QFile::remove(hiveFilePath());
    QProcess writer;
    // The count is far above the 300 reports awaited, so that the kill lands while the writer is
    // still at work.
    writer.start(QStringLiteral(REGISTRY_WRITER), {QStringLiteral("k"), QStringLiteral("100000")});
    ASSERT_TRUE(writer.waitForStarted());

    QByteArray reported;
    // The wait also ends when nothing arrives for 30 seconds or the writer exits; the size check
    // below then fails the test.
    while (reported.count('\n') < 300 && writer.waitForReadyRead(30000))
        reported += writer.readAllStandardOutput();
    ::kill(pid_t(writer.processId()), SIGKILL);
    writer.waitForFinished();
    // Collects reports that were still in the pipe at the kill, since those writes count as
    // returned too.
    reported += writer.readAllStandardOutput();

    const QList<QByteArray> lines = reported.split('\n');
    // 300 line ends split into at least 301 pieces.
    ASSERT_GE(lines.size(), 300);
    RegistryHive hive;
    ASSERT_EQ(readHiveFile(hive), ERROR_SUCCESS) << "the hive still parses";
    const auto values = testValues();
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;  // the last line may be cut off: its write may not have returned
        const int index = line.toInt();
        EXPECT_TRUE(holds(values, QStringLiteral("k%1").arg(index), quint32(index))) << index;
    }
}
