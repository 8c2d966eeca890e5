#include "viewer/ConvertForm.h"

#include <QScreen>
#include <QWindow>

#include "viewer/CADEditor.h"
#include "viewer/EditorEnvelope.h"
#include "viewer/ErrorBox.h"
#include "viewer/ForceForeground.h"
#include "viewer/convert/AnimatedPicture.h"
#include "viewer/convert/ConvertFormGeometry.h"
#include "viewer/convert/ConvertFormShape.h"
#include "viewer/convert/DrawingConversion.h"
#include "viewer/convert/ImageButton.h"
#include "viewer/convert/PictureBox.h"

using namespace convertform;

TConvertForm::TConvertForm(const QStringList& parameters, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_parameters(parameters) {
    setWindowTitle(QStringLiteral("PDF로 변환중..."));
    setFixedSize(kWindowSize);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    imgBackground = new PictureBox(QPixmap(QStringLiteral(":/convert/Background.png")), this);
    imgBackground->setObjectName(QStringLiteral("imgBackground"));
    imgBackground->setGeometry(kBackground);
    imgClose = new PictureBox(QPixmap(QStringLiteral(":/convert/Close.png")), this);
    imgClose->setObjectName(QStringLiteral("imgClose"));
    imgClose->setGeometry(kClosePicture);
    aniConverting = new AnimatedPicture(QStringLiteral(":/convert/Converting.gif"), this);
    aniConverting->setObjectName(QStringLiteral("aniConverting"));
    aniConverting->setGeometry(kAnimation);
    btnCancel = new ImageButton(QPixmap(QStringLiteral(":/convert/Cancel.png")),
                                QPixmap(QStringLiteral(":/convert/CancelHover.png")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(kCancelButton);
    imgFailed = new PictureBox(QPixmap(QStringLiteral(":/convert/Failed.png")), this);
    imgFailed->setObjectName(QStringLiteral("imgFailed"));
    imgFailed->setGeometry(kAnimation);
    imgFailed->hide();

    connect(imgBackground, &PictureBox::pressed, this,
            [this](Qt::MouseButton button, QPoint globalPosition) {
                moveByDragging(button, globalPosition);
            });
    connect(imgBackground, &PictureBox::dragged, this, [this](QPoint globalPosition) {
        if (m_draggingByHand)
            move(globalPosition - m_dragOffset);
    });
    connect(imgClose, &PictureBox::clicked, this, &QWidget::close);
    connect(btnCancel, &QToolButton::clicked, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });

    setMask(ConvertFormShape(width(), height()));
    update();
    FCADEditor = new TCADEditor(this);
    FCADEditor->hide();

    Timer1.setInterval(kStartDelayMs);
    connect(&Timer1, &QTimer::timeout, this, &TConvertForm::Timer1Timer);
    if (m_parameters.size() == 2)
        Timer1.start();
}

TConvertForm::~TConvertForm() = default;

QString TConvertForm::Process(const QString& arg) {
    return FCADEditor->ProcessXML(EnvelopeText(arg));
}

void TConvertForm::LoadFromFile(const QString& AFileName) {
    Process(LoadFromFileText(AFileName));
}

void TConvertForm::SaveAsPDF(const QString& AFileName) {
    Process(SaveAsPDFText(AFileName));
}

// As if the caption were dragged: the window manager moves the window while the left button
// is held. It ends its move only when that button is let go, so with another button, and where
// it cannot move windows, the window follows the mouse by itself.
void TConvertForm::moveByDragging(Qt::MouseButton button, QPoint globalPosition) {
    m_draggingByHand =
        button != Qt::LeftButton || !(windowHandle() && windowHandle()->startSystemMove());
    m_dragOffset = globalPosition - pos();
}

void TConvertForm::Timer1Timer() {
    Timer1.stop();
    ForceForeground(this);
    RunShowingErrors(
        this,
        [this] {
            RefuseToOverwriteDrawing(m_parameters.at(0), m_parameters.at(1));
            LoadFromFile(m_parameters.at(0));
            activateWindow();
            SaveAsPDF(m_parameters.at(1));
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        },
        [this] { ShowFailure(); });
}

// Still, with its status saying so: a window that kept turning would claim it was working.
void TConvertForm::ShowFailure() {
    m_failed = true;
    setWindowTitle(QStringLiteral("PDF로 변환하지 못했습니다"));
    aniConverting->hide();
    imgFailed->show();
    imgBackground->setPicture(QPixmap(QStringLiteral(":/convert/BackgroundFailed.png")));
    btnCancel->setImages(QPixmap(QStringLiteral(":/convert/CloseButton.png")),
                         QPixmap(QStringLiteral(":/convert/CloseButtonHover.png")));
    repaint();
}
