#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include "tests/common/TestEnvironment.h"
#include "ui/skin/SkinManager.h"

// A program folder of the test's own with a skin in Skin/<name>, and a skin manager that looks
// there, so tests write and edit skins without touching the build's.
class SkinFolder {
public:
    explicit SkinFolder(const QString& name = QStringLiteral("Test"))
        : m_program(testenv::root() + QStringLiteral("/program")), m_name(name) {
        QDir().mkpath(folder());
    }

    const QString& program() const { return m_program; }
    QString folder() const { return m_program + QStringLiteral("/Skin/") + m_name; }
    const QString& name() const { return m_name; }

    void writeSkin(const QByteArray& xml) const {
        testenv::writeFile(folder() + QStringLiteral("/Default.xml"), xml);
    }
    void writePicture(const QString& file, const QImage& picture) const {
        picture.save(folder() + QLatin1Char('/') + file, "PNG");
    }
    // Copies a whole skin (the build's Skin/Default) into this folder.
    void copyFrom(const QString& source) const {
        for (const QString& file : QDir(source).entryList(QDir::Files)) {
            QFile::remove(folder() + QLatin1Char('/') + file);
            QFile::copy(source + QLatin1Char('/') + file, folder() + QLatin1Char('/') + file);
        }
    }

private:
    QString m_program;
    QString m_name;
};

// The skin manager with a program folder given by the test.
class TestSkinManager : public Ux::CSkinManager {
public:
    explicit TestSkinManager(const SkinFolder& folder) : CSkinManager(folder.program()) {
        SetSkinName(folder.name());
    }
};
