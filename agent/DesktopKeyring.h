#pragma once

class CSettings;

// Keeps the member's password in the desktop's keyring where a Secret Service runs
// (platform/secret/PasswordKeyring.h), filed under the member's number, and moves the cipher
// text of an earlier start there, clearing it in the registry. Without one, the registry keeps
// the cipher text and one WARN line says so; so does the first failure of the keyring.
void UseDesktopKeyring(CSettings& settings);
