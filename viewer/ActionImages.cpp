#include "viewer/ActionImages.h"

#include <QFile>

// The viewer is a static library: its resources are registered when they are first needed.
// Outside any namespace, as Q_INIT_RESOURCE requires.
static void registerActionImages() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(actions);
        return true;
    }();
    (void)registered;
}

QIcon ActionImage(const QString& name) {
    registerActionImages();
    QIcon icon;
    for (const int size : {16, 24}) {
        const QString path = QStringLiteral(":/mrcad/actions/%1/%2.png").arg(size).arg(name);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}
