#pragma once

// The question files a folder holds, by their bytes and as they are shown.

#include <QByteArray>
#include <QList>
#include <QString>

namespace drillfile {

struct ListedFile {
    QByteArray name; // as the folder holds it
    QString shown;   // its displayName
};

struct FolderListing {
    QList<ListedFile> files; // in the order they are shown
    int error = 0;           // errno when the folder could not be read, else 0
};

// The question files of a folder: regular files, or links to one, whose names
// end in ".txt" in any letter case, hidden ones (a leading dot) left out.
// Sorted by their displayName regardless of letter case. A folder that cannot
// be opened or read, or whose entries cannot be looked at, lists nothing and
// gives the error instead.
FolderListing listQuestionFiles(const QByteArray &folder);

} // namespace drillfile
