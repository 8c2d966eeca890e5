#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The shell's "open": a program file is started as it is; an address or a document goes to
// the desktop's opener (xdg-open, which honours $BROWSER for addresses). Never through a
// command shell, so nothing in the text is interpreted. True when the start was handed over.
bool shellOpen(const QString& target);

// Starts a program directly with an argument vector, detached from this process.
bool startProgram(const QString& program, const QStringList& arguments = {});

}  // namespace platform
