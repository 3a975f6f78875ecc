#pragma once

// The program's folder, found and guarded before Qt starts: it is where users
// drop the question files they were given, so it must not configure Qt.

#include <QByteArray>

#include <sys/stat.h>

// The folder part of an executable's path: "/a/b/velkaro" gives "/a/b",
// "/velkaro" gives "/".
QByteArray folderOf(const QByteArray &executablePath);

// The folder of the running executable, from the bytes of /proc/self/exe
// (no text encoding in between, so any name works). Where the path is too
// long for /proc to give, the folder argv0 names (see folderFromArgument);
// empty when neither tells. Needs no QCoreApplication.
QByteArray executableFolder(const char *argv0 = nullptr);

// The folder that holds the program started as argv0, as the system found
// it: argv0's folder part, from the working folder when it is relative, or
// for a bare name the first PATH entry holding it. Only a folder whose entry
// is the file `executable` (same device and inode) counts; empty when none.
QByteArray folderFromArgument(const QByteArray &argv0, const struct stat &executable);

// Keeps the folder out of the paths Qt searches for plugins, while the user's
// QT_PLUGIN_PATH and Qt's own plugin folder stay. Call before the
// QApplication is created; it loads its first plugins while it is built.
void keepOutOfPluginPaths(const QByteArray &folder);
