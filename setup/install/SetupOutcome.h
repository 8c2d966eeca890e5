#pragma once

#include <QString>
#include <functional>

namespace setup {

struct SetupOutcome {
    bool ok = false;
    QString message;  // what happened, in the member's words
};

// How far a run is, from 0 to 100, and what it does now.
using SetupProgress = std::function<void(int percent, const QString& step)>;

}  // namespace setup
