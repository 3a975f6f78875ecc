#pragma once

// SELECTFILE, the small window that lists the question files of the program's
// folder. It only reports the choice (a double-click, or Return on the
// highlighted entry); the hand-over is the application's.

#include "uicommon.h"

#include <QWidget>

class QLabel;
class QListWidget;

class SelectFile final : public QWidget {
    Q_OBJECT
public:
    explicit SelectFile(const QString &programFolder, QWidget *parent = nullptr);

    // Reads the folder afresh (on load and on a click on Label1).
    void pointAtProgramFolder();

signals:
    void fileChosen(const QString &fileName); // the bare name double-clicked or entered
    void closed();                            // closed by its frame

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keeps the outer size (frame included) once the frame is known.
    void fitOuterSize();

    QString m_folder;
    bool m_outerSizeFitted = false;
    ui::KeyRepeats m_file1Repeats;
    QLabel *Label1 = nullptr;
    QListWidget *File1 = nullptr;
};
