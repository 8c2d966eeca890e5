#include "viewer/convert/DrawingConversion.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "viewer/CADEditor.h"
#include "viewer/EditorEnvelope.h"

void RefuseToOverwriteDrawing(const QString& drawing, const QString& pdf) {
    struct stat a {
    }, b{};
    if (::stat(QFile::encodeName(drawing).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(pdf).constData(), &b) != 0 || a.st_dev != b.st_dev ||
        a.st_ino != b.st_ino)
        return;
    const QString name = QFileInfo(pdf).fileName();
    throw EditorError(
        QStringLiteral("'%1' PDF 파일을 만들 수 없습니다: 변환할 도면과 같은 파일입니다")
            .arg(name.isEmpty() ? pdf : name)
            .toStdString());
}

void ConvertDrawing(TCADEditor& editor, const QString& drawing, const QString& pdf) {
    RefuseToOverwriteDrawing(drawing, pdf);
    editor.ProcessXML(EnvelopeText(LoadFromFileText(drawing)));
    editor.ProcessXML(EnvelopeText(SaveAsPDFText(pdf)));
}
