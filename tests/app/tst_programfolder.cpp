// Finding the program folder from the executable's path bytes, and keeping it
// out of Qt's plugin paths, done here as main does it: before the application
// exists. ctest sets QT_PLUGIN_PATH to a folder of its own.

#include "app/programfolder.h"
#include "tests/support/deepfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks the program folder as found from a path's bytes, from the running process, and from
// argv[0] together with PATH, then checks Qt's library paths. The first three need no preparation,
// but the last depends on main having called keepOutOfPluginPaths before the application object
// was made. The argument test changes the working folder and PATH of the whole process and puts
// both back before it compares.
class tst_ProgramFolder : public QObject {
    Q_OBJECT

private slots:
    void folderOf_data();
    void folderOf();
    void executableFolderIsTheOneHoldingThisProgram();
    void folderFromArgument_data();
    void folderFromArgument();
    void pluginPathsLeaveTheFolderOutAndKeepTheRest();
};

void tst_ProgramFolder::folderOf_data()
{
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QByteArray>("folder");

    QTest::addRow("nested") << QByteArray("/opt/drill/velkaro") << QByteArray("/opt/drill");
    // The slash is kept here, since cutting "/velkaro" at its last slash would leave an empty
    // name.
    QTest::addRow("root") << QByteArray("/velkaro") << QByteArray("/");
    // Paths are plain bytes on Linux, so bytes that are not valid UTF-8 have to come through
    // unchanged.
    QTest::addRow("not utf8") << QByteArray("/home/\x82\xa0\xff/velkaro") << QByteArray("/home/\x82\xa0\xff");
    QTest::addRow("blanks and colon") << QByteArray("/a b:c/velkaro") << QByteArray("/a b:c");
    // Linux adds " (deleted)" to the executable's link once its file has been removed or replaced;
    // the folder is still the same.
    QTest::addRow("replaced while running")
        << QByteArray("/opt/drill/velkaro (deleted)") << QByteArray("/opt/drill");
    QTest::addRow("no folder") << QByteArray("velkaro") << QByteArray();
}

void tst_ProgramFolder::folderOf()
{
    QFETCH(QByteArray, executable);
    QFETCH(QByteArray, folder);
    // The leading colons pick the free function under test; the slot of the same name would hide
    // it.
    QCOMPARE(::folderOf(executable), folder);
}

void tst_ProgramFolder::executableFolderIsTheOneHoldingThisProgram()
{
    QCOMPARE(executableFolder(), QFile::encodeName(QCoreApplication::applicationDirPath()));
}

// SHORT in a name or path is a placeholder for the short folder, whose real path is known only
// while the test runs.
void tst_ProgramFolder::folderFromArgument_data()
{
    QTest::addColumn<QByteArray>("argv0");
    QTest::addColumn<QByteArray>("path");  // PATH while it is looked up
    QTest::addColumn<QString>("expected"); // "deep": the deep folder, "short": the short one, "": none

    // The working folder is the deep folder; the short one is in PATH.
    QTest::addRow("./velkaro in a folder deeper than PATH_MAX") << B("./velkaro") << B("/usr/bin") << "deep";
    QTest::addRow("relative folder part") << B("../deep-end/velkaro") << B("/usr/bin") << "deep";
    // The trailing colon leaves an empty entry, which stands for the working folder.
    QTest::addRow("bare name found through an empty PATH entry") << B("velkaro") << B("/usr/bin:") << "deep";
    QTest::addRow("bare name found on PATH") << B("velkaro") << B("/nonexistent:SHORT") << "short";
    QTest::addRow("absolute name") << B("SHORT/velkaro") << B("") << "short";
    // This file exists, but it is not the one described by the stat record, so no folder may be
    // given.
    QTest::addRow("a name for another file") << B("./other") << B("") << "";
    QTest::addRow("bare name not on PATH") << B("velkaro") << B("/nonexistent") << "";
    QTest::addRow("a folder name only") << B("./") << B("") << "";
}

void tst_ProgramFolder::folderFromArgument()
{
    QFETCH(QByteArray, argv0);
    QFETCH(QByteArray, path);
    QFETCH(QString, expected);

    const DeepFolder deep;
    QVERIFY(deep.isValid());
    // The deep folder's path is too long to hand to a system call, so everything in it is reached
    // through descriptors.
    QCOMPARE(::mkdirat(deep.fd(), "deep-end", 0700), 0);
    const int end = ::openat(deep.fd(), "deep-end", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(end >= 0);
    for (const char *name : {"velkaro", "other"}) {
        const int fd = ::openat(end, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0700);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    // Identifies the program by its file, not its name. The hard link below shares device and
    // inode numbers with it, so the file in the short folder counts as the program too.
    struct stat program {};
    QCOMPARE(::fstatat(end, "velkaro", &program, 0), 0);
    // The same file, hard-linked into a short folder.
    const QByteArray shortFolder = deep.base() + "/short";
    QCOMPARE(::mkdir(shortFolder.constData(), 0700), 0);
    QCOMPARE(::linkat(end, "velkaro", AT_FDCWD, (shortFolder + "/velkaro").constData(), 0), 0);

    // A descriptor to return by, which works whatever the path of the starting folder.
    const int working = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(working >= 0);
    const QByteArray savedPath = qgetenv("PATH");
    QCOMPARE(::fchdir(end), 0);
    ::close(end);
    qputenv("PATH", path.replace("SHORT", shortFolder));
    // The result is only stored here and compared after PATH and the working folder are restored,
    // so a mismatch cannot leave later rows in the deep folder.
    const QByteArray found = ::folderFromArgument(argv0.replace("SHORT", shortFolder), program);
    qputenv("PATH", savedPath);
    QCOMPARE(::fchdir(working), 0);
    ::close(working);

    if (expected == u"deep")
        QCOMPARE(found, deep.path() + "/deep-end");
    else if (expected == u"short")
        QCOMPARE(found, shortFolder);
    else
        QCOMPARE(found, QByteArray());
}

void tst_ProgramFolder::pluginPathsLeaveTheFolderOutAndKeepTheRest()
{
    const QStringList paths = QCoreApplication::libraryPaths();
    // Made canonical like the entries it is compared with; a path through a symbolic link would
    // otherwise look absent when it is not.
    const QString own = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    // Qt normally adds the executable's folder to its library paths, so its absence shows that the
    // call in main took effect.
    QVERIFY2(!paths.contains(own), qPrintable(paths.join(u' ')));
    const QString qtPlugins = QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)).canonicalPath();
    QVERIFY2(paths.contains(qtPlugins), qPrintable(paths.join(u' ')));

    const QString user = qEnvironmentVariable("QT_PLUGIN_PATH");
    // The empty case is tested first because a QDir of an empty name means the working folder,
    // which exists.
    QVERIFY2(!user.isEmpty() && QDir(user).exists(), "ctest sets QT_PLUGIN_PATH to a folder");
    QVERIFY2(paths.contains(QDir(user).canonicalPath()), qPrintable(paths.join(u' ')));
    QCOMPARE(qgetenv("QT_PLUGIN_PATH"), qgetenv("VELKARO_EXPECTED_PLUGIN_PATH"));
}

// Written out instead of using a QTEST macro, which would create the application before the folder
// could be kept out of the plugin paths.
int main(int argc, char **argv)
{
    keepOutOfPluginPaths(executableFolder());
    QCoreApplication app(argc, argv);
    tst_ProgramFolder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_programfolder.moc"
