#pragma once

#include <QTreeWidget>

namespace cad {

class Document;
class Selection;

// What is selected: how many of which kind, and for one entity its layer, colour and geometry,
// following every change, undo and redo.
class PropertiesPanel : public QTreeWidget {
    Q_OBJECT
public:
    PropertiesPanel(Document& document, Selection& selection, QWidget* parent = nullptr);
    void refresh();
    // A refresh once the change under way is done.
    void scheduleRefresh();

private:
    Document& m_document;
    Selection& m_selection;
    bool m_queued = false;
};

}  // namespace cad
