#pragma once

// MAINFORM, the drill window. It shows a Drill it does not own, which
// outlives it; its slots only forward events to the drill, and it words the
// numbers the drill hands over. Layout follows the window's size in twips.

#include "engine/drill.h"
#include "ui/common/filedrop.h"
#include "ui/common/keyrepeats.h"
#include "ui/common/windowplacement.h"
#include "ui/main/mainlayout.h"

#include <memory>
#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
namespace ui {
class Announcer;
}

class MainForm final : public QMainWindow, private DrillView {
    Q_OBJECT
public:
    // Loaded with the chosen file's records, read and checked: the controls
    // with their design values, then the drill's load step, which presents
    // the first question. The window is displayed after that.
    MainForm(Drill &drill, drillfile::Records records, QWidget *parent = nullptr);
    ~MainForm() override;

    // The mode the option buttons of a window just created select. While no
    // file has been chosen the load step reads nothing else of the window and
    // always hands over to SELECTFILE, so it runs without one.
    static DrillMode designMode();

    // Finds and loads the fonts the message and the answer need for the characters of
    // `text` (see ui::prepareFontsFor); safe off the window's thread.
    static void prepareFieldFonts(const QString &text);

    // Stops both timers; part of unloading the window.
    void stopTimers();

signals:
    void openRequested(); // "開く": the engine has done its part; unload and reselect
    void endRequested();  // "終了" in the menu or Command2
    void closed();        // closed by its frame
    // A question file dropped on the window, after the drop has ended: the
    // engine has done its part of "開く"; unload and choose that file.
    void fileDropped(const QByteArray &folder, const QByteArray &fileName);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void open();
    void end();
    void changeSeconds();
    void copyright();

private:
    // DrillView: each call goes to the control of the same name (the
    // message to m_message, the pause to m_pauseTimer, and so on).
    void setMessage(const QString &text) override;
    QString answer() const override;
    void setAnswer(const QString &text) override;
    void selectAnswer() override;
    void setAskedCount(int asked) override;
    void setScore(qint64 score) override;
    void setElapsedSeconds(int seconds) override;
    void setProgress(int done, int total) override;
    void setQuestionCount(int total) override;
    void startPauseTimer() override;
    void stopPauseTimer() override;
    void startClock() override;
    void stopClock() override;
    bool clockRunning() const override;

    DrillMode selectedMode() const;
    void reportMessageEdit();
    void showCaption(QLabel *label, const QString &name, const QString &caption);
    void prepareJudgement();
    void createControls();
    void createMenus();
    void applyGeometry();
    void fitAskedCount();

    Drill &m_drill;
    MainLayout m_layout;
    ui::OuterGeometry m_outer{MainLayout::Outer, QSize(), MainLayout::MinOuterHeight};
    bool m_settingMessage = false; // the drill's own text going in, no edit of the user's
    ui::KeyRepeats m_answerRepeats;
    ui::DraggedPath m_dragged;
    // Controls; the objectName of each is in its comment.
    QPlainTextEdit *m_message = nullptr;      // Text1
    QLineEdit *m_answer = nullptr;            // Text2
    QLabel *m_askedCount = nullptr;           // Label1
    QLabel *m_scoreHeading = nullptr;         // Label2
    QLabel *m_score = nullptr;                // Label3
    QLabel *m_elapsed = nullptr;              // Label4
    QLabel *m_timeHeading = nullptr;          // Label5
    QLabel *m_progressHeading = nullptr;      // Label6
    QLabel *m_progress = nullptr;             // Label7
    QRadioButton *m_normalOption = nullptr;   // Option1
    QRadioButton *m_memorizeOption = nullptr; // Option2
    QRadioButton *m_speedyOption = nullptr;   // Option3
    QPushButton *m_endButton = nullptr;       // Command2
    QPushButton *m_okButton = nullptr;        // Command3
    QTimer *m_pauseTimer = nullptr;           // Timer1
    QTimer *m_clock = nullptr;                // Timer2
    // Each message told to a screen reader.
    ui::Announcer *m_announcer = nullptr;
};
