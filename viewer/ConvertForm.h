#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

class TCADEditor;

// The conversion window: a small borderless window above all others while a hidden CAD editor
// control loads the drawing named by the first parameter and saves it as the PDF file named by
// the second; then it closes itself. A failing load or save shows the error box and leaves the
// window open, with nothing after the failure done.
class TConvertForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kStartDelayMs = 500;

    explicit TConvertForm(const QStringList& parameters, QWidget* parent = nullptr);
    ~TConvertForm() override;

    QString Process(const QString& arg);
    void LoadFromFile(const QString& AFileName);
    void SaveAsPDF(const QString& AFileName);

private:
    void Timer1Timer();

    QStringList m_parameters;
    TCADEditor* FCADEditor = nullptr;
    QTimer Timer1;
};
