#include "cadeditor/panels/CommandLinePanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cad {

CommandLinePanel::CommandLinePanel(QWidget* parent)
    : QWidget(parent),
      m_log(new QPlainTextEdit(this)),
      m_prompt(new QLabel(QStringLiteral("명령:"), this)),
      m_input(new QLineEdit(this)) {
    m_log->setReadOnly(true);
    m_log->setMaximumBlockCount(1000);
    m_log->setMinimumHeight(48);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_log, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_prompt);
    row->addWidget(m_input, 1);
    layout->addLayout(row);
    m_input->installEventFilter(this);
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        const QString text = m_input->text().trimmed();
        m_input->clear();
        if (!text.isEmpty()) {
            m_history << text;
            m_historyIndex = m_history.size();
        }
        appendMessage(QStringLiteral("%1 %2").arg(m_prompt->text(), text));
        emit commandEntered(text);
    });
}

void CommandLinePanel::appendMessage(const QString& text) {
    m_log->appendPlainText(text);
}

void CommandLinePanel::setPrompt(const QString& prompt) {
    m_prompt->setText(prompt.isEmpty() ? QStringLiteral("명령:") : prompt);
}

QString CommandLinePanel::prompt() const {
    return m_prompt->text();
}

QString CommandLinePanel::history() const {
    return m_log->toPlainText();
}

bool CommandLinePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::KeyPress && !m_history.isEmpty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            m_historyIndex = std::clamp(m_historyIndex + (key->key() == Qt::Key_Up ? -1 : 1), 0,
                                        static_cast<int>(m_history.size()));
            m_input->setText(m_historyIndex < m_history.size() ? m_history[m_historyIndex]
                                                               : QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cad
