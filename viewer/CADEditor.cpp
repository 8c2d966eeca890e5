#include "viewer/CADEditor.h"

#include <QVBoxLayout>

#include "cadeditor/CadEditor.h"

TCADEditor::TCADEditor(QWidget* parent) : QWidget(parent), m_control(new cad::CadEditor(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
    setFocusProxy(m_control);
    connect(m_control, &cad::CadEditor::OnProcess, this,
            [this](const QString& xml) { emit OnProcess(this, xml); });
}

TCADEditor::~TCADEditor() = default;

QString TCADEditor::ProcessXML(const QString& AInput) {
    const QString answer = m_control->ProcessXML(AInput);
    if (m_control->lastProcessFailed())
        throw EditorError(m_control->lastError().toStdString());
    return answer;
}
