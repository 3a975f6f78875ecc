#pragma once

// Folders and file names as the file system gives them: bytes, valid in no
// particular encoding. They are listed and opened as these bytes and turned
// into text only to be shown.

#include <QByteArray>
#include <QList>
#include <QString>

namespace drillfile {

// The text a name is shown as. Valid UTF-8 is taken as it is unless code
// page 932 reads it too, as more plausible text (plausibility.h); otherwise
// the name is read as code page 932 when all of it decodes so (archives made
// on Windows keep Shift-JIS names); otherwise as UTF-8 with each byte that does
// not decode written as \xHH. Line breaks and Tab are written as \n, \r and
// \t; other control and format characters (bidirectional overrides among
// them), every default-ignorable code point, every space but U+0020 and the
// letters drawn blank (the Hangul fillers, the braille blank, U+FFFC) as
// \uXXXX; and a backslash as \\. So nothing in a name can hide or rearrange
// the rest of it, and no two names look alike.
QString displayName(const QByteArray &name);

struct ListedFile {
    QByteArray name; // as the folder holds it
    QString shown;   // its displayName
};

struct FolderListing {
    QList<ListedFile> files; // in the order they are shown
    int error = 0;           // errno when the folder could not be read, else 0
};

// Opens a folder by a path of any length, with the flags given (O_RDONLY to
// read it, O_PATH only to open what it holds); O_DIRECTORY and O_CLOEXEC are
// added. A path longer than the system takes in one call (PATH_MAX) is
// opened a piece at a time, each piece from the folder before it, so any
// folder a program can be run from opens. Returns the descriptor, or -1 with
// errno set.
int openFolder(const QByteArray &path, int flags);

// The question files of a folder: regular files, or links to one, whose names
// end in ".txt" in any letter case, hidden ones (a leading dot) left out.
// Sorted by their displayName regardless of letter case. A folder that cannot
// be opened or read, or whose entries cannot be looked at, lists nothing and
// gives the error instead.
FolderListing listQuestionFiles(const QByteArray &folder);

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
