#include "ui/main/mainform.h"

#include "engine/menucommands.h"
#include "ui/common/announcement.h"
#include "ui/common/filedrop.h"
#include "ui/common/fonts.h"
#include "ui/common/messagebox.h"
#include "ui/common/programicon.h"
#include "ui/common/twips.h"
#include "ui/main/drillcaptions.h"
#include "ui/main/mainformdesign.h"
#include "ui/main/mainformtexts.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputDialog>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using mainformdesign::describe;
using mainformdesign::DesignOption;
using mainformdesign::fieldFont;
using mainformdesign::OptionModes;

// What a screen reader reads for a label that shows a value.
QString valueName(const QString &name, const QString &caption)
{
    return name + u' ' + caption;
}

// The window takes a drag of one question file, and no other drag naming files.
std::optional<drillfile::NamedPath> takeFile(const std::optional<drillfile::NamedPath> &dragged,
                                             QDropEvent *event)
{
    if (dragged && dragged->kind == drillfile::PathKind::File && ui::acceptAsCopy(event))
        return dragged;
    event->ignore();
    return std::nullopt;
}

bool isDrag(const QEvent *event)
{
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
           || event->type() == QEvent::Drop;
}

} // namespace

MainForm::MainForm(Drill &drill, drillfile::Records records, QWidget *parent)
    : QMainWindow(parent), m_drill(drill)
{
    // Before any control asks for its face.
    ui::installFontSubstitutions();

    setObjectName(QStringLiteral("MAINFORM"));
    setWindowTitle(mainformtext::Caption);
    setWindowIcon(QIcon(ui::programIconPixmap(32)));
    setAccessibleDescription(mainformtext::Description);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(true);

    createMenus();
    createControls();
    m_drill.attach(*this);

    m_outer.place(this);
    applyGeometry();
    m_drill.load(selectedMode(), std::move(records));
}

MainForm::~MainForm()
{
    // The controls go after this body; nothing of theirs may reach the drill then.
    disconnect(m_message, nullptr, this, nullptr);
    disconnect(m_message->document(), nullptr, this, nullptr);
    m_drill.detach(*this);
}

DrillMode MainForm::designMode()
{
    return OptionModes[DesignOption];
}

void MainForm::prepareFieldFonts(const QString &text)
{
    ui::prepareFontsFor(text, fieldFont());
}

void MainForm::stopTimers()
{
    m_pauseTimer->stop();
    m_clock->stop();
}

void MainForm::applyGeometry()
{
    QWidget *const controls[MainLayout::ControlCount] = {
        m_message,        m_answer,       m_askedCount,      m_scoreHeading, m_score,
        m_elapsed,        m_timeHeading,  m_progressHeading, m_progress,     m_normalOption,
        m_memorizeOption, m_speedyOption, m_endButton,       m_okButton};
    for (std::size_t i = 0; i < MainLayout::ControlCount; ++i)
        controls[i]->setGeometry(ui::twipsToPixels(m_layout.rect[i], this));
}

void MainForm::fitAskedCount()
{
    // The counter sizes itself to its caption; its height never drops below
    // the design height, so the row keeps its look.
    const QSize hint = m_askedCount->sizeHint();
    QRect &rect = m_layout.rect[MainLayout::Label1];
    rect.setWidth(ui::pixelsToTwips(hint.width(), this, Qt::Horizontal));
    rect.setHeight(
        std::max(MainLayout::Label1DesignHeight, ui::pixelsToTwips(hint.height(), this, Qt::Vertical)));
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_outer.fitOnceFramed(this);
    if (isMinimized())
        return;

    const int frameWidth = frameGeometry().width() - width();
    const int frameHeight = frameGeometry().height() - height();
    const int minHeight = ui::twipsToPixels(MainLayout::MinOuterHeight, this, Qt::Vertical) - frameHeight;
    int clientHeight = centralWidget()->height();
    if (height() < minHeight) {
        // Laid out at once for the height it is about to get, so the layout
        // is the same whether or not the resize comes back as another event.
        clientHeight += minHeight - height();
        resize(width(), minHeight);
    }
    m_layout.resize(ui::pixelsToTwips(width() + frameWidth, this, Qt::Horizontal),
                    ui::pixelsToTwips(clientHeight, this, Qt::Vertical));
    applyGeometry();
}

void MainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    m_outer.fitOnceFramed(this);
}

void MainForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_answer || watched == m_message->viewport()) && isDrag(event)
        && static_cast<QDropEvent *>(event)->mimeData()->hasUrls()) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (event->type() == QEvent::Drop)
            dropEvent(drag);
        else if (event->type() == QEvent::DragEnter)
            takeFile(m_dragged.enter(drag->mimeData()), drag);
        else
            takeFile(m_dragged.path(), drag);
        return true;
    }
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == m_answer && keyEvent) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A held key repeats; only the press itself may judge or mark, or the
        // repeats would judge the next question, unseen, as well.
        if (m_answerRepeats.repeats(key) || event->type() == QEvent::KeyRelease)
            return QMainWindow::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            prepareJudgement();
            m_drill.enterPressed();
            break;
        case Qt::Key_F3:
            m_drill.markForRepeat();
            break;
        default:
            break;
        }
        // The answer box still does its own editing.
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::prepareJudgement()
{
    // A click on OK leaves the focus in the answer box, and with it what the
    // input method is still composing there: that belongs to the answer. ibus
    // commits it on commit() and drops it on reset(); fcitx5 commits it on
    // reset() only.
    QInputMethod *inputMethod = QGuiApplication::inputMethod();
    inputMethod->commit();
    inputMethod->reset();
    // From here on an edit of the box is a new answer (see selectAnswer).
    m_answer->setModified(false);
}

void MainForm::dragEnterEvent(QDragEnterEvent *event)
{
    takeFile(m_dragged.enter(event->mimeData()), event);
}

void MainForm::dragMoveEvent(QDragMoveEvent *event)
{
    takeFile(m_dragged.path(), event);
}

void MainForm::dropEvent(QDropEvent *event)
{
    const std::optional<drillfile::NamedPath> dropped = takeFile(ui::droppedPath(event->mimeData()), event);
    if (!dropped)
        return;
    // After the drop: the file manager waits for its end while a file loads.
    const QByteArray folder = dropped->folder;
    const QByteArray fileName = dropped->fileName;
    QTimer::singleShot(0, this, [this, folder, fileName] {
        m_drill.prepareReopen();
        emit fileDropped(folder, fileName);
    });
}

void MainForm::open()
{
    m_drill.prepareReopen();
    emit openRequested();
}

void MainForm::end()
{
    emit endRequested();
}

void MainForm::changeSeconds()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("waitSecInput"));
    dialog.setWindowTitle(menu::waitSecTitle());
    dialog.setLabelText(menu::waitSecPrompt());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(m_drill.waitSecDefault());
    dialog.setOkButtonText(mainformtext::DialogOk);
    dialog.setCancelButtonText(mainformtext::DialogCancel);
    describe(&dialog, menu::waitSecTitle(), menu::waitSecPrompt());
    // Cancelling gives the empty text, which is no number.
    const QString typed = dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    ui::showMessage(this, m_drill.changeWaitSec(typed));
}

void MainForm::copyright()
{
    ui::showMessage(this, menu::aboutText());
}

void MainForm::setMessage(const QString &text)
{
    m_settingMessage = true;
    m_message->setPlainText(text);
    m_settingMessage = false;
    // The answer box keeps the focus, so a screen reader would not read it.
    m_announcer->announce(text);
}

void MainForm::reportMessageEdit()
{
    if (m_settingMessage)
        return;
    // Unmodified, the box holds the text as set; the text document would
    // give it back with a few characters folded (no-break spaces, CR, line
    // and paragraph separators), and the drill compares exactly.
    if (m_message->document()->isModified())
        m_drill.messageEdited(m_message->toPlainText());
    else
        m_drill.messageEditsUndone();
}

QString MainForm::answer() const
{
    return m_answer->text();
}

void MainForm::setAnswer(const QString &text)
{
    m_answer->setText(text);
}

void MainForm::selectAnswer()
{
    // Only the answer as judged: what the user has typed since stays as it is.
    if (!m_answer->isModified())
        m_answer->selectAll();
}

void MainForm::showCaption(QLabel *label, const QString &name, const QString &caption)
{
    label->setText(caption);
    label->setAccessibleName(valueName(name, caption));
}

void MainForm::setAskedCount(int asked)
{
    showCaption(m_askedCount, mainformtext::CounterName, drillcaption::askedCount(asked));
    // The row lines up again after the counter's new width.
    fitAskedCount();
    m_layout.arrange();
    applyGeometry();
}

void MainForm::setScore(qint64 score)
{
    showCaption(m_score, mainformtext::ScoreName, drillcaption::score(score));
}

void MainForm::setElapsedSeconds(int seconds)
{
    showCaption(m_elapsed, mainformtext::TimeName, drillcaption::elapsedSeconds(seconds));
}

void MainForm::setProgress(int done, int total)
{
    showCaption(m_progress, mainformtext::ProgressName, drillcaption::progress(done, total));
}

void MainForm::setQuestionCount(int total)
{
    showCaption(m_progress, mainformtext::ProgressName, drillcaption::questionCount(total));
}

namespace {
// Both timers tick once a second while they run.
constexpr int TickMilliseconds = 1000;
} // namespace

void MainForm::startPauseTimer()
{
    // Started afresh when it runs already, so a new pause gets whole seconds.
    m_pauseTimer->start(TickMilliseconds);
}

void MainForm::stopPauseTimer()
{
    m_pauseTimer->stop();
}

void MainForm::startClock()
{
    m_clock->start(TickMilliseconds);
}

void MainForm::stopClock()
{
    m_clock->stop();
}

bool MainForm::clockRunning() const
{
    return m_clock->isActive();
}

DrillMode MainForm::selectedMode() const
{
    const QRadioButton *const options[] = {m_normalOption, m_memorizeOption, m_speedyOption};
    for (int i = 0; i < 3; ++i) {
        if (options[i]->isChecked())
            return OptionModes[i];
    }
    return DrillMode::NoValue;
}
