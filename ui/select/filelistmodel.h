#pragma once

// The entries of File1: one row per listed question file, shown by its
// displayName and keeping the bytes it is opened by. A whole listing goes in
// at once, so a folder of a hundred thousand files costs one list and no
// widget item per entry.

#include "drillfile/folderlisting.h"

#include <QAbstractListModel>

class FileListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // Where each row keeps the bytes of its name; its text is only what is shown.
    static constexpr int NameRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    void setFiles(QList<drillfile::ListedFile> files);
    // The row listing the file of that name, or -1.
    int rowOf(const QByteArray &name) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<drillfile::ListedFile> m_files;
};
