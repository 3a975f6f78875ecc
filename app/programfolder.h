#pragma once

// The program's folder, found and guarded before Qt starts: it is where users
// drop the question files they were given, so it must not configure Qt.

#include <QByteArray>

// The folder part of an executable's path: "/a/b/velkaro" gives "/a/b",
// "/velkaro" gives "/".
QByteArray folderOf(const QByteArray &executablePath);

// The folder of the running executable, from the bytes of /proc/self/exe
// (no text encoding in between, so any name works); empty when /proc cannot
// tell. Needs no QCoreApplication.
QByteArray executableFolder();

// Keeps the folder out of the paths Qt searches for plugins, while the user's
// QT_PLUGIN_PATH and Qt's own plugin folder stay. Call before the
// QApplication is created; it loads its first plugins while it is built.
void keepOutOfPluginPaths(const QByteArray &folder);
