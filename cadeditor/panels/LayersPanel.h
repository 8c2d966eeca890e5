#pragma once

#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;
class QUndoStack;

namespace cad {

class Document;

// The layer manager: the drawing's layers with the current one marked; a layer is added,
// renamed (its name edited in place), given a colour, switched on or off, or made current.
// Every change is an undoable step.
class LayersPanel : public QWidget {
    Q_OBJECT
public:
    LayersPanel(Document& document, QUndoStack& undoStack, QWidget* parent = nullptr);
    void refresh();

    // What the panel's buttons and cells do, also for the tests.
    int addLayer();  // "레이어1", "레이어2", ...: the new layer's index
    bool renameLayer(int layer, const QString& name);
    void setLayerColor(int layer, int colorIndex);
    void setLayerOn(int layer, bool on);
    void makeCurrent(int layer);

    QTreeWidget* tree() const { return m_tree; }

signals:
    // A change that could not be made, for the member.
    void refused(const QString& why);

private:
    enum Column { Current, On, Name, Color, State };
    static constexpr int kNarrowest = 190;
    int selectedLayer() const;
    void fitWidth();

    Document& m_document;
    QUndoStack& m_undoStack;
    QTreeWidget* m_tree;
    bool m_filling = false;
};

}  // namespace cad
