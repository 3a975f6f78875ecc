// What a screen reader is told of MAINFORM's controls and menus.

#include "tests/ui/main/mainformfixture.h"

using namespace mainformtest;

// Reads the window through Qt's accessibility interfaces, from which screen readers are served.
// The controls come from the shared design table, one row each, and must have a spoken name that
// holds the expected word as well as some description. The menus are walked from the menu bar down
// and their entries compared by position. The base class opens a new window before each row and
// closes it afterwards.
class tst_MainFormAccessibility : public MainFormFixture {
    Q_OBJECT

private slots:
    void accessibleControls_data();
    void accessibleControls();
    void accessibleMenus();
};

void tst_MainFormAccessibility::accessibleControls_data()
{
    // The filter keeps rows with an expected spoken word. Timers and menu objects have none, and a
    // timer could not be found as a widget anyway.
    addDesignRows(isControl);
}

void tst_MainFormAccessibility::accessibleControls()
{
    QFETCH(QString, name);
    const QString says = designOf(name).says;
    QWidget *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    // Containing the word is enough, because a name may join a heading with a value, as in "Score
    // 0". On failure the whole name is printed.
    QVERIFY2(iface->text(QAccessible::Name).contains(says), qPrintable(iface->text(QAccessible::Name)));
    QVERIFY(!iface->text(QAccessible::Description).isEmpty());
}

void tst_MainFormAccessibility::accessibleMenus()
{
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(m_form->menuBar());
    QVERIFY(bar);
    QVERIFY(!bar->text(QAccessible::Name).isEmpty());
    QCOMPARE(bar->childCount(), 2);
    QCOMPARE(bar->child(0)->text(QAccessible::Name), expected::FileMenu);
    QCOMPARE(bar->child(1)->text(QAccessible::Name), expected::ConfigMenu);

    // Entries are compared by index, so the middle child has to be present too: without it the
    // count and the place of the last entry would be wrong.
    const std::pair<const char *, QStringList> menus[] = {
        {"mn_file", {expected::OpenItem, "", expected::EndItem}},
        {"mn_config", {expected::PauseLengthItem, "", expected::CopyrightItem}},
    };
    for (const auto &[menuName, items] : menus) {
        // Looked up by kind as well as name: the design table has the same name as a QAction, so
        // the menu and its action share it.
        auto *menu = control<QMenu>(menuName);
        QVERIFY(menu);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(iface);
        QVERIFY(!iface->text(QAccessible::Name).isEmpty());
        QVERIFY(!iface->text(QAccessible::Description).isEmpty());
        QCOMPARE(iface->childCount(), int(items.size()));
        for (int i = 0; i < int(items.size()); ++i) {
            QCOMPARE(iface->child(i)->text(QAccessible::Name), items.at(i));
            // No access key to announce.
            QVERIFY(iface->child(i)->text(QAccessible::Accelerator).isEmpty());
        }
    }
}

QTEST_MAIN(tst_MainFormAccessibility)
#include "tst_mainformaccessibility.moc"
