#include "mainform.h"

#include "menucommands.h"
#include "uicommon.h"

#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

namespace {

// Design values of the window, in twips.
constexpr int OuterLeft = 930;
constexpr int OuterTop = 2235;
constexpr int OuterWidth = 10245;
constexpr int OuterHeight = 3690;

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Yellow(255, 255, 0);
const QColor DarkNavy(0, 0, 64);

const QString MinchoFace = QStringLiteral("ＭＳ Ｐ明朝");
const QString TimesFace = QStringLiteral("Times New Roman");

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

// The option button selected in a window just created.
constexpr int DesignOption = 1;

// The controls of a window just created, as far as the load step reads them
// while no file has been chosen; it writes none of them then.
class DesignView final : public BlankView {
public:
    int selectedOption() const override { return DesignOption; }
};

} // namespace

MainForm::MainForm(DrillState &state, RandomSource &random, const QByteArray &programFolder,
                   QWidget *parent)
    : QMainWindow(parent), m_state(state)
{
    // Before any control asks for its face.
    ui::installFontSubstitutions();

    setObjectName(QStringLiteral("MAINFORM"));
    setWindowTitle(QStringLiteral("QUIZ......."));
    setWindowIcon(QIcon(ui::programIconPixmap(32)));
    setAccessibleDescription(QStringLiteral("Question and answer drill"));
    setContextMenuPolicy(Qt::NoContextMenu);

    createMenus();
    createControls();
    m_drill = std::make_unique<Drill>(state, static_cast<DrillView &>(*this), random, programFolder);

    // Until the frame is known (it is once the window manager has framed the
    // window) the outer size is the widget's own.
    move(ui::twipsToPixels(OuterLeft, this, Qt::Horizontal),
         ui::twipsToPixels(OuterTop, this, Qt::Vertical));
    resize(ui::twipsToPixels(OuterWidth, this, Qt::Horizontal),
           ui::twipsToPixels(OuterHeight, this, Qt::Vertical));
    setMinimumHeight(ui::twipsToPixels(MainLayout::MinOuterHeight, this, Qt::Vertical));
    applyGeometry();
}

MainForm::~MainForm() = default;

LoadOutcome MainForm::load()
{
    return m_drill->load();
}

bool MainForm::loadStepWithoutWindow(DrillState &state, RandomSource &random, const QByteArray &programFolder)
{
    if (state.FileChosen == Token::Yes)
        return false;
    DesignView design;
    Drill(state, design, random, programFolder).load();
    return true;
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
    describe(bar, QStringLiteral("Menu bar"), QStringLiteral("The menus ファイル and 設定"));

    QMenu *fileMenu = bar->addMenu(QStringLiteral("ファイル"));
    fileMenu->setObjectName(QStringLiteral("mn_file"));
    fileMenu->menuAction()->setObjectName(QStringLiteral("mn_file"));
    describe(fileMenu, QStringLiteral("ファイル (File)"),
             QStringLiteral("開く: choose another question file; 終了: end the program"));
    addCommand(fileMenu, "mn_Open", QStringLiteral("開く"), &MainForm::open);
    fileMenu->addSeparator()->setObjectName(QStringLiteral("haifn1"));
    addCommand(fileMenu, "mn_end", QStringLiteral("終了"), &MainForm::end);

    QMenu *configMenu = bar->addMenu(QStringLiteral("設定"));
    configMenu->setObjectName(QStringLiteral("mn_config"));
    configMenu->menuAction()->setObjectName(QStringLiteral("mn_config"));
    describe(configMenu, QStringLiteral("設定 (Settings)"),
             QStringLiteral("次画面への切替速度: seconds of pause before the next screen; "
                            "著作権: the program's version"));
    addCommand(configMenu, "mn_ChengeSec", QStringLiteral("次画面への切替速度"),
               &MainForm::changeSeconds);
    configMenu->addSeparator()->setObjectName(QStringLiteral("haifn2"));
    addCommand(configMenu, "mn_copyright", QStringLiteral("著作権"), &MainForm::copyright);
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
    Text1->setFont(ui::namedFont(MinchoFace, 13.5));
    setColours(Text1, QPalette::Base, Black, QPalette::Text, White);
    Text1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setTabChangesFocus(true);
    describe(Text1, QStringLiteral("Message"),
             QStringLiteral("The question, and the verdict on your answer"));

    Text2 = new QLineEdit(client);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFont(ui::namedFont(MinchoFace, 13.5));
    setColours(Text2, QPalette::Base, DarkNavy, QPalette::Text, White);
    Text2->installEventFilter(this);
    describe(Text2, QStringLiteral("Answer"), QStringLiteral("Type your answer and press Enter"));

    auto makeLabel = [client](QLabel *&label, const char *name, const QString &caption,
                              qreal pointSize, Qt::Alignment alignment) {
        label = new QLabel(caption, client);
        label->setObjectName(QLatin1String(name));
        label->setFont(ui::namedFont(TimesFace, pointSize));
        label->setAlignment(alignment);
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        setColours(label, QPalette::Window, Black, QPalette::WindowText, Yellow);
    };
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    makeLabel(Label1, "Label1", QString(), 24, Qt::AlignLeft | Qt::AlignTop);
    makeLabel(Label6, "Label6", QStringLiteral("DONE / TOTAL / PERCENT"), 9.75, centred);
    makeLabel(Label7, "Label7", QString(), 15, centred);
    makeLabel(Label2, "Label2", QStringLiteral("SCORE"), 9.75, centred);
    makeLabel(Label3, "Label3", QString(), 18, centred);
    makeLabel(Label5, "Label5", QStringLiteral("TIME PAST"), 9.75, centred);
    makeLabel(Label4, "Label4", QString(), 15, centred);
    describe(Label6, QStringLiteral("DONE / TOTAL / PERCENT"),
             QStringLiteral("Heading of the progress below it"));
    describe(Label2, QStringLiteral("SCORE"), QStringLiteral("Heading of the score below it"));
    describe(Label5, QStringLiteral("TIME PAST"),
             QStringLiteral("Heading of the elapsed seconds below it"));
    Label1->setAccessibleDescription(QStringLiteral("How many questions have been asked"));
    Label7->setAccessibleDescription(
        QStringLiteral("Questions done in this pass, questions in the file, percent done"));
    Label3->setAccessibleDescription(QStringLiteral("Points of this drill"));
    Label4->setAccessibleDescription(QStringLiteral("Seconds since the first answer of the pass"));
    // Label1 keeps its design size until the drill gives it a caption.
    Label1->setAccessibleName(QStringLiteral("Question counter"));
    setScore(QString());
    setElapsedSeconds(QString());
    setProgress(QString());

    auto makeOption = [client](QRadioButton *&option, const char *name, const QString &caption,
                               const QString &description) {
        option = new QRadioButton(caption, client);
        option->setObjectName(QLatin1String(name));
        option->setFont(ui::namedFont(TimesFace, 12));
        option->setAutoFillBackground(true);
        // An option button fills with the Button role and draws its caption
        // in WindowText.
        QPalette palette = option->palette();
        palette.setColor(QPalette::Button, Black);
        palette.setColor(QPalette::Window, Black);
        palette.setColor(QPalette::WindowText, White);
        palette.setColor(QPalette::ButtonText, White);
        option->setPalette(palette);
        describe(option, caption + QStringLiteral(" mode"), description);
    };
    makeOption(Option1, "Option1", QStringLiteral("NORMAL"),
               QStringLiteral("A wrong answer shows the correct one"));
    makeOption(Option2, "Option2", QStringLiteral("MEMORIZE"),
               QStringLiteral("A wrong answer asks the question again"));
    makeOption(Option3, "Option3", QStringLiteral("SPEEDY"),
               QStringLiteral("Self-check: Enter shows the answer, F3 brings the question back"));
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
    options[DesignOption - 1]->setChecked(true);

    auto makeButton = [client](QPushButton *&button, const char *name, const QString &caption) {
        button = new QPushButton(caption, client);
        button->setObjectName(QLatin1String(name));
        // Enter belongs to the answer box; no button may take it.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        // A style sheet, as the platform styles tint a palette colour rather
        // than show it.
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background-color: rgb(0, 128, 0); color: black;"
            " border: 2px outset rgb(0, 128, 0); }"
            "QPushButton:pressed { border-style: inset; }"
            "QPushButton:focus { border: 2px solid white; }"));
    };
    makeButton(Command2, "Command2", QStringLiteral("終了"));
    makeButton(Command3, "Command3", QStringLiteral("OK"));
    describe(Command2, QStringLiteral("終了 (Exit)"), QStringLiteral("End the program"));
    describe(Command3, QStringLiteral("OK"), QStringLiteral("Judge the answer in the answer box"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));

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
    connect(Option1, &QRadioButton::clicked, this, [this] { m_drill->optionClicked(1); });
    connect(Option2, &QRadioButton::clicked, this, [this] { m_drill->optionClicked(2); });
    connect(Option3, &QRadioButton::clicked, this, [this] { m_drill->optionClicked(3); });
    connect(Command2, &QPushButton::clicked, this, &MainForm::end);
    connect(Command3, &QPushButton::clicked, this, [this] { m_drill->okClicked(); });
}

void MainForm::applyGeometry()
{
    QWidget *const controls[MainLayout::ControlCount] = {
        Text1, Text2, Label1, Label2, Label3, Label4, Label5, Label6, Label7,
        Option1, Option2, Option3, Command2, Command3};
    for (int i = 0; i < MainLayout::ControlCount; ++i)
        controls[i]->setGeometry(ui::twipsToPixels(m_layout.rect[i], this));
}

void MainForm::fitLabel1()
{
    // The counter sizes itself to its caption; its height never drops below
    // the design height, so the row keeps its look.
    const QSize hint = Label1->sizeHint();
    QRect &rect = m_layout.rect[MainLayout::Label1];
    rect.setWidth(ui::pixelsToTwips(hint.width(), this, Qt::Horizontal));
    rect.setHeight(std::max(MainLayout::Label1DesignHeight,
                            ui::pixelsToTwips(hint.height(), this, Qt::Vertical)));
}

void MainForm::adoptFrame()
{
    // Once the frame is known, the outer size (frame included) is made the
    // design size; the minimum height counts the frame as well.
    if (!m_outerSizePending || isMinimized())
        return;
    const QWindow *window = windowHandle();
    const QMargins frame = window ? window->frameMargins() : QMargins();
    if (frame.isNull())
        return;
    m_outerSizePending = false;
    const int frameHeight = frame.top() + frame.bottom();
    setMinimumHeight(ui::twipsToPixels(MainLayout::MinOuterHeight, this, Qt::Vertical) - frameHeight);
    resize(ui::twipsToPixels(OuterWidth, this, Qt::Horizontal) - frame.left() - frame.right(),
           ui::twipsToPixels(OuterHeight, this, Qt::Vertical) - frameHeight);
}

void MainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    adoptFrame();
    if (isMinimized())
        return;

    const int frameWidth = frameGeometry().width() - width();
    const int frameHeight = frameGeometry().height() - height();
    const int minHeight =
        ui::twipsToPixels(MainLayout::MinOuterHeight, this, Qt::Vertical) - frameHeight;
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
    adoptFrame();
}

void MainForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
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
            m_drill->answerKeyDown(VkReturn);
            break;
        case Qt::Key_F3:
            m_drill->answerKeyDown(VkF3);
            break;
        default:
            break;
        }
        // The answer box still does its own editing.
    }
    return QMainWindow::eventFilter(watched, event);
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
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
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
}

QString MainForm::answer() const
{
    return Text2->text();
}

void MainForm::setAnswer(const QString &text)
{
    Text2->setText(text);
}

void MainForm::setAskedCount(const QString &caption)
{
    Label1->setText(caption);
    Label1->setAccessibleName(QStringLiteral("Question counter ") + caption);
    fitLabel1();
    Label1->setGeometry(ui::twipsToPixels(m_layout.rect[MainLayout::Label1], this));
}

void MainForm::setScore(const QString &caption)
{
    Label3->setText(caption);
    Label3->setAccessibleName(QStringLiteral("Score ") + caption);
}

void MainForm::setElapsedSeconds(const QString &caption)
{
    Label4->setText(caption);
    Label4->setAccessibleName(QStringLiteral("Time past ") + caption);
}

void MainForm::setProgress(const QString &caption)
{
    Label7->setText(caption);
    Label7->setAccessibleName(QStringLiteral("Progress ") + caption);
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

int MainForm::selectedOption() const
{
    if (Option1->isChecked())
        return 1;
    if (Option2->isChecked())
        return 2;
    if (Option3->isChecked())
        return 3;
    return 0;
}

void MainForm::arrange()
{
    fitLabel1();
    m_layout.arrange();
    applyGeometry();
}
