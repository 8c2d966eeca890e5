#pragma once

// The updater's application: InitInstance attaches the log, decides whether an update is due,
// and only then runs the dialog modally; it always answers false, so the program ends when the
// dialog has ended and its worker has been stopped.
class CPatchwellApp {
public:
    bool InitInstance();
    int ExitInstance();
};
