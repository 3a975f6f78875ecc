#pragma once

// Drives the modal boxes a command opens, from inside their own event loops:
// it notes each box, runs the next queued step on it, and closes whatever a
// step left open (a failed check inside a step returns early), so a test never
// hangs on a box.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

class ModalDriver final : public QObject {
public:
    using Step = std::function<void(QWidget *)>;

    struct Box {
        QString className;
        QString text;
        QWidget *parent = nullptr;
    };

    explicit ModalDriver(QList<Step> steps = {}) : m_steps(std::move(steps))
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalDriver::poll);
        m_poll.start(5);
    }

    // One step per box, in the order the boxes appear.
    void then(Step step) { m_steps.append(std::move(step)); }

    // Every box seen, in order.
    QList<Box> boxes;
    int stepsRun() const { return static_cast<int>(m_next); }
    // Boxes that came with no step left for them.
    int unexpected() const { return m_unexpected; }
    // Boxes a step did not close.
    int leftOpen() const { return m_leftOpen; }

    static QString textOf(QWidget *box)
    {
        if (auto *message = qobject_cast<QMessageBox *>(box))
            return message->text();
        if (auto *input = qobject_cast<QInputDialog *>(box))
            return input->labelText();
        QStringList texts;
        for (const QLabel *label : box->findChildren<QLabel *>())
            texts.append(label->text());
        return texts.join(u'\n');
    }

private:
    void poll()
    {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        for (const QPointer<QWidget> &seen : std::as_const(m_seen)) {
            if (seen == box)
                return;
        }
        m_seen.append(box);
        boxes.append({QString::fromLatin1(box->metaObject()->className()), textOf(box), box->parentWidget()});
        const QPointer<QWidget> guard(box);
        if (m_next < m_steps.size()) {
            if (const Step step = m_steps[m_next++])
                step(box);
        } else {
            ++m_unexpected;
        }
        if (guard && guard->isVisible()) {
            ++m_leftOpen;
            if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                dialog->reject();
            else
                guard->close();
        }
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    int m_unexpected = 0;
    int m_leftOpen = 0;
    QList<QPointer<QWidget>> m_seen;
    QTimer m_poll;
};

// What a message box showed.
struct SeenMessage {
    QString objectName;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    int buttonCount = 0;
    bool hasOk = false;
};

// Reads a message box into `seen`, then clicks its OK button.
inline ModalDriver::Step acceptMessage(SeenMessage &seen)
{
    return [&seen](QWidget *widget) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box)
            return;
        seen.objectName = box->objectName();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttonCount = int(box->buttons().size());
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        seen.hasOk = ok != nullptr;
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
    };
}

// Names a path in Qt's own file dialog, in its name box, and presses Return
// there, as a user who types the path does.
inline ModalDriver::Step chooseInFileDialog(const QString &path)
{
    return [path](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return;
        // Set, not typed: typing opens the name box's completion, which takes the Return.
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

// Clicks a message box's OK button.
inline ModalDriver::Step clickOk()
{
    return [](QWidget *widget) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->button(QMessageBox::Ok))
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
}
