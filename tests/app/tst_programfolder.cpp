// Finding the program folder from the executable's path bytes, and keeping it
// out of Qt's plugin paths, done here as main does it: before the application
// exists. ctest sets QT_PLUGIN_PATH to a folder of its own.

#include "app/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTest>

class tst_ProgramFolder : public QObject {
    Q_OBJECT

private slots:
    void folderOf_data();
    void folderOf();
    void executableFolderIsTheOneHoldingThisProgram();
    void pluginPathsLeaveTheFolderOutAndKeepTheRest();
};

void tst_ProgramFolder::folderOf_data()
{
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("folder");

    QTest::addRow("nested") << QByteArray("/opt/drill/velkaro") << QByteArray("/opt/drill");
    QTest::addRow("root") << QByteArray("/velkaro") << QByteArray("/");
    QTest::addRow("not utf8") << QByteArray("/home/\x82\xa0\xff/velkaro") << QByteArray("/home/\x82\xa0\xff");
    QTest::addRow("blanks and colon") << QByteArray("/a b:c/velkaro") << QByteArray("/a b:c");
    QTest::addRow("replaced while running")
        << QByteArray("/opt/drill/velkaro (deleted)") << QByteArray("/opt/drill");
    QTest::addRow("no folder") << QByteArray("velkaro") << QByteArray();
}

void tst_ProgramFolder::folderOf()
{
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, folder);
    QCOMPARE(::folderOf(executable), folder);
}

void tst_ProgramFolder::executableFolderIsTheOneHoldingThisProgram()
{
    QCOMPARE(executableFolder(), QFile::encodeName(QCoreApplication::applicationDirPath()));
}

void tst_ProgramFolder::pluginPathsLeaveTheFolderOutAndKeepTheRest()
{
    const QStringList paths = QCoreApplication::libraryPaths();
    const QString own = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    QVERIFY2(!paths.contains(own), qPrintable(paths.join(u' ')));
    const QString qtPlugins = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).canonicalPath();
    QVERIFY2(paths.contains(qtPlugins), qPrintable(paths.join(u' ')));

    const QString user = qEnvironmentVariable("QT_PLUGIN_PATH");
    QVERIFY2(!user.isEmpty() && QDir(user).exists(), "ctest sets QT_PLUGIN_PATH to a folder");
    QVERIFY2(paths.contains(QDir(user).canonicalPath()), qPrintable(paths.join(u' ')));
    QCOMPARE(qgetenv("QT_PLUGIN_PATH"), qgetenv("VELKARO_EXPECTED_PLUGIN_PATH"));
}

int main(int argc, char **argv)
{
    keepOutOfPluginPaths(executableFolder());
    QCoreApplication app(argc, argv);
    tst_ProgramFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programfolder.moc"
