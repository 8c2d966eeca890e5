#include "cadeditor/panels/TextEditorDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cad {

TextEditorDialog::TextEditorDialog(double height, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(this)), m_height(new QDoubleSpinBox(this)) {
    setWindowTitle(QStringLiteral("문자 입력"));
    setObjectName(QStringLiteral("TextEditorDialog"));
    m_text->setObjectName(QStringLiteral("text"));
    m_height->setObjectName(QStringLiteral("height"));
    // Hangul needs a font that has it; the input method composes into the editor.
    QFont font(QStringLiteral("NanumGothic"));
    font.setPointSize(11);
    m_text->setFont(font);
    m_text->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_height->setRange(0.001, 1e6);
    m_height->setDecimals(3);
    m_height->setValue(height);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("문자 높이"), m_height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    resize(460, 300);
    m_text->setFocus();
}

QString TextEditorDialog::text() const {
    return m_text->toPlainText();
}

double TextEditorDialog::textHeight() const {
    return m_height->value();
}

QString mtextFromPlain(const QString& plain) {
    QString out;
    for (const QChar c : plain) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('{'))
            out += QStringLiteral("\\{");
        else if (c == QLatin1Char('}'))
            out += QStringLiteral("\\}");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\P");
        else if (c != QLatin1Char('\r'))
            out += c;
    }
    return out;
}

}  // namespace cad
