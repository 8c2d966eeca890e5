#pragma once

#include <QTreeWidget>

namespace cad {

class CadView;
class Document;

// The drawing as a tree: its name, its spaces (a click shows one), layers, blocks and entity
// counts, following every change, undo and redo; what was unfolded stays so.
class ExplorerPanel : public QTreeWidget {
    Q_OBJECT
public:
    ExplorerPanel(Document& document, CadView& view, QWidget* parent = nullptr);
    void refresh();
    // A refresh once the change under way is done (or when the panel next shows): a change of
    // many entities, or many changes in a row, count them once.
    void scheduleRefresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Document& m_document;
    CadView& m_view;
    bool m_stale = false;
    bool m_queued = false;
};

}  // namespace cad
