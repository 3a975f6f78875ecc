/*
 * Serves a flat, read-only list that is replaced as a whole, with each row giving its shown text
 * and its name bytes under separate roles.
 */
#include "ui/select/filelistmodel.h"

void FileListModel::setFiles(QList<drillfile::ListedFile> files)
{
    // The reset invalidates the view's indexes, so a caller keeping the highlight reads its name
    // first and finds it again with rowOf().
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
}

int FileListModel::rowOf(const QByteArray &name) const
{
    // A linear scan by exact bytes; the first match wins.
    for (qsizetype row = 0; row < m_files.size(); ++row)
        if (m_files[row].name == name)
            return int(row);
    return -1;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent counts none.
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const drillfile::ListedFile &file = m_files.at(index.row());
    switch (role) {
    case Qt::DisplayRole: // also what a screen reader reads
        return file.shown;
    case NameRole:
        return file.name;
    default:
        return {};
    }
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    // As a list widget's items: selectable and enabled, never edited or dragged.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
