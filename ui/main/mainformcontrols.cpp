// The drill window's menus and controls as the design lays them out.

#include "ui/main/mainform.h"

#include "ui/common/announcement.h"
#include "ui/common/fonts.h"
#include "ui/common/twips.h"
#include "ui/main/mainformdesign.h"
#include "ui/main/mainformtexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using mainformdesign::describe;
using mainformdesign::DesignOption;
using mainformdesign::fieldFont;
using mainformdesign::OptionModes;

// The message, labels, options and client area all lie on Black; only the answer box has DarkNavy,
// which sets it apart as the place to type.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Yellow(255, 255, 0);
const QColor DarkNavy(0, 0, 64);

// Changes two roles in a copy of the widget's palette and leaves its other roles as they were. The
// caller names the roles because widgets fill from different ones: the text boxes from Base and
// Text, the client area and labels from Window and WindowText. Naming no colour group sets the
// colour for active, inactive and disabled alike, so the look stays when the window loses the
// focus.
void setColours(QWidget *widget, QPalette::ColorRole backgroundRole, const QColor &background,
                QPalette::ColorRole textRole, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(backgroundRole, background);
    palette.setColor(textRole, text);
    widget->setPalette(palette);
}

} // namespace

// Builds both menus through addCommand, which ties each item to one of the window's private slots.
// It touches no other control, so it does not depend on createControls.
void MainForm::createMenus()
{
    // A screen reader names each item by its caption.
    auto addCommand = [this](QMenu *menu, const char *name, const QString &caption,
                             void (MainForm::*command)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        // Without this, Qt on macOS may move an item into the application menu, judging by its
        // caption.
        action->setMenuRole(QAction::NoRole);
        // triggered carries a checked flag; the slots take no argument, so Qt drops it.
        connect(action, &QAction::triggered, this, command);
    };

    QMenuBar *bar = menuBar();
    describe(bar, mainformtext::MenuBarName, mainformtext::MenuBarDescription);

    QMenu *fileMenu = bar->addMenu(mainformtext::FileMenu);
    fileMenu->setObjectName(QStringLiteral("mn_file"));
    // The entry in the bar is the menu's action, an object apart from the menu itself, so the name
    // is given to both.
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

// Creates the controls and timers and wires them to the drill, but places nothing: applyGeometry
// does that from m_layout. It has to run before the constructor's applyGeometry, selectedMode and
// load, because those and the DrillView methods use the pointers set here without checking for
// null.
void MainForm::createControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    // A plain child widget paints no background of its own; with this it is filled with its Window
    // colour.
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
    // The message can be edited, so Tab would otherwise put a tab character into it, and
    // reportMessageEdit would hand that to the drill as an edit.
    m_message->setTabChangesFocus(true);
    describe(m_message, mainformtext::Text1Name, mainformtext::Text1Description);
    // An undo back to the text as set counts as well as an edit; which of the
    // two signals comes last, the drill hears the box as it then is.
    connect(m_message, &QPlainTextEdit::textChanged, this, &MainForm::reportMessageEdit);
    // The sender here is the document, not the editor, so the destructor cuts this connection with
    // a disconnect of its own. Giving m_message another document would lose it.
    connect(m_message->document(), &QTextDocument::modificationChanged, this, &MainForm::reportMessageEdit);

    m_answer = new QLineEdit(client);
    m_answer->setObjectName(QStringLiteral("Text2"));
    m_answer->setFont(fieldFont());
    setColours(m_answer, QPalette::Base, DarkNavy, QPalette::Text, White);
    // The filter sees keys before the box does: eventFilter takes Enter and F3 from here, and
    // drags that carry files.
    m_answer->installEventFilter(this);
    // The text boxes take dragged text, but files dropped on them are the window's.
    m_message->viewport()->installEventFilter(this);
    describe(m_answer, mainformtext::Text2Name, mainformtext::Text2Description);

    // The label is passed as a reference to the member pointer, so the call itself fills in
    // m_score and the others.
    auto makeLabel = [client](QLabel *&label, const char *name, const QString &caption, qreal pointSize,
                              Qt::Alignment alignment) {
        label = new QLabel(caption, client);
        label->setObjectName(QLatin1String(name));
        label->setFont(ui::namedFont(ui::TimesFace, pointSize));
        label->setAlignment(alignment);
        // QLabel otherwise guesses whether a text is rich text; captions are to appear exactly as
        // written.
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        setColours(label, QPalette::Window, Black, QPalette::WindowText, Yellow);
    };
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    // The only label aligned left: fitAskedCount changes its width with the caption, and the text
    // keeps its starting point.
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
    // The value labels get only their description here, as showCaption rewrites their name with
    // each new value.
    m_askedCount->setAccessibleDescription(mainformtext::CounterDescription);
    m_progress->setAccessibleDescription(mainformtext::ProgressDescription);
    m_score->setAccessibleDescription(mainformtext::ScoreDescription);
    m_elapsed->setAccessibleDescription(mainformtext::TimeDescription);
    // The asked count keeps its design size until the drill gives it a caption.
    m_askedCount->setAccessibleName(mainformtext::CounterName);
    // An empty caption leaves the name and a blank, "Score "; a caption of "120" would make it
    // "Score 120".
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
    // Same order as OptionModes, since the index pairs button and mode. selectedMode keeps a list
    // of its own in that order, so a change to one has to be made in all three.
    QRadioButton *const options[] = {m_normalOption, m_memorizeOption, m_speedyOption};
    // Of the group only the selected button is a Tab stop. Qt moves the stop
    // to the button that gets the focus, which a click no longer gives.
    for (QRadioButton *option : options) {
        // A change of selection toggles two buttons. Going from NORMAL to MEMORIZE, Option1
        // reports false and is ignored, while Option2 reports true and becomes the Tab stop, the
        // other two getting NoFocus.
        connect(option, &QRadioButton::toggled, this, [this, option](bool checked) {
            if (!checked)
                return;
            for (QRadioButton *other : {m_normalOption, m_memorizeOption, m_speedyOption})
                other->setFocusPolicy(other == option ? Qt::TabFocus : Qt::NoFocus);
        });
    }
    // Done after the connections above, so that this first toggle sets the focus policies too. It
    // emits no clicked signal, so the drill learns the starting mode from the constructor's load
    // call instead.
    options[DesignOption]->setChecked(true);

    // The focus border is as wide as the normal one, 2px, so the caption does not shift when the
    // focus arrives.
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

    // Both timers are created idle and without an interval; startPauseTimer and startClock supply
    // it. They are not single-shot, so they tick until stopped.
    m_pauseTimer = new QTimer(this);
    m_pauseTimer->setObjectName(QStringLiteral("Timer1"));
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("Timer2"));
    // setMessage uses the announcer unchecked, so it has to exist before the drill sets its first
    // message.
    m_announcer = new ui::Announcer(client, m_answer);

    // The tab order; labels take no focus. The buttons take it only through
    // Tab, so that after a click the keys still go into the answer box.
    setTabOrder(m_answer, m_message);
    // Each call puts its second widget right after its first, so the chain is built from the
    // front; in another order, a later call could undo an earlier link.
    setTabOrder(m_message, m_endButton);
    setTabOrder(m_endButton, m_okButton);
    setTabOrder(m_okButton, m_normalOption);
    setTabOrder(m_normalOption, m_memorizeOption);
    setTabOrder(m_memorizeOption, m_speedyOption);
    // The answer box has the focus when the window is first shown.
    m_answer->setFocus();

    connect(m_pauseTimer, &QTimer::timeout, this, [this] { m_drill.pauseTick(); });
    connect(m_clock, &QTimer::timeout, this, [this] { m_drill.clockTick(); });
    // clicked, not toggled, so only the user's choice reaches the drill, not a setChecked in code.
    // Clicking the button already selected reports its mode again. With i = 1, MEMORIZE hands over
    // DrillMode::TryAgain.
    for (int i = 0; i < 3; ++i) {
        const DrillMode mode = OptionModes[i];
        connect(options[i], &QRadioButton::clicked, this, [this, mode] { m_drill.chooseMode(mode); });
    }
    connect(m_endButton, &QPushButton::clicked, this, &MainForm::end);
    // Same order as for Enter in eventFilter: prepareJudgement first brings text still being
    // composed into the box, so that answer() returns it, and then clears the modified flag.
    // Called after okClicked, it would come too late for both.
    connect(m_okButton, &QPushButton::clicked, this, [this] {
        prepareJudgement();
        m_drill.okClicked();
    });
}
