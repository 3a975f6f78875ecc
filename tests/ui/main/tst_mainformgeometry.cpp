// MAINFORM's geometry: the frame, the client area and every control in twips, the asked count sized to its
// caption, the device resolution, and what resizing moves.

#include "tests/ui/main/mainformfixture.h"

using namespace mainformtest;

class tst_MainFormGeometry : public MainFormFixture {
    Q_OBJECT

private slots:
    void clientAreaAndButtons();
    void outerGeometry();
    void controlGeometry_data();
    void controlGeometry();
    void label1SizesToCaption();
    void deviceResolution();
    void resizeClampsHeight_data();
    void resizeClampsHeight();
    void minimisedWindowKeepsLayout();
    void wideningMovesOnlyTextBoxes();
};

void tst_MainFormGeometry::clientAreaAndButtons()
{
    // Black behind the controls, in a gap of the bottom row.
    const QImage client = m_form->centralWidget()->grab().toImage();
    const qreal scale = client.devicePixelRatio();
    const QPoint gap = label("Label6")->geometry().topLeft() - QPoint(2, 0);
    QCOMPARE(QColor(client.pixel(gap * scale)), QColor(0, 0, 0));
    QCOMPARE(QColor(client.pixel(QPoint(1, 1) * scale)), QColor(0, 0, 0));

    for (const char *name : {"Command2", "Command3"}) {
        auto *button = control<QPushButton>(name);
        QVERIFY(button);
        const QImage shot = button->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        // Left of the caption, inside the border.
        const QPoint face(int(6 * dpr), shot.height() / 2);
        QCOMPARE(QColor(shot.pixel(face)), QColor(0, 128, 0));
    }
}

void tst_MainFormGeometry::outerGeometry()
{
    QScreen *screen = m_form->screen();
    QVERIFY(screen);
    QCOMPARE(screen->logicalDotsPerInchX(), 96.0);
    QCOMPARE(screen->logicalDotsPerInchY(), 96.0);
    // The outer size counts the frame (the offscreen platform draws a thin one).
    const QRect design(px(930), px(2235), px(10245), px(3690));
    const QRect area = screen->availableGeometry();
    if (design.right() <= area.right()) {
        QTRY_COMPARE(m_form->frameGeometry(), design);
    } else {
        // At a scale factor of 2 the offscreen screen is 400 pixels wide,
        // narrower than the window: it takes the screen's width from its
        // left edge, and keeps its top and its height, which fit. Its top
        // may round by a pixel: the offscreen frame is half a pixel wide there.
        QVERIFY(design.width() > area.width() && design.bottom() <= area.bottom());
        QTRY_COMPARE(m_form->frameGeometry().size(), QSize(area.width(), design.height()));
        QCOMPARE(m_form->frameGeometry().left(), area.left());
        QVERIFY2(qAbs(m_form->frameGeometry().top() - design.top()) <= 1,
                 qPrintable(QString::number(m_form->frameGeometry().top())));
    }
    const int frameHeight = m_form->frameGeometry().height() - m_form->height();
    QCOMPARE(m_form->minimumHeight() + frameHeight, px(2700));
}

void tst_MainFormGeometry::controlGeometry_data()
{
    addDesignRows(isControl);
}

void tst_MainFormGeometry::controlGeometry()
{
    QFETCH(QString, name);
    const Design &design = designOf(name);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), m_form->centralWidget());
    QVERIFY(widget->isVisible());
    QVERIFY(widget->isEnabled());
    const QRect shown = widget->geometry();
    QVERIFY2(!shown.isEmpty(), qPrintable(name));
    if (design.twips.width() > 0)
        QCOMPARE(shown.width(), px(design.twips.width()));
    if (design.twips.height() > 0)
        QCOMPARE(shown.height(), px(design.twips.height()));

    // Seen on screen: no control covers another, the text boxes stand above
    // the bottom row, and its columns follow each other left to right.
    for (const Design &other : designs()) {
        QWidget *neighbour = isControl(other) ? m_form->findChild<QWidget *>(other.name) : nullptr;
        if (!neighbour || neighbour == widget)
            continue;
        const QRect there = neighbour->geometry();
        QVERIFY2(!shown.intersects(there), qPrintable(name + QLatin1String(" covers ") + other.name));
        if (design.column < 0 && other.column >= 0)
            QVERIFY2(shown.bottom() < there.top(), other.name);
        if (other.column >= 0 && other.column < design.column)
            QVERIFY2(there.right() < shown.left(), other.name);
    }
    if (design.column < 0)
        return;

    // Its place in the row, to the pixel each twips figure rounds to.
    int leftNeighbour = 0;
    for (const Design &other : designs()) {
        if (design.column > 0 && other.column == design.column - 1 && isControl(other))
            leftNeighbour =
                std::max(leftNeighbour, m_form->findChild<QWidget *>(other.name)->geometry().right() + 1);
    }
    const QRect answerBox = text2()->geometry();
    QVERIFY2(std::abs(shown.left() - leftNeighbour - px(design.inRow.x())) <= 1,
             qPrintable(QString::number(shown.left())));
    QVERIFY2(std::abs(shown.top() - answerBox.bottom() - 1 - px(design.inRow.y())) <= 1,
             qPrintable(QString::number(shown.top())));
}

void tst_MainFormGeometry::label1SizesToCaption()
{
    QLabel *counter = label("Label1");
    QCOMPARE(counter->width(), counter->sizeHint().width());
    QCOMPARE(counter->height(), std::max(px(540), counter->sizeHint().height()));
    QCOMPARE(counter->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    for (const char *name : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
        QCOMPARE(label(name)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // Q.9 to Q.10: every other control of the row moves right by the growth.
    QWidget *row[] = {label("Label2"),
                      label("Label3"),
                      label("Label4"),
                      label("Label5"),
                      label("Label6"),
                      label("Label7"),
                      control<QWidget>("Option1"),
                      control<QWidget>("Option2"),
                      control<QWidget>("Option3"),
                      control<QWidget>("Command2"),
                      control<QWidget>("Command3")};
    // Seven right answers given after the message box was edited, so none
    // completes its question, each pause ended at once: the next
    // presentation, after a right answer, is Q.9, and the pass goes on.
    for (int k = 0; k < 7; ++k) {
        text1()->insertPlainText(QStringLiteral("edited"));
        text2()->setText(state().Answers.at(state().CurQ));
        m_drill->okClicked();
        m_drill->pauseTick();
    }
    QCOMPARE(state().Pass.DoneCount, 0);
    QCOMPARE(counter->text(), expected::askedCounter(8));
    m_random.Values = {0.5, 0.0};
    typeInto(text2(), state().Answers.at(state().CurQ));
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), expected::askedCounter(9), 5000);
    const int width9 = counter->width();
    QList<int> lefts9;
    for (QWidget *w : row)
        lefts9.append(w->x());

    m_random.Values = {0.5, 0.0};
    typeInto(text2(), state().Answers.at(state().CurQ));
    QTest::keyClick(text2(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(counter->text(), expected::askedCounter(10), 5000);
    const int growth = counter->width() - width9;
    QVERIFY(growth > 0);
    QCOMPARE(counter->width(), counter->sizeHint().width());
    QCOMPARE(counter->x(), px(50));
    for (int i = 0; i < int(std::size(row)); ++i)
        QCOMPARE(row[i]->x(), lefts9[i] + growth);
}

void tst_MainFormGeometry::deviceResolution()
{
    const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                            ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                            : 1.0;
    QCOMPARE(m_form->devicePixelRatioF(), scale);
    // Text is drawn at the device's resolution, not scaled up from 1x.
    const QPixmap shot = m_form->grab();
    QCOMPARE(shot.devicePixelRatio(), scale);
    QCOMPARE(shot.size(), m_form->size() * scale);
}

void tst_MainFormGeometry::resizeClampsHeight_data()
{
    QTest::addColumn<bool>("windowManagerIgnoresMinimum");
    QTest::addRow("minimum size in force") << false;
    QTest::addRow("window manager ignores it") << true;
}

void tst_MainFormGeometry::resizeClampsHeight()
{
    QFETCH(bool, windowManagerIgnoresMinimum);
    if (windowManagerIgnoresMinimum)
        m_form->setMinimumSize(0, 0);
    m_form->resize(m_form->width(), px(2000));
    QTRY_COMPARE(m_form->frameGeometry().height(), px(2700));

    // Laid out for that height: Text1 is the client area less 1500 twips.
    const int client = m_form->centralWidget()->height();
    QCOMPARE(text1()->height(), px(client * 15 - 1500));
    QCOMPARE(text2()->y(), px(120 + client * 15 - 1500 + 50));
    QCOMPARE(control<QWidget>("Option1")->y(), text2()->geometry().bottom() + 1);
}

void tst_MainFormGeometry::minimisedWindowKeepsLayout()
{
    const QRect before = text1()->geometry();
    m_form->setMinimumSize(0, 0);
    m_form->setWindowState(Qt::WindowMinimized);
    QVERIFY(m_form->isMinimized());
    m_form->resize(m_form->width(), 0);
    QCOMPARE(text1()->geometry(), before);
    QVERIFY(text1()->height() > 0);
}

void tst_MainFormGeometry::wideningMovesOnlyTextBoxes()
{
    QList<QRect> row;
    const char *names[] = {"Label1", "Label2",  "Label3",  "Label4",  "Label5",   "Label6",
                           "Label7", "Option1", "Option2", "Option3", "Command2", "Command3"};
    for (const char *name : names)
        row.append(control<QWidget>(name)->geometry());
    const int width1 = text1()->width();

    m_form->resize(m_form->width() + px(1005), m_form->height());
    QTRY_COMPARE(text1()->width(), width1 + px(1005));
    QCOMPARE(text2()->width(), width1 + px(1005));
    for (int i = 0; i < int(std::size(names)); ++i)
        QCOMPARE(control<QWidget>(names[i])->geometry(), row.at(i));

    // Narrower than the margins: the text boxes shrink to nothing, not below.
    m_form->resize(px(300), m_form->height());
    QTRY_COMPARE(text1()->width(), 0);
    QCOMPARE(text2()->width(), 0);
}

QTEST_MAIN(tst_MainFormGeometry)
#include "tst_mainformgeometry.moc"
