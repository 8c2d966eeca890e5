#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "ui/wnd/WinUser.h"

namespace Ux {

// Shell_NotifyIcon's requests.
constexpr DWORD NIM_ADD = 0x00000000;
constexpr DWORD NIM_MODIFY = 0x00000001;
constexpr DWORD NIM_DELETE = 0x00000002;

// Which fields of the record count.
constexpr UINT NIF_MESSAGE = 0x00000001;
constexpr UINT NIF_ICON = 0x00000002;
constexpr UINT NIF_TIP = 0x00000004;
constexpr UINT NIF_INFO = 0x00000010;

// The balloon's icon.
constexpr DWORD NIIF_INFO = 0x00000001;

// The size of the record in its layout with the balloon fields, as the shell checks it.
constexpr DWORD kNotifyIconDataSize = 956;
// The tooltip's buffer: 128 characters with the terminating one.
constexpr int kNotifyIconTipSize = 128;

// The record of one icon in the notification area: which window's callback message its mouse
// notifications arrive as, under which id, with which picture and tooltip, and the balloon.
struct NOTIFYICONDATA {
    DWORD cbSize = 0;
    QPointer<QWidget> hWnd;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    QIcon hIcon;
    QString szTip;
    QString szInfo;
    QString szInfoTitle;
    UINT uTimeout = 0;
    DWORD dwInfoFlags = 0;
};

// The tooltip as the record's buffer holds it: at most 127 characters, never half of a
// surrogate pair.
inline QString NotifyIconTip(const QString& text) {
    constexpr int kMax = kNotifyIconTipSize - 1;
    if (text.size() <= kMax)
        return text;
    const int cut = text.at(kMax - 1).isHighSurrogate() ? kMax - 1 : kMax;
    return text.left(cut);
}

}  // namespace Ux
