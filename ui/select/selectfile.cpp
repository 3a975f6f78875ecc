#include "selectfile.h"

#include "filenames.h"
#include "uicommon.h"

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

QString folderProblemText(int error, const QString &folder)
{
    QString reason;
    if (error == EACCES || error == EPERM)
        reason = QStringLiteral("フォルダーを読む権限がありません。");
    else if (error == ENOENT || error == ENOTDIR)
        reason = QStringLiteral("フォルダーが見つかりません。");
    else
        reason = QStringLiteral("フォルダーを読めません（%1）。").arg(qt_error_string(error));
    return reason + u'\n' + folder + u'\n' + QStringLiteral("上の文字のクリックで読み直します。");
}

} // namespace

SelectFile::SelectFile(const QByteArray &programFolder, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folder(programFolder)
{
    setObjectName(QStringLiteral("SELECTFILE"));
    setWindowTitle(QStringLiteral("SELECT VL FILE"));
    setAccessibleName(QStringLiteral("SELECT VL FILE"));
    setAccessibleDescription(QStringLiteral("Lists the question files of the program's folder"));

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    Label1 = new QLabel(QStringLiteral("PLEASE SELECT VL FILE."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(ui::namedFont(QStringLiteral("Times New Roman"), 13.5));
    QPalette whiteOnBlack = Label1->palette();
    whiteOnBlack.setColor(QPalette::Window, Qt::black);
    whiteOnBlack.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(whiteOnBlack);
    Label1->setAutoFillBackground(true);
    Label1->setGeometry(ui::twipsToPixels(QRect(120, 120, 3495, 375), this));
    Label1->setAccessibleName(QStringLiteral("PLEASE SELECT VL FILE."));
    Label1->setAccessibleDescription(QStringLiteral("Click to read the folder again"));
    Label1->installEventFilter(this);

    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    File1->setGeometry(ui::twipsToPixels(QRect(120, 720, 3495, 1110), this));
    File1->setAccessibleName(QStringLiteral("Question files"));
    File1->setAccessibleDescription(
        QStringLiteral("Double-click a file or press Enter to start its drill; "
                       "arrow keys move the highlight"));
    // Not itemActivated: some styles activate on a single click.
    connect(File1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { choose(item); });

    // Inside the list's own box, where the names would be: the window keeps
    // its design, and the prompt above stays the way to read the folder again.
    m_folderProblem = new QLabel(File1->viewport());
    m_folderProblem->setObjectName(QStringLiteral("FolderProblem"));
    m_folderProblem->setTextFormat(Qt::PlainText);
    m_folderProblem->setWordWrap(true);
    m_folderProblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_folderProblem->setAccessibleName(QStringLiteral("Folder problem"));
    auto *problemLayout = new QVBoxLayout(File1->viewport());
    problemLayout->setContentsMargins(3, 2, 3, 2);
    problemLayout->addWidget(m_folderProblem);
    m_folderProblem->hide();
    m_folderProblem->installEventFilter(this);
    File1->installEventFilter(this);

    setFocusProxy(File1);
    File1->setFocus();

    // The frame is not known before the window is shown: the client area takes
    // the whole outer size until fitOuterSize takes the frame off.
    const QRect outer = ui::twipsToPixels(QRect(4050, 2730, 3795, 2040), this);
    move(outer.topLeft());
    resize(outer.size());

    listFolder();
}

void SelectFile::listFolder()
{
    const drillfile::FolderListing listing = drillfile::listQuestionFiles(m_folder);
    File1->clear();
    for (const drillfile::ListedFile &file : listing.files) {
        auto *item = new QListWidgetItem(file.shown, File1);
        item->setData(NameRole, file.name);
    }
    showFolderProblem(listing.error);
}

void SelectFile::choose(const QListWidgetItem *item)
{
    emit fileChosen(item->data(NameRole).toByteArray());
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
    fitOuterSize();
    File1->setFocus(Qt::ActiveWindowFocusReason);
}

bool SelectFile::event(QEvent *event)
{
    // A window manager tells the frame only after the window is mapped; the
    // first move or resize after that is when the outer size can be kept.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        const bool handled = QWidget::event(event);
        if (isVisible())
            fitOuterSize();
        return handled;
    }
    return QWidget::event(event);
}

void SelectFile::fitOuterSize()
{
    if (m_outerSizeFitted)
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return;
    m_outerSizeFitted = true;
    // A title bar taller than the design's would cut off the bottom of File1:
    // the client area keeps room for it and the margin Label1 has above it.
    const int minWidth = ui::twipsToPixels(120 + 3495 + 120, this, Qt::Horizontal);
    const int minHeight = ui::twipsToPixels(720 + 1110 + 120, this, Qt::Vertical);
    resize(qMax(ui::twipsToPixels(3795, this, Qt::Horizontal) - frame.width(), minWidth),
           qMax(ui::twipsToPixels(2040, this, Qt::Vertical) - frame.height(), minHeight));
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
        if (choosing && File1->currentItem()) {
            choose(File1->currentItem());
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
