#pragma once

// Everything in a folder that opening a question file could change: names,
// kinds, permissions, sizes, nanosecond modification times and content.
// Links are not followed and special files never opened.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <sys/stat.h>

inline QMap<QString, QString> folderSnapshot(const QString &folder)
{
    QMap<QString, QString> entries;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        struct stat info {};
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &info) != 0) {
            entries.insert(name, QStringLiteral("(gone)"));
            continue;
        }
        QByteArray digest;
        if (S_ISREG(info.st_mode)) {
            QFile file(dir.filePath(name));
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
                digest = hash.result().toHex();
        }
        entries.insert(name, QStringLiteral("mode %1 size %2 mtime %3.%4 %5")
                                 .arg(info.st_mode, 0, 8)
                                 .arg(qint64(info.st_size))
                                 .arg(qint64(info.st_mtim.tv_sec))
                                 .arg(qint64(info.st_mtim.tv_nsec))
                                 .arg(QString::fromLatin1(digest)));
    }
    return entries;
}
