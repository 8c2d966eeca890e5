#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QStringList>

#include "cadeditor/envelope/CommandResult.h"

namespace cad {

// A command as it arrives: its word, the words written after it in the same text
// ("GetCommandStatus EndPoint"), and the switch value of a following "on"/"off" element.
struct CommandCall {
    QString word;
    QStringList arguments;
    std::optional<bool> state;  // on/true, off/false; none means toggle or plain command
};

// Command words and what carries them out, looked up ignoring case. The interactive drawing
// and editing tools register their words here too; a word without a handler fails with its name.
class CommandRegistry {
public:
    using Handler = std::function<CommandResult(const CommandCall&)>;

    void add(const QString& word, Handler handler);
    bool contains(const QString& word) const;
    QStringList words() const;
    CommandResult run(const CommandCall& call) const;

    // Splits "GetCommandStatus EndPoint" or "Endpoint on" as typed at the command line.
    static CommandCall parse(const QString& text);

private:
    QHash<QString, Handler> m_handlers;  // lower-case words
    QStringList m_words;
};

}  // namespace cad
