#include <QFileInfo>
#include <QImageReader>

#include "cadeditor/tools/InteractiveTool.h"
#include "cadeditor/tools/Preview.h"
#include "cadeditor/tools/Tools.h"

namespace cad {

namespace {

// A picture file placed by its lower-left corner and its width (or the opposite corner).
class ImageTool : public InteractiveTool {
public:
    ImageTool() : InteractiveTool(QStringLiteral("Image")) {}

private:
    void begin() override {
        const QString file = context().openFile
                                 ? context().openFile(QStringLiteral("그림 삽입"),
                                                      QStringLiteral("그림 (*.png *.jpg *.jpeg "
                                                                     "*.bmp *.gif *.tif *.tiff);;"
                                                                     "모든 파일 (*)"))
                                 : QString();
        if (file.isEmpty()) {
            tell(QStringLiteral("*취소*"));
            done();
            return;
        }
        // Only a regular file is opened: a FIFO chosen by mistake would never answer.
        if (!QFileInfo(file).isFile()) {
            tell(QStringLiteral("'%1' 그림을 읽을 수 없습니다: 일반 파일이 아닙니다")
                     .arg(QFileInfo(file).fileName()));
            done();
            return;
        }
        QImageReader reader(file);
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty()) {
            tell(QStringLiteral("'%1' 그림을 읽을 수 없습니다: %2")
                     .arg(QFileInfo(file).fileName(), reader.errorString()));
            done();
            return;
        }
        m_path = QFileInfo(file).absoluteFilePath();
        m_pixels = size;
        ask({QStringLiteral("삽입점 지정")});
    }

    void onPoint(Point2 p, const TypedPoint*) override {
        if (!m_corner) {
            m_corner = p;
            Request r{QStringLiteral("너비 지정 또는 반대쪽 구석 지정 <%1>").arg(m_pixels.width()),
                      AcceptPoint | AcceptNumber};
            r.base = p;
            ask(r);
            return;
        }
        onNumber(p.x - m_corner->x);
    }

    void onNumber(double width) override {
        if (!(width > 0)) {
            tell(QStringLiteral("너비는 0보다 커야 합니다"));
            return;
        }
        addEntity(image(width), QStringLiteral("그림"));
        done();
    }

    void onEnter() override {
        if (m_corner)
            onNumber(m_pixels.width());
        else
            done();
    }

    std::unique_ptr<ImageEntity> image(double width) {
        auto e = makeEntity<ImageEntity>();
        const double pixel = width / m_pixels.width();
        e->path = m_path;
        e->position = *m_corner;
        e->u = {pixel, 0};
        e->v = {0, pixel};
        e->pixelWidth = m_pixels.width();
        e->pixelHeight = m_pixels.height();
        return e;
    }

    void drawPreview(Preview& preview) override {
        if (!m_corner || !cursor())
            return;
        const double width = cursor()->x - m_corner->x;
        if (width <= 0)
            return;
        const double height = width * m_pixels.height() / m_pixels.width();
        const Point2 a = *m_corner;
        preview.polygon({a, {a.x + width, a.y}, {a.x + width, a.y + height}, {a.x, a.y + height}},
                        true);
    }

    QString m_path;
    QSize m_pixels;
    std::optional<Point2> m_corner;
};

}  // namespace

std::unique_ptr<Tool> makeImageTool() {
    return std::make_unique<ImageTool>();
}

}  // namespace cad
