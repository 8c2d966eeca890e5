#include "cadeditor/envelope/CommandRegistry.h"

#include <QRegularExpression>

namespace cad {

void CommandRegistry::add(const QString& word, Handler handler) {
    if (!m_handlers.contains(word.toLower()))
        m_words << word;
    m_handlers.insert(word.toLower(), std::move(handler));
}

bool CommandRegistry::contains(const QString& word) const {
    return m_handlers.contains(word.toLower());
}

QStringList CommandRegistry::words() const {
    return m_words;
}

CommandResult CommandRegistry::run(const CommandCall& call) const {
    auto it = m_handlers.constFind(call.word.toLower());
    if (it == m_handlers.constEnd())
        return CommandResult::failure(QStringLiteral("알 수 없는 명령입니다: '%1'").arg(call.word));
    return (*it)(call);
}

CommandCall CommandRegistry::parse(const QString& text) {
    CommandCall call;
    QStringList words =
        text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return call;
    call.word = words.takeFirst();
    if (!words.isEmpty()) {
        const QString last = words.last().toLower();
        if (last == QLatin1String("on") || last == QLatin1String("true")) {
            call.state = true;
            words.removeLast();
        } else if (last == QLatin1String("off") || last == QLatin1String("false")) {
            call.state = false;
            words.removeLast();
        }
    }
    call.arguments = words;
    return call;
}

}  // namespace cad
