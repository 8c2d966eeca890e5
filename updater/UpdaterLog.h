#pragma once

#include <QDate>
#include <QString>

// The updater's log: one file per run, "Patchwell-YYYY-MM-DD.log" after the day the run began,
// in the folder the setting LogPath names or, when it is empty, in DefaultUpdaterLogFolder().

// $XDG_STATE_HOME/orvelle/Patchwell (~/.local/state/orvelle/Patchwell by default).
QString DefaultUpdaterLogFolder();

QString UpdaterLogPath(const QString& logFolder, const QDate& day);

// Gives the logger its file output at DEBUG for today's file; the folder is made when it is
// missing, the file only with the first line.
void AttachUpdaterLog();
