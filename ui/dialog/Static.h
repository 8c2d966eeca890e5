#pragma once

#include <QImage>
#include <QWidget>

#include "ui/wnd/Wnd.h"

namespace Ux {

// A static control: a text or a picture. Before it paints it asks its dialog for its colours
// with WM_CTLCOLORSTATIC, so a dialog (or its skin) decides the background behind the text.
class CStatic : public QWidget, public CWnd {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit CStatic(QWidget* parent = nullptr);
    ~CStatic() override = default;

    QString text() const { return m_text; }
    void setText(const QString& text);
    // SS_BITMAP: the picture, drawn at the top-left corner (centred with SS_CENTERIMAGE).
    void SetBitmap(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QImage m_picture;
};

}  // namespace Ux
