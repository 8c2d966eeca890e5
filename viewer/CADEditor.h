#pragma once

#include <QWidget>
#include <stdexcept>

namespace cad {
class CadEditor;
}

// A call of the CAD editor control that failed; its message (UTF-8) says what failed and why.
class EditorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The host side of the CAD editor control: makes the control, is its parent, and carries the
// XML texts in (ProcessXML) and out (OnProcess). The window that owns the wrapper owns the
// control through it and frees it when it is destroyed.
class TCADEditor : public QWidget {
    Q_OBJECT

public:
    explicit TCADEditor(QWidget* parent = nullptr);
    ~TCADEditor() override;

    // Carries out the envelope `AInput` and returns the control's answer once it is done.
    // Throws EditorError when the control reports a failure.
    QString ProcessXML(const QString& AInput);

    // The control itself, for what the host asks of it beyond its texts.
    cad::CadEditor* control() const { return m_control; }

signals:
    // Results and subscribed notifications; may come while a ProcessXML call runs.
    void OnProcess(QObject* ASender, const QString& AXML);

private:
    cad::CadEditor* m_control;
};
