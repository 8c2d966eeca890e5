#include "viewer/CADEditor.h"

#include <QVBoxLayout>

TCADEditor::TCADEditor(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TCADEditor::~TCADEditor() = default;

QString TCADEditor::ProcessXML(const QString&) {
    throw EditorError("The CAD editor control is not installed.");
}
