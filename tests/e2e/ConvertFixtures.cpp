#include "tests/e2e/ConvertFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "tests/common/TestEnvironment.h"

namespace fixtures {

namespace {

const QString kKorean = QStringLiteral("평면도");

QString header() {
    return QStringLiteral(
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n");
}

QString text(double x, double y, double height, const QString& value) {
    return QStringLiteral("0\nTEXT\n8\n0\n10\n%1\n20\n%2\n40\n%3\n1\n%4\n")
        .arg(x)
        .arg(y)
        .arg(height)
        .arg(value);
}

void write(const QString& path, const QString& entities) {
    QDir().mkpath(QFileInfo(path).path());
    testenv::writeFile(path,
                       (header() + entities + QStringLiteral("0\nENDSEC\n0\nEOF\n")).toUtf8());
}

}  // namespace

QString writeDeeplyNested(const QString& path, int depth) {
    QString text = QStringLiteral("0\nSECTION\n2\nBLOCKS\n");
    for (int i = 0; i < depth; ++i) {
        text += QStringLiteral("0\nBLOCK\n8\n0\n2\nB%1\n70\n0\n10\n0\n20\n0\n").arg(i);
        text += i + 1 < depth ? QStringLiteral("0\nINSERT\n8\n0\n2\nB%1\n10\n1\n20\n0\n").arg(i + 1)
                              : QStringLiteral("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n");
        text += QStringLiteral("0\nENDBLK\n8\n0\n");
    }
    text += QStringLiteral(
        "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n"
        "0\nENDSEC\n0\nEOF\n");
    QDir().mkpath(QFileInfo(path).path());
    testenv::writeFile(path, text.toUtf8());
    return path;
}

QString writePlan(const QString& path, const QString& label) {
    write(path, QStringLiteral("0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n0\n20\n0\n10\n100\n20\n0\n"
                               "10\n100\n20\n100\n10\n0\n20\n100\n"
                               "0\nCIRCLE\n8\n0\n10\n50\n20\n50\n40\n20\n") +
                    text(10, 80, 5, label) + text(10, 10, 5, kKorean));
    return path;
}

QString writeWithPictures(const QString& path, const QStringList& pictures) {
    QString entities, objects;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QString handle = QString::number(0xB0 + i, 16).toUpper();
        entities += QStringLiteral(
                        "0\nIMAGE\n8\n0\n10\n%1\n20\n0\n11\n0.1\n21\n0\n12\n0\n22\n0.1\n"
                        "13\n64\n23\n64\n340\n%2\n70\n7\n281\n50\n282\n50\n283\n0\n")
                        .arg(10 * i)
                        .arg(handle);
        objects +=
            QStringLiteral("0\nIMAGEDEF\n5\n%1\n1\n%2\n10\n64\n20\n64\n").arg(handle, pictures[i]);
    }
    QDir().mkpath(QFileInfo(path).path());
    testenv::writeFile(path, (header() + entities +
                              QStringLiteral("0\nENDSEC\n0\nSECTION\n2\n"
                                             "OBJECTS\n") +
                              objects + QStringLiteral("0\nENDSEC\n0\nEOF\n"))
                                 .toUtf8());
    return path;
}

QStringList planTexts(const QString& label) {
    return {label, kKorean};
}

QString writeGrid(const QString& path, int count) {
    QString entities;
    entities.reserve(count * 60);
    const int side = 500;
    for (int i = 0; i < count; ++i) {
        const int x = (i % side) * 10, y = (i / side) * 10;
        switch (i % 3) {
            case 0:
                entities += QStringLiteral("0\nLINE\n8\n0\n10\n%1\n20\n%2\n11\n%3\n21\n%4\n")
                                .arg(x)
                                .arg(y)
                                .arg(x + 8)
                                .arg(y + 6);
                break;
            case 1:
                entities += QStringLiteral("0\nCIRCLE\n8\n0\n10\n%1\n20\n%2\n40\n3\n")
                                .arg(x + 5)
                                .arg(y + 5);
                break;
            default:
                entities += text(x + 1, y + 4, 2, QStringLiteral("R%1").arg(i));
        }
    }
    write(path, entities);
    return path;
}

QByteArray withoutDates(QByteArray pdf) {
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
    return QString::fromLatin1(pdf).replace(date, QStringLiteral("/CreationDate ()")).toLatin1();
}

}  // namespace fixtures
