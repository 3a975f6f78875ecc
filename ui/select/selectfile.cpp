#include "selectfile.h"

#include "uicommon.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QShowEvent>

#include <algorithm>

namespace {

// Bare names of the question files in the folder: regular files (or links to
// them) whose names end in ".txt" in any letter case, never folders, FIFOs,
// sockets, devices or dangling links.
QStringList questionFileNames(const QString &folder)
{
    const QDir dir(folder);
    QStringList names;
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files);
    for (const QFileInfo &entry : entries) {
        // QDir::Files without QDir::System already leaves the special files
        // out; isFile() also follows a link to be sure it ends at a regular file.
        if (entry.isFile() && entry.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            names.append(entry.fileName());
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = QString::compare(a, b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace

SelectFile::SelectFile(const QString &programFolder, QWidget *parent)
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
            [this](QListWidgetItem *item) { emit fileChosen(item->text()); });
    File1->installEventFilter(this);

    setFocusProxy(File1);
    File1->setFocus();

    // The frame is not known before the window is shown: the client area takes
    // the whole outer size until fitOuterSize takes the frame off.
    const QRect outer = ui::twipsToPixels(QRect(4050, 2730, 3795, 2040), this);
    move(outer.topLeft());
    resize(outer.size());

    pointAtProgramFolder();
}

void SelectFile::pointAtProgramFolder()
{
    File1->clear();
    File1->addItems(questionFileNames(m_folder));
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
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == File1 && keyEvent) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A Return still held from the window before (or from a refused file's
        // box) must not choose for the user.
        const bool fresh = !m_file1Repeats.repeats(key) && event->type() == QEvent::KeyPress;
        const bool choosing = fresh && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
        if (choosing && File1->currentItem()) {
            emit fileChosen(File1->currentItem()->text());
            return true;
        }
    }
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && Label1->rect().contains(mouse->position().toPoint()))
            pointAtProgramFolder();
    }
    return QWidget::eventFilter(watched, event);
}
