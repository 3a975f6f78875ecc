#include "ui/main/mainform.h"

#include "engine/menucommands.h"
#include "ui/common/announcement.h"
#include "ui/common/filedrop.h"
#include "ui/common/fonts.h"
#include "ui/common/messagebox.h"
#include "ui/common/programicon.h"
#include "ui/common/twips.h"
#include "ui/main/drillcaptions.h"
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

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Yellow(255, 255, 0);
const QColor DarkNavy(0, 0, 64);

void setColours(QWidget *widget, QPalette::ColorRole backgroundRole, const QColor &background,
                QPalette::ColorRole textRole, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(backgroundRole, background);
    palette.setColor(textRole, text);
    widget->setPalette(palette);
}

void describe(QWidget *widget, const QString &name, const QString &description)
{
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

// What a screen reader reads for a label that shows a value.
QString valueName(const QString &name, const QString &caption)
{
    return name + u' ' + caption;
}

// The message area's and the answer box's.
QFont fieldFont()
{
    return ui::namedFont(ui::MinchoFace, 13.5);
}

// The modes the option buttons select, in the buttons' order, and the button
// selected in a window just created.
constexpr DrillMode OptionModes[] = {DrillMode::Normal, DrillMode::TryAgain, DrillMode::SpeedyCheck};
constexpr int DesignOption = 0;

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

void MainForm::createMenus()
{
    // A screen reader names each item by its caption.
    auto addCommand = [this](QMenu *menu, const char *name, const QString &caption,
                             void (MainForm::*command)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setMenuRole(QAction::NoRole);
        connect(action, &QAction::triggered, this, command);
    };

    QMenuBar *bar = menuBar();
    describe(bar, mainformtext::MenuBarName, mainformtext::MenuBarDescription);

    QMenu *fileMenu = bar->addMenu(mainformtext::FileMenu);
    fileMenu->setObjectName(QStringLiteral("mn_file"));
    fileMenu->menuAction()->setObjectName(QStringLiteral("mn_file"));
    describe(fileMenu, mainformtext::FileMenuName, mainformtext::FileMenuDescription);
    addCommand(fileMenu, "mn_Open", mainformtext::OpenCommand, &MainForm::open);
    fileMenu->addSeparator()->setObjectName(QStringLiteral("haifn1"));
    addCommand(fileMenu, "mn_end", mainformtext::EndCommand, &MainForm::end);

    QMenu *configMenu = bar->addMenu(mainformtext::ConfigMenu);
    configMenu->setObjectName(QStringLiteral("mn_config"));
    configMenu->menuAction()->setObjectName(QStringLiteral("mn_config"));
    describe(configMenu, mainformtext::ConfigMenuName, mainformtext::ConfigMenuDescription);
    addCommand(configMenu, "mn_ChengeSec", mainformtext::ChangeSecCommand, &MainForm::changeSeconds);
    configMenu->addSeparator()->setObjectName(QStringLiteral("haifn2"));
    addCommand(configMenu, "mn_copyright", mainformtext::CopyrightCommand, &MainForm::copyright);
}

void MainForm::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setAutoFillBackground(true);
    setColours(client, QPalette::Window, Black, QPalette::WindowText, White);
    setCentralWidget(client);

    m_message = new QPlainTextEdit(client);
    m_message->setObjectName(QStringLiteral("Text1"));
    m_message->setFont(fieldFont());
    setColours(m_message, QPalette::Base, Black, QPalette::Text, White);
    m_message->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_message->setTabChangesFocus(true);
    describe(m_message, mainformtext::Text1Name, mainformtext::Text1Description);
    // An undo back to the text as set counts as well as an edit; which of the
    // two signals comes last, the drill hears the box as it then is.
    connect(m_message, &QPlainTextEdit::textChanged, this, &MainForm::reportMessageEdit);
    connect(m_message->document(), &QTextDocument::modificationChanged, this, &MainForm::reportMessageEdit);

    m_answer = new QLineEdit(client);
    m_answer->setObjectName(QStringLiteral("Text2"));
    m_answer->setFont(fieldFont());
    setColours(m_answer, QPalette::Base, DarkNavy, QPalette::Text, White);
    m_answer->installEventFilter(this);
    // The text boxes take dragged text, but files dropped on them are the window's.
    m_message->viewport()->installEventFilter(this);
    describe(m_answer, mainformtext::Text2Name, mainformtext::Text2Description);

    auto makeLabel = [client](QLabel *&label, const char *name, const QString &caption, qreal pointSize,
                              Qt::Alignment alignment) {
        label = new QLabel(caption, client);
        label->setObjectName(QLatin1String(name));
        label->setFont(ui::namedFont(ui::TimesFace, pointSize));
        label->setAlignment(alignment);
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        setColours(label, QPalette::Window, Black, QPalette::WindowText, Yellow);
    };
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    makeLabel(m_askedCount, "Label1", QString(), 24, Qt::AlignLeft | Qt::AlignTop);
    makeLabel(m_progressHeading, "Label6", mainformtext::ProgressHeading, 9.75, centred);
    makeLabel(m_progress, "Label7", QString(), 15, centred);
    makeLabel(m_scoreHeading, "Label2", mainformtext::ScoreHeading, 9.75, centred);
    makeLabel(m_score, "Label3", QString(), 18, centred);
    makeLabel(m_timeHeading, "Label5", mainformtext::TimeHeading, 9.75, centred);
    makeLabel(m_elapsed, "Label4", QString(), 15, centred);
    describe(m_progressHeading, mainformtext::ProgressHeading, mainformtext::ProgressHeadingDescription);
    describe(m_scoreHeading, mainformtext::ScoreHeading, mainformtext::ScoreHeadingDescription);
    describe(m_timeHeading, mainformtext::TimeHeading, mainformtext::TimeHeadingDescription);
    m_askedCount->setAccessibleDescription(mainformtext::CounterDescription);
    m_progress->setAccessibleDescription(mainformtext::ProgressDescription);
    m_score->setAccessibleDescription(mainformtext::ScoreDescription);
    m_elapsed->setAccessibleDescription(mainformtext::TimeDescription);
    // The asked count keeps its design size until the drill gives it a caption.
    m_askedCount->setAccessibleName(mainformtext::CounterName);
    showCaption(m_score, mainformtext::ScoreName, QString());
    showCaption(m_elapsed, mainformtext::TimeName, QString());
    showCaption(m_progress, mainformtext::ProgressName, QString());

    auto makeOption = [client](QRadioButton *&option, const char *name, const QString &caption,
                               const QString &description) {
        option = new QRadioButton(caption, client);
        option->setObjectName(QLatin1String(name));
        option->setFont(ui::namedFont(ui::TimesFace, 12));
        option->setAutoFillBackground(true);
        // An option button fills with the Button role and draws its caption
        // in WindowText.
        QPalette palette = option->palette();
        palette.setColor(QPalette::Button, Black);
        palette.setColor(QPalette::Window, Black);
        palette.setColor(QPalette::WindowText, White);
        palette.setColor(QPalette::ButtonText, White);
        option->setPalette(palette);
        describe(option, caption + mainformtext::ModeSuffix, description);
    };
    makeOption(m_normalOption, "Option1", mainformtext::NormalOption, mainformtext::NormalDescription);
    makeOption(m_memorizeOption, "Option2", mainformtext::MemorizeOption, mainformtext::MemorizeDescription);
    makeOption(m_speedyOption, "Option3", mainformtext::SpeedyOption, mainformtext::SpeedyDescription);
    QRadioButton *const options[] = {m_normalOption, m_memorizeOption, m_speedyOption};
    // Of the group only the selected button is a Tab stop. Qt moves the stop
    // to the button that gets the focus, which a click no longer gives.
    for (QRadioButton *option : options) {
        connect(option, &QRadioButton::toggled, this, [this, option](bool checked) {
            if (!checked)
                return;
            for (QRadioButton *other : {m_normalOption, m_memorizeOption, m_speedyOption})
                other->setFocusPolicy(other == option ? Qt::TabFocus : Qt::NoFocus);
        });
    }
    options[DesignOption]->setChecked(true);

    auto makeButton = [client](QPushButton *&button, const char *name, const QString &caption) {
        button = new QPushButton(caption, client);
        button->setObjectName(QLatin1String(name));
        // Enter belongs to the answer box; no button may take it.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        // A style sheet, as the platform styles tint a palette colour rather
        // than show it.
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(0, 128, 0); color: black;"
                                             " border: 2px outset rgb(0, 128, 0); }"
                                             "QPushButton:pressed { border-style: inset; }"
                                             "QPushButton:focus { border: 2px solid white; }"));
    };
    makeButton(m_endButton, "Command2", mainformtext::ExitButton);
    makeButton(m_okButton, "Command3", mainformtext::OkButton);
    describe(m_endButton, mainformtext::ExitButtonName, mainformtext::ExitButtonDescription);
    describe(m_okButton, mainformtext::OkButton, mainformtext::OkButtonDescription);

    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setObjectName(QStringLiteral("Timer1"));
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("Timer2"));
    m_announcer = new ui::Announcer(client, m_answer);

    // The tab order; labels take no focus. The buttons take it only through
    // Tab, so that after a click the keys still go into the answer box.
    setTabOrder(m_answer, m_message);
    setTabOrder(m_message, m_endButton);
    setTabOrder(m_endButton, m_okButton);
    setTabOrder(m_okButton, m_normalOption);
    setTabOrder(m_normalOption, m_memorizeOption);
    setTabOrder(m_memorizeOption, m_speedyOption);
    // The answer box has the focus when the window is first shown.
    m_answer->setFocus();

    connect(m_pauseTimer, &QTimer::timeout, this, [this] { m_drill.pauseTick(); });
    connect(m_clock, &QTimer::timeout, this, [this] { m_drill.clockTick(); });
    for (int i = 0; i < 3; ++i) {
        const DrillMode mode = OptionModes[i];
        connect(options[i], &QRadioButton::clicked, this, [this, mode] { m_drill.chooseMode(mode); });
    }
    connect(m_endButton, &QPushButton::clicked, this, &MainForm::end);
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        prepareJudgement();
        m_drill.okClicked();
    });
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
