#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

class AnimatedPicture;
class ImageButton;
class PictureBox;
class TCADEditor;

// The conversion window: a small borderless window above all others, shaped with rounded
// corners, with an animation that keeps moving while a hidden CAD editor control loads the
// drawing named by the first parameter and saves it as the PDF file named by the second; then
// it closes itself. A failing load or save stops the animation, shows that the conversion
// failed (the page crossed out, "변환하지 못했습니다", a close button in place of cancel) and
// the error box, and leaves the window open, with nothing after the failure done. Dragging
// its background moves it; the close cross closes it, the cancel button asks it to close.
class TConvertForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStartDelayMs = 500;

    explicit TConvertForm(const QStringList& parameters, QWidget* parent = nullptr);
    ~TConvertForm() override;

    QString Process(const QString& arg);
    void LoadFromFile(const QString& AFileName);
    void SaveAsPDF(const QString& AFileName);
    bool hasFailed() const { return m_failed; }

private:
    void Timer1Timer();
    void ShowFailure();
    void moveByDragging(Qt::MouseButton button, QPoint globalPosition);

    QStringList m_parameters;
    PictureBox* imgBackground;
    AnimatedPicture* aniConverting;
    PictureBox* imgClose;
    PictureBox* imgFailed;
    ImageButton* btnCancel;
    TCADEditor* FCADEditor = nullptr;
    QTimer Timer1;
    bool m_draggingByHand = false;
    bool m_failed = false;
    QPoint m_dragOffset;
};
