#pragma once

#include <QTreeWidget>

namespace cad {

class CadView;
class Document;

// The drawing as a tree: its spaces (a click shows one), layers, blocks and entity counts.
class ExplorerPanel : public QTreeWidget {
    Q_OBJECT
public:
    ExplorerPanel(Document& document, CadView& view, QWidget* parent = nullptr);
    void refresh();

private:
    Document& m_document;
    CadView& m_view;
};

}  // namespace cad
