#pragma once

#include <QTreeWidget>

namespace cad {

class Document;
class Selection;

// What is selected: how many of which kind, and for one entity its layer, colour and geometry.
class PropertiesPanel : public QTreeWidget {
    Q_OBJECT
public:
    PropertiesPanel(Document& document, Selection& selection, QWidget* parent = nullptr);
    void refresh();

private:
    Document& m_document;
    Selection& m_selection;
};

}  // namespace cad
