#pragma once

#include <QIcon>
#include <QString>

// The image list of the main window's actions: every picture drawn for this product at 16 and
// 24 pixels (tools/iconpainter), kept in the resource file viewer/icons/actions.qrc. A null icon
// for a name the list does not hold.
QIcon ActionImage(const QString& name);
