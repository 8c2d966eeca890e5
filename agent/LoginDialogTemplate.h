#pragma once

#include "ui/dialog/DialogTemplate.h"

// The dialog template 129 of the login window, of the window class "CLoginDlg", by which the
// skin manager's hook knows the window.
const Ux::DialogTemplate& LoginDialogTemplate();
// Registers "CLoginDlg" as a copy of the system dialog class, before the window is made.
bool RegisterLoginDialogClass();
