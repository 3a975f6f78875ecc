#pragma once

// Question files as bytes, and writing them into a test's folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

using Record = QPair<QString, QString>; // question, answer

// UTF-8, each record ended by CR LF.
inline QByteArray questionFileBytes(const QList<Record> &records)
{
    QByteArray bytes;
    for (const Record &r : records)
        bytes += r.first.toUtf8() + '\t' + r.second.toUtf8() + "\r\n";
    return bytes;
}

// Records q1..qN with answers a1..aN.
inline QList<Record> numberedRecords(int count)
{
    QList<Record> records;
    for (int i = 1; i <= count; ++i)
        records.append({QStringLiteral("q%1").arg(i), QStringLiteral("a%1").arg(i)});
    return records;
}

// UTF-16 with its byte-order mark, as Windows Notepad saves "Unicode".
inline QByteArray utf16Bytes(const QString &text, QSysInfo::Endian order, bool withMark = true)
{
    QByteArray bytes = withMark ? QByteArray("\xFF\xFE") : QByteArray();
    bytes += QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    if (order == QSysInfo::BigEndian)
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

inline bool writeQuestionFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(folder).filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
