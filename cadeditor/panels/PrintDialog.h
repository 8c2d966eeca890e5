#pragma once

#include <QDialog>

#include "cadeditor/output/PrintChoices.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace cad {

// The print choices beside a preview of the page they give: what to print (the extents, the
// view on screen, a window picked on the drawing, a layout), the scale (fitted, or 1:N drawing
// units a millimetre), the paper and its orientation, monochrome. The preview is painted as
// the printer is, at the preview's own resolution. "인쇄..." accepts; "창 지정" closes the
// dialog with kPickWindow, so the member can pick the window on the drawing.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPickWindow = 2;

    // `view`: what the view shows of the space on screen.
    PrintDialog(const Document& document, int space, const Box& view, const PrintChoices& choices,
                bool preview, QWidget* parent = nullptr);

    PrintChoices choices() const;
    PrintPage page() const;
    QImage previewImage() const { return m_previewImage; }  // as last shown

private:
    void updatePreview();
    void resizeEvent(QResizeEvent* event) override;

    const Document& m_document;
    int m_space;
    Box m_view;
    Box m_window;
    QComboBox* m_area;
    QPushButton* m_pickWindow;
    QComboBox* m_scale;
    QDoubleSpinBox* m_units;
    QComboBox* m_paper;
    QComboBox* m_orientation;
    QCheckBox* m_monochrome;
    QLabel* m_pageName;
    QLabel* m_preview;
    QImage m_previewImage;
};

}  // namespace cad
