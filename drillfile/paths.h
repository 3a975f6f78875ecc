#pragma once

// Paths as the file system's bytes: opening a folder by a path of any length,
// and what a path the user names leads to.

#include <QByteArray>

namespace drillfile {

// Opens a folder by a path of any length, with the flags given (O_RDONLY to
// read it, O_PATH only to open what it holds); O_DIRECTORY and O_CLOEXEC are
// added. A path longer than the system takes in one call (PATH_MAX) is
// opened a piece at a time, each piece from the folder before it, so any
// folder a program can be run from opens. Returns the descriptor, or -1 with
// errno set.
int openFolder(const QByteArray &path, int flags);

// What a path named by the user (given on the command line or dropped on a
// window) leads to. Links are followed; a regular file is a File, a directory
// a Folder, a device, pipe or socket Other.
enum class PathKind { Missing, File, Folder, Other };

struct NamedPath {
    PathKind kind = PathKind::Missing;
    // errno: why the path could not be looked up (Missing), or why the file or
    // folder cannot be opened for reading; 0 when it can.
    int error = 0;
    // The folder to list: the Folder itself, or the one holding the File, as
    // an absolute path without links, so it reads the same place whatever the
    // working folder. The File keeps its own name (a link stays a link).
    QByteArray folder;
    QByteArray fileName;
};

NamedPath resolvePath(const QByteArray &path);

} // namespace drillfile
