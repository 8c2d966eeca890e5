#include "viewer/QtTranslation.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// What Qt's Korean translation lacks: the kinds of the file dialog's places moved to a context
// it has no entries for, so folders read "Folder" beside Korean columns.
class MissingKoreanTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char*,
                      int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        if (qstrcmp(sourceText, "Folder") == 0)
            return QStringLiteral("폴더");
        if (qstrcmp(sourceText, "Drive") == 0)
            return QStringLiteral("드라이브");
        if (qstrcmp(sourceText, "File") == 0)
            return QStringLiteral("파일");
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

void installQtTranslation(QCoreApplication& application) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ko"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    translator->setParent(&application);  // lives as long as the application
    QCoreApplication::installTranslator(translator.release());
    // Installed last, asked first; it answers only what the other leaves out.
    QCoreApplication::installTranslator(new MissingKoreanTexts(&application));
}
