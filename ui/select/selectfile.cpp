#include "ui/select/selectfile.h"

#include "drillfile/filenames.h"
#include "ui/common/uicommon.h"
#include "ui/select/selectfiletexts.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cerrno>

namespace {

// Where each entry keeps the bytes of its name; its text is only what is shown.
constexpr int NameRole = Qt::UserRole;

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

    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    File1->setGeometry(ui::twipsToPixels(SelectLayout::File1, this));
    File1->setAccessibleName(selectfiletext::ListName);
    File1->setAccessibleDescription(selectfiletext::ListDescription);
    // Not itemActivated: some styles activate on a single click.
    connect(File1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { choose(item); });

    auto *noteLayout = new QVBoxLayout(File1->viewport());
    noteLayout->setContentsMargins(3, 2, 3, 2);
    m_folderProblem =
        makeFolderNote(File1->viewport(), QStringLiteral("FolderProblem"), selectfiletext::FolderProblemName);
    m_folderEmpty =
        makeFolderNote(File1->viewport(), QStringLiteral("FolderEmpty"), selectfiletext::FolderEmptyName);
    m_folderProblem->installEventFilter(this);
    m_folderEmpty->installEventFilter(this);
    File1->installEventFilter(this);

    // A click on the prompt reads the folder again; the keyboard's way is F5.
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setToolTip(drillfile::displayName(m_folder));

    setFocusProxy(File1);
    File1->setFocus();

    m_outer.place(this);

    listFolder();
}

void SelectFile::listFolder()
{
    // Read again, the list keeps the highlight on the same name, or puts it
    // on the first entry, so that Return chooses what the user sees.
    const QListWidgetItem *current = File1->currentItem();
    const QByteArray highlighted = current ? current->data(NameRole).toByteArray() : QByteArray();
    const drillfile::FolderListing listing = drillfile::listQuestionFiles(m_folder);
    File1->clear();
    for (const drillfile::ListedFile &file : listing.files) {
        auto *item = new QListWidgetItem(file.shown, File1);
        item->setData(NameRole, file.name);
        if (current && file.name == highlighted)
            File1->setCurrentItem(item);
    }
    if (!File1->currentItem() && File1->hasFocus() && File1->count() > 0)
        File1->setCurrentRow(0);
    showFolderNote(listing);
}

void SelectFile::choose(const QListWidgetItem *item)
{
    emit fileChosen(item->data(NameRole).toByteArray());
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
    if ((watched == m_folderProblem || watched == m_folderEmpty) && event->type() == QEvent::Resize
        && !static_cast<QWidget *>(watched)->isHidden())
        elideFolderNote(static_cast<QLabel *>(watched));
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == File1 && keyEvent) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A Return still held from the window before (or from a refused file's
        // box) must not choose for the user.
        const bool fresh = !m_file1Repeats.repeats(key) && event->type() == QEvent::KeyPress;
        const bool choosing = fresh && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (choosing && File1->currentItem()) {
            choose(File1->currentItem());
            return true;
        }
        // File1 is the one control that takes the keyboard, so this is F5
        // anywhere in the window; a held F5 reads once.
        if (fresh && key->key() == Qt::Key_F5 && key->modifiers() == Qt::NoModifier) {
            listFolder();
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
