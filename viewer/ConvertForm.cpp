#include "viewer/ConvertForm.h"

#include <QScreen>

#include "viewer/CADEditor.h"
#include "viewer/EditorEnvelope.h"
#include "viewer/ErrorBox.h"
#include "viewer/ForceForeground.h"

TConvertForm::TConvertForm(const QStringList& parameters, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_parameters(parameters) {
    setWindowTitle(QStringLiteral("PDF로 변환중..."));
    setFixedSize(219, 233);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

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

void TConvertForm::Timer1Timer() {
    Timer1.stop();
    ForceForeground(this);
    RunShowingErrors(this, [this] {
        LoadFromFile(m_parameters.at(0));
        activateWindow();
        SaveAsPDF(m_parameters.at(1));
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
}
