#include "app/windowmanager.h"

#include "app/fileloader.h"

#include "ui/common/fonts.h"
#include "ui/common/messagebox.h"
#include "ui/common/refusalmessage.h"
#include "ui/main/mainform.h"
#include "ui/select/selectfile.h"

#include <QTimer>

WindowManager::WindowManager(Drill &drill, QByteArray programFolder, QObject *parent)
    : QObject(parent), m_drill(drill), m_folder(std::move(programFolder))
{
}

WindowManager::~WindowManager()
{
    abandonLoad();
    // Windows unloaded during the last event may still wait for their deferred
    // delete, which no event loop will run any more.
    delete m_mainForm.data();
    delete m_selectFile.data();
    for (const QPointer<QWidget> &window : std::as_const(m_unloaded))
        delete window.data();
}

MainForm *WindowManager::mainForm() const
{
    return m_mainForm;
}

SelectFile *WindowManager::selectFile() const
{
    return m_selectFile;
}

bool WindowManager::loadingFile() const
{
    return m_load != nullptr;
}

void WindowManager::start()
{
    showMainForm();
}

void WindowManager::startDrilling(const QByteArray &fileName)
{
    handOver(fileName);
}

void WindowManager::showMainForm()
{
    if (m_mainForm) {
        m_mainForm->show();
        return;
    }
    if (m_drill.fileChosen()) {
        loadChosenFile();
        return;
    }
    // Without a chosen file the window would be loaded only to hand over to
    // SELECTFILE and be unloaded unseen; its load step runs without it.
    m_drill.load(MainForm::designMode());
    showSelectFile();
}

void WindowManager::showDrill(drillfile::Records records)
{
    if (m_mainForm) {
        m_mainForm->show();
        return;
    }
    // Its load step starts the drill on the file before the window is displayed.
    auto *form = new MainForm(m_drill, std::move(records));
    m_mainForm = form;
    connect(form, &MainForm::openRequested, this, &WindowManager::reopen);
    connect(form, &MainForm::endRequested, this, &WindowManager::endProgram);
    connect(form, &MainForm::closed, this, &WindowManager::unloadMainForm);
    connect(form, &MainForm::fileDropped, this, &WindowManager::reopenDropped);
    m_noWindowReported = false;
    form->show();
    form->activateWindow();
}

void WindowManager::refuse(const drillfile::Loaded &file)
{
    // The drill in memory stays as it was; MAINFORM is never loaded with it.
    const QString message = ui::refusalMessage(m_drill.state().DrillFileName, file);
    unloadMainForm();
    // Back at a freshly listed SELECTFILE, whichever window asked.
    unloadSelectFile();
    showSelectFile();
    // Posted: the box's own event loop runs the deferred deletes of the
    // windows just unloaded, so the double-click handler of the old
    // SELECTFILE must have returned first.
    SelectFile *owner = m_selectFile;
    QTimer::singleShot(0, owner, [owner, message] { ui::showMessage(owner, message); });
}

void WindowManager::showSelectFile()
{
    if (!m_selectFile) {
        auto *select = new SelectFile(m_folder);
        m_selectFile = select;
        connect(select, &SelectFile::fileChosen, this, &WindowManager::handOver);
        connect(select, &SelectFile::closed, this, &WindowManager::unloadSelectFile);
        connect(select, &SelectFile::otherFileChosen, this, &WindowManager::chooseElsewhere);
        connect(select, &SelectFile::otherFolderChosen, this, &WindowManager::listElsewhere);
    }
    m_noWindowReported = false;
    m_selectFile->show();
    m_selectFile->activateWindow();
}

void WindowManager::unloadMainForm()
{
    MainForm *form = m_mainForm;
    if (!form)
        return;
    m_mainForm = nullptr;
    form->hide();
    form->stopTimers();
    disconnect(form, nullptr, this, nullptr);
    retire(form);
}

void WindowManager::unloadSelectFile()
{
    SelectFile *select = m_selectFile;
    if (!select)
        return;
    // Its choice is no longer wanted.
    abandonLoad();
    m_selectFile = nullptr;
    select->hide();
    disconnect(select, nullptr, this, nullptr);
    retire(select);
}

void WindowManager::retire(QWidget *window)
{
    // Deferred, as the window may be unloading itself from one of its handlers.
    window->deleteLater();
    m_unloaded.removeAll(nullptr);
    m_unloaded.append(window);
    QTimer::singleShot(0, this, &WindowManager::checkWindowsLeft);
}

void WindowManager::handOver(const QByteArray &fileName)
{
    // One file at a time: a choice while one loads is ignored.
    if (m_load)
        return;
    m_drill.chooseFile(fileName);
    loadChosenFile();
}

void WindowManager::loadChosenFile()
{
    // MAINFORM is loaded with the file read off the window's thread, and
    // shown once it is there.
    // Before the worker asks for any face.
    ui::installFontSubstitutions();
    const auto prepareFonts = [](const drillfile::Loaded &file) {
        MainForm::prepareFieldFonts(file.records.questions.text());
    };
    const QByteArray fileName = m_drill.state().DrillFileName;
    m_load = new FileLoader(m_folder, fileName, prepareFonts, this);
    connect(m_load, &FileLoader::stillLoading, this, [this, fileName](qint64 bytesRead, qint64 fileSize) {
        if (m_selectFile)
            m_selectFile->showLoadProgress(fileName, bytesRead, fileSize);
    });
    connect(m_load, &FileLoader::finished, this, &WindowManager::fileLoaded);
    m_load->start();
}

void WindowManager::fileLoaded()
{
    FileLoader *load = m_load;
    m_load = nullptr;
    drillfile::Loaded file = load->take();
    load->deleteLater(); // it is emitting
    QPointer<SelectFile> chooser = m_selectFile;
    if (chooser)
        chooser->hideLoadProgress();
    if (file.problem == drillfile::Problem::None)
        showDrill(std::move(file.records));
    else
        refuse(file);
    // A refused file has already replaced the chooser by a fresh SELECTFILE.
    if (m_selectFile == chooser)
        unloadSelectFile();
}

void WindowManager::abandonLoad()
{
    // The worker runs on to its end unwatched and frees its result itself.
    delete m_load;
    m_load = nullptr;
}

void WindowManager::reopen()
{
    unloadMainForm();
    unloadSelectFile();
    showSelectFile();
}

void WindowManager::chooseElsewhere(const QByteArray &folder, const QByteArray &fileName)
{
    m_folder = folder;
    handOver(fileName);
}

void WindowManager::listElsewhere(const QByteArray &folder)
{
    m_folder = folder;
    if (m_selectFile)
        m_selectFile->showFolder(folder);
}

void WindowManager::reopenDropped(const QByteArray &folder, const QByteArray &fileName)
{
    // "開く" and then the choice, without showing SELECTFILE only to unload it
    // again; a refused file still ends at a fresh one.
    unloadMainForm();
    unloadSelectFile();
    chooseElsewhere(folder, fileName);
}

void WindowManager::endProgram()
{
    unloadMainForm();
    unloadSelectFile();
    reportNoWindowLeft();
}

void WindowManager::checkWindowsLeft()
{
    // Only the program's two windows count: a modal box on its own is no reason
    // to go on, and no reason to stop while one of them is still loaded. A
    // file still loading (named on the command line, or dropped on MAINFORM)
    // brings its window when it is there.
    if (!m_mainForm && !m_selectFile && !m_load)
        reportNoWindowLeft();
}

void WindowManager::reportNoWindowLeft()
{
    if (m_noWindowReported)
        return;
    m_noWindowReported = true;
    emit noWindowLeft();
}
