#pragma once

// The window operations the two windows hand over by: show loads on demand and
// is modeless; unload destroys a window (safe from its own handlers); the
// program ends when no window is left.

#include "drillfile/questionfile.h"
#include "engine/drillstate.h"
#include "engine/randomsource.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

class FileLoader;
class MainForm;
class SelectFile;

class WindowManager final : public QObject {
    Q_OBJECT
public:
    WindowManager(DrillState &state, RandomSource &random, QByteArray programFolder,
                  QObject *parent = nullptr);
    ~WindowManager() override;

    // Program start: shows MAINFORM, whose load step hands over to SELECTFILE
    // while no file has been chosen.
    void start();
    // Program start on a question file of the folder (named on the command
    // line): drills it at once, or lists the folder with the refusal, as a
    // choice of it does.
    void startDrilling(const QByteArray &fileName);

    void showMainForm();
    void showSelectFile();
    void unloadMainForm();
    void unloadSelectFile();

    // The loaded windows, or null.
    MainForm *mainForm() const;
    SelectFile *selectFile() const;
    // Whether a chosen file is being read, before MAINFORM is shown with it.
    bool loadingFile() const;

signals:
    void noWindowLeft(); // the application quits on it

private:
    void loadMainForm(std::optional<drillfile::Loaded> file);
    void handOver(const QByteArray &fileName); // SELECTFILE's double-click
    void fileLoaded();
    void abandonLoad();
    void reopen();     // "開く"
    void endProgram(); // "終了"
    // A file or folder from outside the list (dropped, or chosen in the file
    // dialog); its folder is the one listed from then on. On SELECTFILE a
    // file is chosen and a folder listed; a file dropped on MAINFORM is "開く"
    // and then that choice.
    void chooseElsewhere(const QByteArray &folder, const QByteArray &fileName);
    void listElsewhere(const QByteArray &folder);
    void reopenDropped(const QByteArray &folder, const QByteArray &fileName);
    void retire(QWidget *window);
    // Run after the current event: ends the program once neither window is loaded.
    void checkWindowsLeft();
    void reportNoWindowLeft();

    DrillState &m_state;
    RandomSource &m_random;
    QByteArray m_folder; // the folder listed, as the file system gives it
    QPointer<MainForm> m_mainForm;
    QPointer<SelectFile> m_selectFile;
    FileLoader *m_load = nullptr;        // the chosen file while it loads
    QList<QPointer<QWidget>> m_unloaded; // waiting for their deferred delete
    bool m_noWindowReported = false;
};
