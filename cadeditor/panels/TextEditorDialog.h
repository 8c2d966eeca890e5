#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QPlainTextEdit;

namespace cad {

// The editor of a multiline text: its lines (typed through the input method, Hangul
// included) and its height.
class TextEditorDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextEditorDialog(double height, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_text; }
    QString text() const;
    double textHeight() const;

private:
    QPlainTextEdit* m_text;
    QDoubleSpinBox* m_height;
};

// The text as MTEXT keeps it: line breaks as \P, backslashes and braces escaped.
QString mtextFromPlain(const QString& plain);

}  // namespace cad
