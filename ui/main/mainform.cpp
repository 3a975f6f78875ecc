#include "ui/main/mainform.h"

#include "engine/menucommands.h"
#include "ui/common/announcement.h"
#include "ui/common/filedrop.h"
#include "ui/common/uicommon.h"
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

// Text1's and Text2's.
QFont fieldFont()
{
    return ui::namedFont(ui::MinchoFace, 13.5);
}

// The modes the option buttons select, in the buttons' order, and the button
// selected in a window just created.
constexpr DrillMode OptionModes[] = {DrillMode::Normal, DrillMode::TryAgain, DrillMode::SpeedyCheck};
constexpr int DesignOption = 0;

// The controls of a window just created, as far as the load step reads them
// while no file has been chosen; it writes none of them then.
class DesignView final : public BlankView {
public:
    DrillMode selectedMode() const override { return OptionModes[DesignOption]; }
};

// The window takes a drag of one question file, and no other drag naming files.
std::optional<drillfile::NamedPath> droppedFile(QDropEvent *event)
{
    std::optional<drillfile::NamedPath> dropped = ui::droppedPath(event->mimeData());
    if (dropped && dropped->kind == drillfile::PathKind::File && ui::acceptAsCopy(event))
        return dropped;
    event->ignore();
    return std::nullopt;
}

bool isDrag(const QEvent *event)
{
    return event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
           || event->type() == QEvent::Drop;
}

} // namespace

MainForm::MainForm(DrillState &state, RandomSource &random, const QByteArray &programFolder, QWidget *parent)
    : QMainWindow(parent), m_state(state)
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
    m_drill = std::make_unique<Drill>(state, static_cast<DrillView &>(*this), random, programFolder);

    m_outer.place(this);
    applyGeometry();
}

MainForm::~MainForm() = default;

LoadOutcome MainForm::load()
{
    return m_drill->load();
}

LoadOutcome MainForm::load(drillfile::Loaded file)
{
    return m_drill->load(std::move(file));
}

bool MainForm::loadStepWithoutWindow(DrillState &state, RandomSource &random, const QByteArray &programFolder)
{
    if (state.FileChosen == Token::Yes)
        return false;
    DesignView design;
    Drill(state, design, random, programFolder).load();
    return true;
}

void MainForm::prepareFieldFonts(const QString &text)
{
    ui::prepareFontsFor(text, fieldFont());
}

QString MainForm::refusalMessage() const
{
    return m_drill->refusalMessage();
}

void MainForm::stopTimers()
{
    Timer1->stop();
    Timer2->stop();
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

    Text1 = new QPlainTextEdit(client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(fieldFont());
    setColours(Text1, QPalette::Base, Black, QPalette::Text, White);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setTabChangesFocus(true);
    describe(Text1, mainformtext::Text1Name, mainformtext::Text1Description);

    Text2 = new QLineEdit(client);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFont(fieldFont());
    setColours(Text2, QPalette::Base, DarkNavy, QPalette::Text, White);
    Text2->installEventFilter(this);
    // The text boxes take dragged text, but files dropped on them are the window's.
    Text1->viewport()->installEventFilter(this);
    describe(Text2, mainformtext::Text2Name, mainformtext::Text2Description);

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
    makeLabel(Label1, "Label1", QString(), 24, Qt::AlignLeft | Qt::AlignTop);
    makeLabel(Label6, "Label6", mainformtext::ProgressHeading, 9.75, centred);
    makeLabel(Label7, "Label7", QString(), 15, centred);
    makeLabel(Label2, "Label2", mainformtext::ScoreHeading, 9.75, centred);
    makeLabel(Label3, "Label3", QString(), 18, centred);
    makeLabel(Label5, "Label5", mainformtext::TimeHeading, 9.75, centred);
    makeLabel(Label4, "Label4", QString(), 15, centred);
    describe(Label6, mainformtext::ProgressHeading, mainformtext::ProgressHeadingDescription);
    describe(Label2, mainformtext::ScoreHeading, mainformtext::ScoreHeadingDescription);
    describe(Label5, mainformtext::TimeHeading, mainformtext::TimeHeadingDescription);
    Label1->setAccessibleDescription(mainformtext::CounterDescription);
    Label7->setAccessibleDescription(mainformtext::ProgressDescription);
    Label3->setAccessibleDescription(mainformtext::ScoreDescription);
    Label4->setAccessibleDescription(mainformtext::TimeDescription);
    // Label1 keeps its design size until the drill gives it a caption.
    Label1->setAccessibleName(mainformtext::CounterName);
    setScore(QString());
    setElapsedSeconds(QString());
    setProgress(QString());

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
    makeOption(Option1, "Option1", mainformtext::NormalOption, mainformtext::NormalDescription);
    makeOption(Option2, "Option2", mainformtext::MemorizeOption, mainformtext::MemorizeDescription);
    makeOption(Option3, "Option3", mainformtext::SpeedyOption, mainformtext::SpeedyDescription);
    QRadioButton *const options[] = {Option1, Option2, Option3};
    // Of the group only the selected button is a Tab stop. Qt moves the stop
    // to the button that gets the focus, which a click no longer gives.
    for (QRadioButton *option : options) {
        connect(option, &QRadioButton::toggled, this, [this, option](bool checked) {
            if (!checked)
                return;
            for (QRadioButton *other : {Option1, Option2, Option3})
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
    makeButton(Command2, "Command2", mainformtext::ExitButton);
    makeButton(Command3, "Command3", mainformtext::OkButton);
    describe(Command2, mainformtext::ExitButtonName, mainformtext::ExitButtonDescription);
    describe(Command3, mainformtext::OkButton, mainformtext::OkButtonDescription);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    m_announcer = std::make_unique<ui::Announcer>(client);

    // The tab order; labels take no focus. The buttons take it only through
    // Tab, so that after a click the keys still go into the answer box.
    setTabOrder(Text2, Text1);
    setTabOrder(Text1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Option1);
    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Option3);
    // The answer box has the focus when the window is first shown.
    Text2->setFocus();

    connect(Timer1, &QTimer::timeout, this, [this] { m_drill->pauseTick(); });
    connect(Timer2, &QTimer::timeout, this, [this] { m_drill->clockTick(); });
    for (int i = 0; i < 3; ++i) {
        const DrillMode mode = OptionModes[i];
        connect(options[i], &QRadioButton::clicked, this, [this, mode] { m_drill->chooseMode(mode); });
    }
    connect(Command2, &QPushButton::clicked, this, &MainForm::end);
    connect(Command3, &QPushButton::clicked, this, [this] {
        prepareJudgement();
        m_drill->okClicked();
    });
}

void MainForm::applyGeometry()
{
    QWidget *const controls[MainLayout::ControlCount] = {Text1,   Text2,   Label1,   Label2,  Label3,
                                                         Label4,  Label5,  Label6,   Label7,  Option1,
                                                         Option2, Option3, Command2, Command3};
    for (std::size_t i = 0; i < MainLayout::ControlCount; ++i)
        controls[i]->setGeometry(ui::twipsToPixels(m_layout.rect[i], this));
}

void MainForm::fitLabel1()
{
    // The counter sizes itself to its caption; its height never drops below
    // the design height, so the row keeps its look.
    const QSize hint = Label1->sizeHint();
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
    if ((watched == Text2 || watched == Text1->viewport()) && isDrag(event)
        && static_cast<QDropEvent *>(event)->mimeData()->hasUrls()) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (event->type() == QEvent::Drop)
            dropEvent(drag);
        else
            droppedFile(drag);
        return true;
    }
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (watched == Text2 && keyEvent) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A held key repeats; only the press itself may judge or mark, or the
        // repeats would judge the next question, unseen, as well.
        if (m_text2Repeats.repeats(key) || event->type() == QEvent::KeyRelease)
            return QMainWindow::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            prepareJudgement();
            m_drill->enterPressed();
            break;
        case Qt::Key_F3:
            m_drill->markForRepeat();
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
    Text2->setModified(false);
}

void MainForm::dragEnterEvent(QDragEnterEvent *event)
{
    droppedFile(event);
}

void MainForm::dragMoveEvent(QDragMoveEvent *event)
{
    droppedFile(event);
}

void MainForm::dropEvent(QDropEvent *event)
{
    const std::optional<drillfile::NamedPath> dropped = droppedFile(event);
    if (!dropped)
        return;
    // After the drop: the file manager waits for its end while a file loads.
    const QByteArray folder = dropped->folder;
    const QByteArray fileName = dropped->fileName;
    QTimer::singleShot(0, this, [this, folder, fileName] {
        m_drill->prepareReopen();
        emit fileDropped(folder, fileName);
    });
}

void MainForm::open()
{
    m_drill->prepareReopen();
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
    dialog.setTextValue(menu::waitSecDefault(m_state));
    dialog.setOkButtonText(mainformtext::DialogOk);
    dialog.setCancelButtonText(mainformtext::DialogCancel);
    describe(&dialog, menu::waitSecTitle(), menu::waitSecPrompt());
    // Cancelling gives the empty text, which is no number.
    const QString typed = dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    ui::showMessage(this, menu::changeWaitSec(m_state, typed));
}

void MainForm::copyright()
{
    ui::showMessage(this, menu::aboutText());
}

QString MainForm::message() const
{
    // The text as it was set, unless the user has edited it since: the text
    // document folds a few characters on the way back (no-break spaces, CR,
    // line and paragraph separators), and the drill compares exactly.
    if (!Text1->document()->isModified())
        return m_text1;
    return Text1->toPlainText();
}

void MainForm::setMessage(const QString &text)
{
    m_text1 = text;
    Text1->setPlainText(text);
    // The answer box keeps the focus, so a screen reader would not read it.
    m_announcer->announce(text);
}

QString MainForm::answer() const
{
    return Text2->text();
}

void MainForm::setAnswer(const QString &text)
{
    Text2->setText(text);
}

void MainForm::selectAnswer()
{
    // Only the answer as judged: what the user has typed since stays as it is.
    if (!Text2->isModified())
        Text2->selectAll();
}

void MainForm::setAskedCount(const QString &caption)
{
    Label1->setText(caption);
    Label1->setAccessibleName(valueName(mainformtext::CounterName, caption));
    fitLabel1();
    Label1->setGeometry(ui::twipsToPixels(m_layout.rect[MainLayout::Label1], this));
}

void MainForm::setScore(const QString &caption)
{
    Label3->setText(caption);
    Label3->setAccessibleName(valueName(mainformtext::ScoreName, caption));
}

void MainForm::setElapsedSeconds(const QString &caption)
{
    Label4->setText(caption);
    Label4->setAccessibleName(valueName(mainformtext::TimeName, caption));
}

void MainForm::setProgress(const QString &caption)
{
    Label7->setText(caption);
    Label7->setAccessibleName(valueName(mainformtext::ProgressName, caption));
}

namespace {
// Both timers tick once a second while they run.
constexpr int TickMilliseconds = 1000;
} // namespace

void MainForm::startPauseTimer()
{
    // Started afresh when it runs already, so a new pause gets whole seconds.
    Timer1->start(TickMilliseconds);
}

void MainForm::stopPauseTimer()
{
    Timer1->stop();
}

void MainForm::startClock()
{
    Timer2->start(TickMilliseconds);
}

void MainForm::stopClock()
{
    Timer2->stop();
}

bool MainForm::clockRunning() const
{
    return Timer2->isActive();
}

DrillMode MainForm::selectedMode() const
{
    const QRadioButton *const options[] = {Option1, Option2, Option3};
    for (int i = 0; i < 3; ++i) {
        if (options[i]->isChecked())
            return OptionModes[i];
    }
    return DrillMode::NoValue;
}

void MainForm::arrange()
{
    fitLabel1();
    m_layout.arrange();
    applyGeometry();
}
