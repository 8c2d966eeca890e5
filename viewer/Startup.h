#pragma once

// The program mrcad: two parameters convert a drawing to PDF (TConvertForm); any other number
// opens the main window (TfrmMiruonCAD), of which one instance runs per user: a later start
// hands its parameters to it, brings it to the front and ends with exit code 0. Answers the
// exit code.
//
// Every parameter is a file path, so none reaches Qt as an option of its own: the platform
// and display come from the environment (QT_QPA_PLATFORM, DISPLAY). "--help" and "--version"
// are answered on standard output with exit code 0 before anything else; without a display
// one line on standard error and exit code 1.
int RunViewer(int argc, char** argv);
