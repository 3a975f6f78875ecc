#include "ui/select/selectfile.h"

#include "drillfile/filenames.h"
#include "ui/common/filedrop.h"
#include "ui/common/uicommon.h"
#include "ui/select/filelistmodel.h"
#include "ui/select/folderreader.h"
#include "ui/select/selectfiletexts.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QProgressBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

namespace {

// How long the window waits for its folder: an ordinary folder is read well
// within it, and so appears with the window, as if read on the window's
// thread; a huge one fills the list later, the window answering meanwhile.
constexpr int ListingWaitMs = 30;
constexpr int ListingPollMs = 15;

QString folderProblemText(int error, const QString &folder)
{
    QString reason;
    if (error == EACCES || error == EPERM)
        reason = selectfiletext::FolderNoPermission;
    else if (error == ENOENT || error == ENOTDIR)
        reason = selectfiletext::FolderNotFound;
    else
        reason = selectfiletext::FolderUnreadable.arg(qt_error_string(error));
    return reason + u'\n' + folder + u'\n' + selectfiletext::FolderReadAgain;
}

// The window takes a drag of one file or folder, and nothing else.
void takeDrag(QDropEvent *event)
{
    if (ui::droppedPath(event->mimeData()))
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
    setAccessibleDescription(selectfiletext::Description);

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    setAcceptDrops(true);

    Label1 = new QLabel(selectfiletext::Prompt, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::namedFont(ui::TimesFace, 13.5));
    QPalette whiteOnBlack = Label1->palette();
    whiteOnBlack.setColor(QPalette::Window, Qt::black);
    whiteOnBlack.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(whiteOnBlack);
    Label1->setAutoFillBackground(true);
    Label1->setGeometry(ui::twipsToPixels(SelectLayout::Label1, this));
    Label1->setAccessibleName(selectfiletext::Prompt);
    Label1->setAccessibleDescription(selectfiletext::PromptDescription);
    Label1->installEventFilter(this);

    File1 = new QListView(this);
    File1->setObjectName(QStringLiteral("File1"));
    // One row height for all: a huge folder is laid out without measuring each name.
    File1->setUniformItemSizes(true);
    File1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_files = new FileListModel(File1);
    File1->setModel(m_files);
    File1->setGeometry(ui::twipsToPixels(SelectLayout::File1, this));
    File1->setAccessibleName(selectfiletext::ListName);
    File1->setAccessibleDescription(selectfiletext::ListDescription);
    // Not itemActivated: some styles activate on a single click.
    connect(File1, &QListView::doubleClicked, this, &SelectFile::choose);

    // Inside the list's own box, where the names would be: the window keeps
    // its design, and the prompt above stays the way to read the folder again.
    m_folderProblem = new QLabel(File1->viewport());
    m_folderProblem->setObjectName(QStringLiteral("FolderProblem"));
    m_folderProblem->setTextFormat(Qt::PlainText);
    m_folderProblem->setWordWrap(true);
    m_folderProblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_folderProblem->setAccessibleName(selectfiletext::FolderProblemName);
    auto *problemLayout = new QVBoxLayout(File1->viewport());
    problemLayout->setContentsMargins(3, 2, 3, 2);
    problemLayout->addWidget(m_folderProblem);
    m_folderProblem->hide();
    m_folderProblem->installEventFilter(this);

    m_loadProgress = new QProgressBar(File1->viewport());
    m_loadProgress->setObjectName(QStringLiteral("LoadProgress"));
    m_loadProgress->setAccessibleName(selectfiletext::LoadProgressName);
    problemLayout->addWidget(m_loadProgress, 0, Qt::AlignBottom);
    m_loadProgress->hide();
    File1->installEventFilter(this);

    setFocusProxy(File1);
    File1->setFocus();

    m_outer.place(this);

    m_listingPoll.setInterval(ListingPollMs);
    connect(&m_listingPoll, &QTimer::timeout, this, [this] {
        if (m_reader->waitFor(0))
            takeListing();
    });
    listFolder();
}

SelectFile::~SelectFile() = default;

void SelectFile::listFolder()
{
    // A reading still under way saw the folder as it was before this one was asked for.
    m_reader = std::make_unique<FolderReader>(m_folder);
    if (m_reader->waitFor(ListingWaitMs))
        takeListing();
    else
        m_listingPoll.start();
}

bool SelectFile::listingFolder() const
{
    return m_reader != nullptr;
}

void SelectFile::takeListing()
{
    m_listingPoll.stop();
    drillfile::FolderListing listing = m_reader->take();
    m_reader.reset();
    m_files->setFiles(std::move(listing.files));
    // The list took the focus while still empty, so the first entry did not
    // become the current one, as it does when the list has entries by then:
    // Return would choose nothing.
    if (m_firstListing && File1->hasFocus() && !File1->currentIndex().isValid() && m_files->rowCount() > 0)
        File1->selectionModel()->setCurrentIndex(m_files->index(0), QItemSelectionModel::NoUpdate);
    m_firstListing = false;
    showFolderProblem(listing.error);
}

void SelectFile::showFolder(const QByteArray &folder)
{
    m_folder = folder;
    listFolder();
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

void SelectFile::showFolderProblem(int error)
{
    m_folderError = error;
    if (error == 0) {
        m_folderProblem->hide();
        m_folderProblem->clear();
        return;
    }
    const QString folder = drillfile::displayName(m_folder);
    m_folderProblem->setToolTip(folder);
    m_folderProblem->setAccessibleDescription(folderProblemText(error, folder));
    m_folderProblem->show();
    elideFolderProblem();
}

void SelectFile::elideFolderProblem()
{
    // A long path has no place to break: it keeps its start and its end, cut
    // to the width the label has once it is laid out. elidedText can
    // overshoot by a few pixels, so it is asked again for less until it fits.
    const QFontMetrics metrics = m_folderProblem->fontMetrics();
    const QString full = drillfile::displayName(m_folder);
    const int width = m_folderProblem->contentsRect().width();
    QString folder = full;
    for (int asked = width; asked > 0 && metrics.horizontalAdvance(folder) > width; --asked)
        folder = metrics.elidedText(full, Qt::ElideMiddle, asked);
    m_folderProblem->setText(folderProblemText(m_folderError, folder));
}

void SelectFile::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_outer.fitOnceFramed(this);
    File1->setFocus(Qt::ActiveWindowFocusReason);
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
    if (watched == m_folderProblem && event->type() == QEvent::Resize && m_folderError != 0)
        elideFolderProblem();
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == File1 && keyEvent) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A Return still held from the window before (or from a refused file's
        // box) must not choose for the user.
        const bool fresh = !m_file1Repeats.repeats(key) && event->type() == QEvent::KeyPress;
        const bool choosing = fresh && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (choosing && File1->currentIndex().isValid()) {
            choose(File1->currentIndex());
            return true;
        }
    }
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && Label1->rect().contains(mouse->position().toPoint()))
            listFolder();
    }
    return QWidget::eventFilter(watched, event);
}

void SelectFile::dragEnterEvent(QDragEnterEvent *event)
{
    takeDrag(event);
}

void SelectFile::dragMoveEvent(QDragMoveEvent *event)
{
    takeDrag(event);
}

void SelectFile::dropEvent(QDropEvent *event)
{
    const std::optional<drillfile::NamedPath> dropped = ui::droppedPath(event->mimeData());
    if (!dropped || !ui::acceptAsCopy(event)) {
        event->ignore();
        return;
    }
    // After the drop: the file manager waits for its end while a file loads.
    const QByteArray folder = dropped->folder;
    const QByteArray fileName = dropped->fileName;
    if (dropped->kind == drillfile::PathKind::File)
        QTimer::singleShot(0, this, [this, folder, fileName] { emit fileDropped(folder, fileName); });
    else
        QTimer::singleShot(0, this, [this, folder] { emit folderDropped(folder); });
}
