#include "ui/select/selectfile.h"

#include "drillfile/folderlisting.h"
#include "drillfile/paths.h"
#include "drillfile/shownname.h"
#include "ui/common/filedrop.h"
#include "ui/common/fonts.h"
#include "ui/common/twips.h"
#include "ui/common/workers.h"
#include "ui/select/filelistmodel.h"
#include "ui/select/selectfiletexts.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPromise>
#include <QSemaphore>
#include <QShowEvent>
#include <QtConcurrent>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <memory>

namespace {

// How long the window waits for its folder: an ordinary folder is read well
// within it, and so appears with the window, as if read on the window's
// thread; a huge one fills the list later, the window answering meanwhile.
// Short of a frame, with room for the list to take the names.
constexpr int ListingWaitMs = 10;

QString folderProblemReason(int error)
{
    if (error == EACCES || error == EPERM)
        return selectfiletext::FolderNoPermission;
    if (error == ENOENT || error == ENOTDIR)
        return selectfiletext::FolderNotFound;
    return selectfiletext::FolderUnreadable.arg(qt_error_string(error));
}

QString folderNoteText(const QString &what, const QString &folder)
{
    return what + u'\n' + folder + u'\n' + selectfiletext::FolderReadAgain;
}

// A note in the list's own box, where the names would be: the window keeps
// its design, and the prompt above stays the way to read the folder again.
QLabel *makeFolderNote(QWidget *box, const QString &objectName, const QString &accessibleName)
{
    auto *note = new QLabel(box);
    note->setObjectName(objectName);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setAccessibleName(accessibleName);
    box->layout()->addWidget(note);
    note->hide();
    return note;
}

// The window takes a drag of one file or folder, and nothing else.
void takeDrag(const std::optional<drillfile::NamedPath> &dragged, QDropEvent *event)
{
    if (dragged)
        ui::acceptAsCopy(event);
    else
        event->ignore();
}

} // namespace

SelectFile::SelectFile(const QByteArray &programFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folder(programFolder)
{
    setObjectName(QStringLiteral("SELECTFILE"));
    setWindowTitle(selectfiletext::Caption);
    setAccessibleName(selectfiletext::Caption);

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setAcceptDrops(true);

    m_prompt = new QLabel(selectfiletext::Prompt, this);
    m_prompt->setObjectName(QStringLiteral("Label1"));
    m_prompt->setAlignment(Qt::AlignCenter);
    m_prompt->setFont(ui::namedFont(ui::TimesFace, 13.5));
    QPalette whiteOnBlack = m_prompt->palette();
    whiteOnBlack.setColor(QPalette::Window, Qt::black);
    whiteOnBlack.setColor(QPalette::WindowText, Qt::white);
    m_prompt->setPalette(whiteOnBlack);
    m_prompt->setAutoFillBackground(true);
    m_prompt->setGeometry(ui::twipsToPixels(SelectLayout::Label1, this));
    m_prompt->setAccessibleName(selectfiletext::Prompt);
    m_prompt->setAccessibleDescription(selectfiletext::PromptDescription);
    m_prompt->installEventFilter(this);

    m_fileList = new QListView(this);
    m_fileList->setObjectName(QStringLiteral("File1"));
    // One row height for all: a huge folder is laid out without measuring each name.
    m_fileList->setUniformItemSizes(true);
    m_fileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fileList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_files = new FileListModel(m_fileList);
    m_fileList->setModel(m_files);
    m_fileList->setGeometry(ui::twipsToPixels(SelectLayout::File1, this));
    m_fileList->setAccessibleName(selectfiletext::ListName);
    m_fileList->setAccessibleDescription(selectfiletext::ListDescription);
    m_fileList->setToolTip(selectfiletext::ListToolTip);
    // Not itemActivated: some styles activate on a single click.
    connect(m_fileList, &QListView::doubleClicked, this, &SelectFile::choose);

    auto *noteLayout = new QVBoxLayout(m_fileList->viewport());
    noteLayout->setContentsMargins(3, 2, 3, 2);
    m_folderProblem = makeFolderNote(m_fileList->viewport(), QStringLiteral("FolderProblem"),
                                     selectfiletext::FolderProblemName);
    m_folderEmpty = makeFolderNote(m_fileList->viewport(), QStringLiteral("FolderEmpty"),
                                   selectfiletext::FolderEmptyName);
    m_folderProblem->installEventFilter(this);
    m_folderEmpty->installEventFilter(this);

    m_loadProgress = new QProgressBar(m_fileList->viewport());
    m_loadProgress->setObjectName(QStringLiteral("LoadProgress"));
    m_loadProgress->setAccessibleName(selectfiletext::LoadProgressName);
    noteLayout->addWidget(m_loadProgress, 0, Qt::AlignBottom);
    m_loadProgress->hide();
    m_fileList->installEventFilter(this);

    // A click on the prompt reads the folder again; the keyboard's way is F5.
    m_prompt->setCursor(Qt::PointingHandCursor);
    describeFolder();

    // A way to any folder without a terminal or a drag.
    const auto addKey = [this](const QKeySequence &key, Elsewhere what) {
        auto *action = new QAction(this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, what] { chooseElsewhere(what); });
        addAction(action);
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_O), Elsewhere::File);
    addKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), Elsewhere::Folder);

    setFocusProxy(m_fileList);
    m_fileList->setFocus();

    m_outer.place(this);

    connect(&m_listing, &QFutureWatcherBase::finished, this, &SelectFile::takeListing);
    listFolder();
}

SelectFile::~SelectFile() = default;

void SelectFile::listFolder()
{
    // A reading still under way saw the folder as it was before this one was
    // asked for; the watcher lets go of it unheard.
    const auto listed = std::make_shared<QSemaphore>();
    m_listing.setFuture(QtConcurrent::run(
        ui::workerPool(), [folder = m_folder, listed](QPromise<drillfile::FolderListing> &promise) {
            promise.addResult(drillfile::listQuestionFiles(folder));
            listed->release();
        }));
    m_listingFolder = true;
    if (listed->tryAcquire(1, ListingWaitMs))
        takeListing();
}

bool SelectFile::listingFolder() const
{
    return m_listingFolder;
}

void SelectFile::takeListing()
{
    // Taken already, when the listing came within the wait.
    if (!m_listingFolder)
        return;
    m_listingFolder = false;
    drillfile::FolderListing listing = m_listing.future().resultAt(0);
    showFolderNote(listing);
    // Read again, the list keeps the highlight on the same name, or puts it
    // on the first entry, so that Return chooses what the user sees. (The
    // list may also have taken the focus while still empty, before a huge
    // folder was read.)
    const QModelIndex current = m_fileList->currentIndex();
    const QByteArray highlighted =
        current.isValid() ? current.data(FileListModel::NameRole).toByteArray() : QByteArray();
    m_files->setFiles(std::move(listing.files));
    const int row = current.isValid() ? m_files->rowOf(highlighted) : -1;
    if (row >= 0)
        m_fileList->setCurrentIndex(m_files->index(row));
    else if (m_fileList->hasFocus() && m_files->rowCount() > 0)
        m_fileList->setCurrentIndex(m_files->index(0));
}

void SelectFile::showFolder(const QByteArray &folder)
{
    m_folder = folder;
    describeFolder();
    listFolder();
}

void SelectFile::describeFolder()
{
    const QString shown = drillfile::displayName(m_folder);
    m_prompt->setToolTip(shown);
    setAccessibleDescription(selectfiletext::Description.arg(shown));
}

void SelectFile::chooseElsewhere(Elsewhere what)
{
    // One dialog at a time, however fast the keys come.
    if (m_elsewhere)
        return;
    const bool file = what == Elsewhere::File;
    auto *dialog =
        new QFileDialog(this, file ? selectfiletext::OpenFileTitle : selectfiletext::OpenFolderTitle);
    m_elsewhere = dialog;
    dialog->setObjectName(QStringLiteral("OpenElsewhere"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Where the user is now. A folder whose name is not UTF-8 has no QString
    // form; the dialog then starts in its own default.
    dialog->setDirectory(QFile::decodeName(m_folder));
    if (file) {
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters({selectfiletext::QuestionFilesFilter, selectfiletext::AllFilesFilter});
    } else {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    }
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // As an address, which keeps the bytes of a name that is not UTF-8
        // where the dialog has them. Looked at afresh: the dialog's view may
        // be old. What is neither a file nor a folder is left, as a drop of it
        // would be.
        const QList<QUrl> chosen = result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>();
        const std::optional<drillfile::NamedPath> named =
            chosen.size() == 1 ? ui::localPath(chosen.first()) : std::nullopt;
        if (named)
            reportElsewhere(*named);
        // The window stays but for a file: the keys come back to the list,
        // whatever the window manager does with the keyboard as the dialog goes.
        if (!named || named->kind != drillfile::PathKind::File) {
            activateWindow();
            m_fileList->setFocus(Qt::ActiveWindowFocusReason);
        }
    });
    // Not exec(): without an event loop of its own the dialog goes with the
    // window if the window is unloaded while it is open.
    dialog->open();
}

void SelectFile::reportElsewhere(const drillfile::NamedPath &named)
{
    // After the event that brought it has ended: a file manager waits for the
    // end of its drop while a file loads, and a dialog is to close first.
    const QByteArray folder = named.folder;
    const QByteArray fileName = named.fileName;
    if (named.kind == drillfile::PathKind::File)
        QTimer::singleShot(0, this, [this, folder, fileName] { emit otherFileChosen(folder, fileName); });
    else
        QTimer::singleShot(0, this, [this, folder] { emit otherFolderChosen(folder); });
}

void SelectFile::choose(const QModelIndex &index)
{
    if (index.isValid())
        emit fileChosen(index.data(FileListModel::NameRole).toByteArray());
}

void SelectFile::showLoadProgress(const QByteArray &fileName, qint64 bytesRead, qint64 fileSize)
{
    setCursor(Qt::BusyCursor);
    const QString shown = drillfile::displayName(fileName);
    if (fileSize < 0 || bytesRead >= fileSize) {
        m_loadProgress->setRange(0, 0); // moves to and fro: working, amount unknown
        m_loadProgress->setAccessibleDescription(selectfiletext::LoadChecking.arg(shown));
    } else {
        // In KiB, as the bar counts in int.
        m_loadProgress->setRange(0, int(fileSize / 1024));
        m_loadProgress->setValue(int(bytesRead / 1024));
        m_loadProgress->setAccessibleDescription(selectfiletext::LoadReading.arg(shown).arg(fileSize));
    }
    m_loadProgress->show();
}

void SelectFile::hideLoadProgress()
{
    m_loadProgress->hide();
    m_loadProgress->reset();
    unsetCursor();
}

void SelectFile::showFolderNote(const drillfile::FolderListing &listing)
{
    m_folderError = listing.error;
    QLabel *shown = nullptr;
    QString what;
    if (listing.error != 0) {
        shown = m_folderProblem;
        what = folderProblemReason(listing.error);
    } else if (listing.files.isEmpty()) {
        shown = m_folderEmpty;
        what = selectfiletext::FolderEmpty;
    }
    for (QLabel *note : {m_folderProblem, m_folderEmpty}) {
        if (note != shown) {
            note->hide();
            note->clear();
        }
    }
    if (!shown)
        return;
    const QString folder = drillfile::displayName(m_folder);
    shown->setToolTip(folder);
    shown->setAccessibleDescription(folderNoteText(what, folder));
    shown->show();
    elideFolderNote(shown);
}

void SelectFile::elideFolderNote(QLabel *note)
{
    // A long path has no place to break: it keeps its start and its end, cut
    // to the width the label has once it is laid out. elidedText can
    // overshoot by a few pixels, so it is asked again for less until it fits.
    const QFontMetrics metrics = note->fontMetrics();
    const QString full = drillfile::displayName(m_folder);
    const int width = note->contentsRect().width();
    QString folder = full;
    for (int asked = width; asked > 0 && metrics.horizontalAdvance(folder) > width; --asked)
        folder = metrics.elidedText(full, Qt::ElideMiddle, asked);
    const QString what =
        note == m_folderProblem ? folderProblemReason(m_folderError) : selectfiletext::FolderEmpty;
    note->setText(folderNoteText(what, folder));
}

void SelectFile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_outer.fitOnceFramed(this);
    m_fileList->setFocus(Qt::ActiveWindowFocusReason);
}

bool SelectFile::event(QEvent *event)
{
    // A window manager tells the frame only after the window is mapped; the
    // first move or resize after that is when the outer size can be kept.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        const bool handled = QWidget::event(event);
        if (isVisible())
            m_outer.fitOnceFramed(this);
        return handled;
    }
    return QWidget::event(event);
}

void SelectFile::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

bool SelectFile::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_folderProblem || watched == m_folderEmpty) && event->type() == QEvent::Resize
        && !static_cast<QWidget *>(watched)->isHidden())
        elideFolderNote(static_cast<QLabel *>(watched));
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == m_fileList && keyEvent) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A Return still held from the window before (or from a refused file's
        // box) must not choose for the user.
        const bool fresh = !m_fileListRepeats.repeats(key) && event->type() == QEvent::KeyPress;
        const bool choosing = fresh && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (choosing && m_fileList->currentIndex().isValid()) {
            choose(m_fileList->currentIndex());
            return true;
        }
        // File1 is the one control that takes the keyboard, so this is F5
        // anywhere in the window; a held F5 reads once.
        if (fresh && key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            listFolder();
            return true;
        }
    }
    if (watched == m_prompt && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_prompt->rect().contains(mouse->position().toPoint()))
            listFolder();
    }
    return QWidget::eventFilter(watched, event);
}

void SelectFile::dragEnterEvent(QDragEnterEvent *event)
{
    takeDrag(m_dragged.enter(event->mimeData()), event);
}

void SelectFile::dragMoveEvent(QDragMoveEvent *event)
{
    takeDrag(m_dragged.path(), event);
}

void SelectFile::dropEvent(QDropEvent *event)
{
    const std::optional<drillfile::NamedPath> dropped = ui::droppedPath(event->mimeData());
    if (!dropped || !ui::acceptAsCopy(event)) {
        event->ignore();
        return;
    }
    reportElsewhere(*dropped);
}
