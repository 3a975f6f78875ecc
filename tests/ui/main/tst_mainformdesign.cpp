// MAINFORM as designed: the names, captions, faces and colours of its objects, the state of a window just
// loaded, its icon and its keyboard order.

#include "tests/ui/main/mainformfixture.h"
#include "ui/common/programicon.h"

using namespace mainformtest;

// Compares the window just loaded, before any answer, with the shared design table: the data
// methods pick the rows that carry the field under test, and the test methods look the object up
// by name in the live window. Faces and colours are checked twice, once as set on the widget and
// once as resolved or drawn, since a right setting can still show wrongly. The icon tests compare
// pixels at known radii and set the program icon against a plain QIcon. The focus tests both walk
// the focus chain and press Tab.
class tst_MainFormDesign : public MainFormFixture {
    Q_OBJECT

private slots:
    void objectNames_data();
    void objectNames();
    void captions_data();
    void captions();
    void fonts_data();
    void fonts();
    void colours_data();
    void colours();
    void initialState();
    void icon();
    void programIconAsItsDrawnPixmaps_data();
    void programIconAsItsDrawnPixmaps();
    void tabOrder();
    void focusOnAnswerBoxWhenShown();
};

void tst_MainFormDesign::objectNames_data()
{
    addDesignRows();
}

void tst_MainFormDesign::objectNames()
{
    QFETCH(QString, name);
    const QString className = QString::fromLatin1(designOf(name).className);
    QCOMPARE(m_form->objectName(), QStringLiteral("MAINFORM"));
    // A name may belong to objects of different kinds, such as a menu and its action, so the
    // matches are filtered by class before they are judged.
    const QList<QObject *> found = m_form->findChildren<QObject *>(name);
    QObject *match = nullptr;
    for (QObject *object : found) {
        // inherits also accepts subclasses, so a control may be a class of its own derived from
        // the designed one.
        if (object->inherits(className.toLatin1()))
            match = object;
    }
    QVERIFY2(match, qPrintable(name));
    // Sixteen controls, two menus with their items: no name twice for one kind.
    int sameKind = 0;
    // The loop above keeps the last match and would not notice a second one; this count does.
    for (QObject *object : found)
        sameKind += object->inherits(className.toLatin1()) ? 1 : 0;
    QCOMPARE(sameKind, 1);
}

void tst_MainFormDesign::captions_data()
{
    addDesignRows(isControl);
}

void tst_MainFormDesign::captions()
{
    QFETCH(QString, name);
    const QString caption = designOf(name).caption;
    QCOMPARE(m_form->windowTitle(), expected::MainCaption);
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QString shown;
    if (auto *label = qobject_cast<QLabel *>(widget))
        shown = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        shown = edit->text();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
        shown = plain->toPlainText();
    QCOMPARE(shown, caption);
}

void tst_MainFormDesign::initialState()
{
    QVERIFY(control<QRadioButton>("Option1")->isChecked());
    QVERIFY(!control<QRadioButton>("Option2")->isChecked());
    QVERIFY(!control<QRadioButton>("Option3")->isChecked());
    // Both timers stand still in a window just loaded; the drilling tests find them running as
    // soon as an answer has been judged.
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
    // As children of the form the timers are deleted with it, so none can fire into a window that
    // is gone.
    QCOMPARE(timer("Timer1")->parent(), m_form.get());
    QCOMPARE(timer("Timer2")->parent(), m_form.get());
    QCOMPARE(state().Mode, DrillMode::Normal);
}

void tst_MainFormDesign::fonts_data()
{
    // addDesignRows takes a plain function pointer, so this lambda must not capture anything. Rows
    // with no family, such as the push buttons, are left out.
    addDesignRows([](const Design &d) { return !d.fontFamily.isEmpty(); });
}

void tst_MainFormDesign::fonts()
{
    QFETCH(QString, name);
    const Design &design = designOf(name);
    const QString &family = design.fontFamily;
    const qreal pointSize = design.pointSize;
    const QString &kind = design.faceKind;
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // font() gives back the family that was asked for, even where it is not installed. QFontInfo
    // below tells which face is really used after substitution.
    QCOMPARE(widget->font().family(), family);
    QCOMPARE(widget->font().pointSizeF(), pointSize);

    const QFontInfo resolved(widget->font());
    const QString face = resolved.family();
    QVERIFY2(face.contains(QRegularExpression(kind)), qPrintable(face));
    // A sans or Gothic fallback could still match the first pattern through some part of its name,
    // so such faces are ruled out separately.
    QVERIFY2(!face.contains(QRegularExpression(QStringLiteral("Gothic|ゴシック|Sans"))), qPrintable(face));
    // The face must exist at the size asked for, 13.5 points for example, and not be moved to a
    // neighbouring one.
    QCOMPARE(resolved.pointSizeF(), pointSize);
    if (family.startsWith(QStringLiteral("ＭＳ"))) {
        // The answer box and the message area show Japanese, never empty boxes.
        const QFontMetrics metrics(widget->font());
        // Kana, kanji and katakana are all sampled, because a face may hold one set and lack
        // another.
        for (QChar ch : QStringLiteral("りんご犬ア漢"))
            QVERIFY2(metrics.inFont(ch), qPrintable(QString(ch) + QLatin1String(" in ") + face));
        QVERIFY(!resolved.fixedPitch());
    }
}

void tst_MainFormDesign::colours_data()
{
    // A default-made QColor is invalid, which marks the rows with no colour to check.
    addDesignRows([](const Design &d) { return d.background.isValid(); });
}

void tst_MainFormDesign::colours()
{
    QFETCH(QString, name);
    const QColor background = designOf(name).background;
    const QColor text = designOf(name).foreground;
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // Text boxes paint with the Base and Text roles; labels and option buttons use their
    // background role and WindowText. Asking for the wrong role would read a colour that is never
    // drawn.
    const bool isTextBox = qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget);
    const QPalette palette = widget->palette();
    QCOMPARE(palette.color(isTextBox ? QPalette::Base : widget->backgroundRole()), background);
    QCOMPARE(palette.color(isTextBox ? QPalette::Text : QPalette::WindowText), text);

    // And what is drawn: a point at the top right, inside any frame and clear
    // of the text.
    const QImage shot = widget->grab().toImage();
    // The grabbed image is measured in device pixels and the corner offsets in logical ones. At
    // ratio 2 a label's offset (2, 1) becomes 4 pixels from the right edge and 2 down.
    const int dpr = qRound(shot.devicePixelRatio());
    const QPoint corner = isTextBox ? QPoint(5, 5) : QPoint(2, 1);
    QCOMPARE(QColor(shot.pixel(shot.width() - corner.x() * dpr, corner.y() * dpr)), background);
}

void tst_MainFormDesign::icon()
{
    const QIcon icon = m_form->windowIcon();
    QVERIFY(!icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    QVERIFY2(sizes.contains(QSize(32, 32)), "32-pixel window icon");

    const QImage image = ui::programIconPixmap(32).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    // Transparent outside the rays, yellow at the centre, the ring black and white.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    // The opposite corner as well, so that a drawing shifted off centre is noticed.
    QCOMPARE(qAlpha(image.pixel(31, 31)), 0);
    QCOMPARE(QColor(image.pixel(16, 16)), QColor(255, 255, 0));
    const QImage big = ui::programIconPixmap(256).toImage();
    // At size 256 the centre is (128, 128), so subtracting from y gives the radius: 128 - 89 = 39
    // lies 89 pixels out, inside the 84 to 94 band.
    QCOMPARE(QColor(big.pixel(128, 128 - 89)), QColor(0, 0, 0));       // black band, r 84..94
    QCOMPARE(QColor(big.pixel(128, 128 - 79)), QColor(255, 255, 255)); // white band, r 74..84
    QCOMPARE(QColor(big.pixel(128, 128 - 71)), QColor(0, 0, 0));       // black band, r 68..74
    QCOMPARE(QColor(big.pixel(128, 128 - 110)), QColor(255, 255, 0));  // a ray, straight up
    // 20 to the right at 110 up is about 10 degrees off the vertical, which is already clear of
    // the upright ray.
    QCOMPARE(qAlpha(big.pixel(128 + 20, 128 - 110)), 0);               // between two rays

    const QIcon program = ui::programIcon();
    for (int size : {16, 32, 48, 256})
        QVERIFY2(program.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
}

void tst_MainFormDesign::programIconAsItsDrawnPixmaps_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("mode");
    for (int size : {16, 32, 48, 256})
        QTest::addRow("drawn %d", size) << size << 1.0 << int(QIcon::Normal);
    // Sizes that are not drawn, below, between and above the drawn ones, show which pixmap is
    // chosen and whether it is scaled.
    QTest::addRow("between 16 and 32") << 20 << 1.0 << int(QIcon::Normal);
    QTest::addRow("between 48 and 256") << 100 << 1.0 << int(QIcon::Normal);
    QTest::addRow("above 256") << 300 << 1.0 << int(QIcon::Normal);
    QTest::addRow("disabled") << 32 << 1.0 << int(QIcon::Disabled);
    QTest::addRow("selected") << 48 << 1.0 << int(QIcon::Selected);
    QTest::addRow("ratio 2") << 32 << 2.0 << int(QIcon::Normal);
    QTest::addRow("ratio 1.5") << 48 << 1.5 << int(QIcon::Normal);
}

void tst_MainFormDesign::programIconAsItsDrawnPixmaps()
{
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    QFETCH(int, mode);
    const auto iconMode = QIcon::Mode(mode);
    const QSize requested(size, size);

    // The program icon draws its sizes when asked; what it gives must be what
    // a plain icon holding all four drawn pixmaps gives.
    QIcon reference;
    for (int drawn : {16, 32, 48, 256})
        reference.addPixmap(ui::programIconPixmap(drawn));
    const QIcon icon = ui::programIcon();

    // The lists are compared in order, so the program icon must name its sizes in the order in
    // which the pixmaps were added to the reference.
    QCOMPARE(icon.availableSizes(iconMode), reference.availableSizes(iconMode));
    QCOMPARE(icon.actualSize(requested, iconMode), reference.actualSize(requested, iconMode));
    // With a ratio the request is in logical pixels: 32 at ratio 2 asks for 64 device pixels,
    // which is not a drawn size either.
    const QPixmap expected = reference.pixmap(requested, ratio, iconMode);
    const QPixmap actual = icon.pixmap(requested, ratio, iconMode);
    QCOMPARE(actual.devicePixelRatio(), expected.devicePixelRatio());
    QCOMPARE(actual.toImage(), expected.toImage());

    // Painting is a second way to get at an icon, apart from pixmap(). The image is sized in
    // device pixels, 48 * 1.5 = 72 a side, and cleared first because a new QImage holds undefined
    // pixels.
    auto painted = [&](const QIcon &source) {
        QImage image(requested * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        source.paint(&painter, QRect(QPoint(0, 0), requested), Qt::AlignCenter, iconMode);
        return image;
    };
    QCOMPARE(painted(icon), painted(reference));
}

void tst_MainFormDesign::tabOrder()
{
    const QStringList expected = {"Text2", "Text1", "Command2", "Command3", "Option1", "Option2", "Option3"};
    // The option buttons not selected are no Tab stops, but keep their place.
    const QRegularExpression focusable(QStringLiteral("^(Text|Command|Option)\\d$"));
    // The chain is a ring that also passes through helper widgets, so names are filtered and the
    // walk stops on returning to Text2. The limit of 40 ends a walk that keeps collecting names
    // without getting back there.
    QStringList chain;
    QWidget *w = text2();
    do {
        if (focusable.match(w->objectName()).hasMatch() && w->isVisible() && m_form->isAncestorOf(w))
            chain.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != text2() && chain.size() < 40);
    QCOMPARE(chain, expected);

    // With the key itself: of the option group only the selected button takes
    // the Tab stop, the arrow keys move within the group.
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    // The last step goes from the option group back to Text2, which shows that Tab wraps around.
    const QStringList tabbing = {"Text1", "Command2", "Command3", "Option1", "Text2"};
    for (const QString &next : tabbing) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    // With Option3 selected the group's Tab stop must move to it, although Option1 comes earlier
    // in the chain. Command3 is focused by code because a click on a button leaves the focus in
    // the answer box.
    QTest::mouseClick(control<QRadioButton>("Option3"), Qt::LeftButton);
    control<QPushButton>("Command3")->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Option3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command3"));
    for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7"})
        QCOMPARE(label(name)->focusPolicy(), Qt::NoFocus);
}

void tst_MainFormDesign::focusOnAnswerBoxWhenShown()
{
    // Polled, since the focus may arrive only when pending window events are handled.
    QTRY_COMPARE(QApplication::focusWidget(), text2());
    QVERIFY(text2()->text().isEmpty());
    QVERIFY(label("Label4")->text().isEmpty());
}

QTEST_MAIN(tst_MainFormDesign)
#include "tst_mainformdesign.moc"
