#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace support {

// What a program tells of itself when asked with --help.
struct ProgramHelp {
    QString name;                                 // the program's file name, "Miruon"
    QString purpose;                              // what it does, a sentence or two
    QList<std::pair<QString, QString>> switches;  // as written on the command line, meaning
    QString logging;                              // where it logs
};

// The text --help prints: usage, purpose, the switches (--help and --version among them) and
// where the program logs.
QString helpText(const ProgramHelp& help);

// Answers "--help" (also "-h") with helpText and "--version" with the name and the file version
// of the running program, on standard output. True when it answered: the program then ends with
// exit code 0, before anything else of its start-up runs. Reads the raw arguments, so it can run
// before Qt is set up.
bool answerHelpOrVersion(const ProgramHelp& help, int argc, const char* const* argv);

}  // namespace support
