// Qt's standard buttons and the file dialog speak Korean like the rest of the viewer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "viewer/QtTranslation.h"

TEST(ViewerQtTranslation, StandardButtonsReadInKorean) {
    installQtTranslation(*QCoreApplication::instance());
    auto* translator = QCoreApplication::instance()->findChild<QTranslator*>();
    ASSERT_TRUE(translator) << "qtbase_ko.qm (qt6-translations-l10n) is not installed";

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QStringLiteral("확인"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("취소"));
    QMessageBox question(QMessageBox::Question, QStringLiteral("미르캐드"), QString(),
                         QMessageBox::Save | QMessageBox::Discard);
    EXPECT_EQ(question.button(QMessageBox::Save)->text(), QStringLiteral("저장"));
    EXPECT_NE(question.button(QMessageBox::Discard)->text(), QStringLiteral("Discard"));
    // What Qt's translation leaves out: the file dialog's kinds of places.
    EXPECT_EQ(
        QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
        QStringLiteral("폴더"));

    // The other tests of this program see Qt's own texts again.
    for (QTranslator* installed : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
}
