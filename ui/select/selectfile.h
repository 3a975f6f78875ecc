#pragma once

// SELECTFILE, the small window that lists the question files of the program's
// folder. It only reports the choice (a double-click, or Return on the
// highlighted entry, or a file dropped on the window or chosen in the file
// dialog); the hand-over is the application's. The folder and the names are the file system's bytes
// (drillfile/shownname.h); a folder that cannot be read is explained inside
// File1 (FolderProblem), and one without a question file says so there
// (FolderEmpty).

#include "drillfile/folderlisting.h"
#include "drillfile/paths.h"
#include "ui/common/filedrop.h"
#include "ui/common/keyrepeats.h"
#include "ui/common/windowplacement.h"
#include "ui/select/selectlayout.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QWidget>

class FileListModel;
class QLabel;
class QFileDialog;
class QListView;
class QModelIndex;
class QProgressBar;

class SelectFile final : public QWidget {
    Q_OBJECT
public:
    explicit SelectFile(const QByteArray &programFolder, QWidget *parent = nullptr);
    ~SelectFile() override;

    // Reads the folder afresh (on load, on a click on Label1 and on F5). The
    // list shows it at once unless the folder takes long to read; then the
    // list fills when it is read (see listingFolder).
    void listFolder();
    // Lists another folder from now on.
    void showFolder(const QByteArray &folder);
    bool listingFolder() const;

    // A chosen file that takes a while to load: a busy cursor and a bar by
    // bytes inside File1's box. fileSize -1 is not known yet; bytesRead equal
    // to fileSize is decoding and checking, which tell no progress.
    void showLoadProgress(const QByteArray &fileName, qint64 bytesRead, qint64 fileSize);
    void hideLoadProgress();

signals:
    void fileChosen(const QByteArray &fileName); // the bare name chosen, as listed
    void closed();                               // closed by its frame
    // From outside the list: dropped on the window (after the drop has ended)
    // or chosen in the file dialog. A file, to be opened as a choice is, and a
    // folder, to be listed.
    void otherFileChosen(const QByteArray &folder, const QByteArray &fileName);
    void otherFolderChosen(const QByteArray &folder);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Elsewhere { File, Folder };
    void choose(const QModelIndex &index);
    // The desktop's file dialog (Ctrl+O for a file, Ctrl+Shift+O for a folder).
    void chooseElsewhere(Elsewhere what);
    // Reports a file or folder from outside the list once the event that
    // brought it is over.
    void reportElsewhere(const drillfile::NamedPath &named);
    void describeFolder();
    void takeListing();
    void showFolderNote(const drillfile::FolderListing &listing);
    void elideFolderNote(QLabel *note);

    QByteArray m_folder;
    ui::OuterGeometry m_outer{SelectLayout::Outer, SelectLayout::MinClient};
    ui::KeyRepeats m_fileListRepeats;
    ui::DraggedPath m_dragged;
    QLabel *m_prompt = nullptr;      // objectName Label1
    QListView *m_fileList = nullptr; // objectName File1
    FileListModel *m_files = nullptr;
    QLabel *m_folderProblem = nullptr;
    QLabel *m_folderEmpty = nullptr;
    QProgressBar *m_loadProgress = nullptr;
    int m_folderError = 0; // errno of the last reading of the folder
    // The folder's listing, while m_listingFolder; a new reading drops the one before.
    QFutureWatcher<drillfile::FolderListing> m_listing;
    bool m_listingFolder = false;
    QPointer<QFileDialog> m_elsewhere; // while it is open
};
