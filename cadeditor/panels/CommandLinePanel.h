#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QLabel;

namespace cad {

// A command prompt: the words of the envelope typed by hand ("ZoomIn", "Endpoint on") and the
// answers to the tools' prompts (points, numbers, options), with the history above it; Up
// and Down walk the history, Enter on an empty line answers a prompt's default.
class CommandLinePanel : public QWidget {
    Q_OBJECT
public:
    explicit CommandLinePanel(QWidget* parent = nullptr);
    void appendMessage(const QString& text);
    void setPrompt(const QString& prompt);
    QString prompt() const;
    QLineEdit* lineEdit() const { return m_input; }
    QString history() const;

signals:
    void commandEntered(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_log;
    QLabel* m_prompt;
    QLineEdit* m_input;
    QStringList m_history;
    int m_historyIndex = 0;
};

}  // namespace cad
