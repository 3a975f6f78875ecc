#pragma once

// SELECTFILE, the small window that lists the question files of the program's
// folder. It only reports the choice (a double-click, or Return on the
// highlighted entry); the hand-over is the application's. The folder and the
// names are the file system's bytes (drillfile/filenames.h); a folder that
// cannot be read is explained inside File1 (FolderProblem), and one without a
// question file says so there (FolderEmpty).

#include "drillfile/filenames.h"
#include "ui/common/uicommon.h"
#include "ui/select/selectlayout.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

class SelectFile final : public QWidget {
    Q_OBJECT
public:
    explicit SelectFile(const QByteArray &programFolder, QWidget *parent = nullptr);

    // Reads the folder afresh (on load, on a click on Label1 and on F5).
    void listFolder();

signals:
    void fileChosen(const QByteArray &fileName); // the bare name chosen, as listed
    void closed();                               // closed by its frame

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(const QListWidgetItem *item);
    void showFolderNote(const drillfile::FolderListing &listing);
    void elideFolderNote(QLabel *note);

    QByteArray m_folder;
    ui::OuterGeometry m_outer{SelectLayout::Outer, SelectLayout::MinClient};
    ui::KeyRepeats m_file1Repeats;
    QLabel *Label1 = nullptr;
    QListWidget *File1 = nullptr;
    QLabel *m_folderProblem = nullptr;
    QLabel *m_folderEmpty = nullptr;
    int m_folderError = 0; // errno of the last reading of the folder
};
