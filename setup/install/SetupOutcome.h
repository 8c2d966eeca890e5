#pragma once

#include <QString>
#include <functional>

namespace setup {

struct SetupOutcome {
    bool ok = false;
    QString message;  // what happened, in the member's words: the terminal's and the log's
    QString shown;    // the same in Korean, for the window; empty where the message will do

    QString windowText() const { return shown.isEmpty() ? message : shown; }
};

// How far a run is, from 0 to 100, and what it does now (in Korean: the window shows it).
using SetupProgress = std::function<void(int percent, const QString& step)>;

}  // namespace setup
