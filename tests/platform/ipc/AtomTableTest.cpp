#include <gtest/gtest.h>

#include <QFile>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/files/RuntimeDir.h"
#include "platform/ipc/AtomTable.h"
#include "tests/common/TestEnvironment.h"
#include "tests/platform/PeerProcess.h"

using namespace platform;

TEST(AtomTable, ANameGetsOneNumberInEveryProcessIgnoringCase) {
    const unsigned single = registerWindowMessage(QStringLiteral("_WM_REG_SINGLEINSTANCE_"));
    EXPECT_GE(single, kFirstRegisteredMessage);
    EXPECT_LE(single, kLastRegisteredMessage);
    EXPECT_EQ(registerWindowMessage(QStringLiteral("_wm_reg_singleinstance_")), single);

    PeerProcess other({"atoms", "TaskbarCreated", "_Wm_Reg_SingleInstance_"});
    const unsigned taskbar = other.nextLine().toUInt();
    EXPECT_EQ(other.nextLine().toUInt(), single);
    EXPECT_NE(taskbar, single);
    EXPECT_EQ(registerWindowMessage(QStringLiteral("TaskbarCreated")), taskbar);
    EXPECT_EQ(registeredMessageName(single), QStringLiteral("_WM_REG_SINGLEINSTANCE_"));
    EXPECT_EQ(registeredMessageName(0xC000 + 999), QString());
}

TEST(AtomTable, ProcessesRegisteringAtOnceAgree) {
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("message-%1").arg(i);
    QStringList reversed(names.rbegin(), names.rend());

    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int p = 0; p < 4; ++p)
        peers.push_back(
            std::make_unique<PeerProcess>(QStringList{"atoms"} + (p % 2 ? reversed : names)));
    std::map<QString, std::set<unsigned>> seen;
    for (int p = 0; p < 4; ++p) {
        const QStringList& order = p % 2 ? reversed : names;
        for (const QString& name : order)
            seen[name].insert(peers[p]->nextLine().toUInt());
    }
    std::set<unsigned> numbers;
    for (const auto& [name, values] : seen) {
        ASSERT_EQ(values.size(), 1u) << name.toStdString() << " got different numbers";
        EXPECT_GE(*values.begin(), kFirstRegisteredMessage);
        numbers.insert(*values.begin());
    }
    EXPECT_EQ(numbers.size(), size_t(names.size())) << "no two names share a number";
}

TEST(AtomTable, NamesWithAnyCharactersSurviveTheFile) {
    const QString names[] = {QStringLiteral("tab\there"), QStringLiteral("line\nbreak"),
                             QStringLiteral("100%25"), QString::fromUtf8("미르온"),
                             QStringLiteral("cr\r")};
    std::set<unsigned> numbers;
    for (const QString& name : names) {
        const unsigned number = registerWindowMessage(name);
        ASSERT_NE(number, 0u);
        numbers.insert(number);
        EXPECT_EQ(registeredMessageName(number), name);
    }
    EXPECT_EQ(numbers.size(), std::size(names));
    for (const QString& name : names)
        EXPECT_EQ(PeerProcess({"atoms", name}).nextLine().toUInt(), registerWindowMessage(name));
}

TEST(AtomTable, RefusesWhatRegisterWindowMessageRefuses) {
    EXPECT_EQ(registerWindowMessage(QString()), 0u);
    EXPECT_EQ(registerWindowMessage(QString(kMaxAtomNameLength + 1, QLatin1Char('x'))), 0u);
    EXPECT_NE(registerWindowMessage(QString(kMaxAtomNameLength, QLatin1Char('x'))), 0u);
}

TEST(AtomTable, ADamagedLineIsSkippedAndItsNumberNotReused) {
    const QString file = runtimeFolder() + "/atoms";
    testenv::writeFile(file, "C000\tfirst\nC001\tbro%zken\nC0");  // cut off by a crash
    EXPECT_EQ(registerWindowMessage(QStringLiteral("first")), 0xC000u);
    const unsigned fresh = registerWindowMessage(QStringLiteral("fresh"));
    EXPECT_EQ(fresh, 0xC002u);
    EXPECT_EQ(registerWindowMessage(QStringLiteral("fresh")), fresh) << "its line is whole";
    EXPECT_EQ(registeredMessageName(0xC001), QString());
}

TEST(AtomTable, AFullTableHandsOutNothingMore) {
    testenv::writeFile(runtimeFolder() + "/atoms", "FFFF\tlast\n");
    EXPECT_EQ(registerWindowMessage(QStringLiteral("last")), 0xFFFFu);
    EXPECT_EQ(registerWindowMessage(QStringLiteral("one too many")), 0u);
}
