#include "ui/draw/DeferredIcon.h"

#include <QIconEngine>

namespace Ux {

namespace {

class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(QStringList files) : m_files(std::move(files)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Asked whenever the icon is set on a window: answered without reading the files.
    bool isNull() override { return m_read ? m_icon.isNull() : m_files.isEmpty(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon() {
        if (!m_read) {
            for (const QString& file : m_files)
                m_icon.addFile(file);
            m_read = true;
        }
        return m_icon;
    }

    QStringList m_files;
    QIcon m_icon;
    bool m_read = false;
};

}  // namespace

QIcon DeferredIcon(const QStringList& files) {
    return QIcon(new DeferredIconEngine(files));
}

}  // namespace Ux
