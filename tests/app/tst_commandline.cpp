// The command line of the real program, run as a process: what it prints and
// how it ends, without a display, and that a file or folder it can use keeps
// it running. Run as root, the program runs as "nobody", so permissions count.
// Which window a file or folder opens is tst_handover's, on a real X server
// e2e_openwith's.

#include "drillfile/shownname.h"
#include "tests/support/bytefolder.h"
#include "tests/support/expectedtexts.h"

#include <QProcess>
#include <QTest>

#include <memory>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "@" stands for the test's folder, in arguments and in expected texts.
constexpr char FolderMark = '@';

// Does nothing unless the effective user is root, whom the modes init() sets on secret.txt, locked
// and closed would not stop. The modifier applies to a later start of the process, so this call
// has to come before process.start().
void runAsNobodyWhenRoot(QProcess &process)
{
    if (::geteuid() != 0)
        return;
    // The order counts: groups and group ID can be changed only while the child is still root, so
    // setuid() comes last. The || chain stops at the first call that fails, and _exit() leaves
    // without running exit handlers or flushing buffers copied from the parent.
    process.setChildProcessModifier([] {
        // In the child, just before exec; nothing to do if it fails but not to run.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(126);
    });
}

// An X display over TCP on this machine that no server holds: nothing
// listens on its port. Empty if every one tried is taken.
QString unheldDisplay()
{
    // An X server for display n listens on TCP port 6000 + n, so the loop tries ports 15000 to
    // 15099.
    for (int number = 9000; number < 9100; ++number) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        // Without a socket nothing can be probed; the empty result makes noDisplay_data() fail
        // with its own message.
        if (probe < 0)
            return QString();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Only a connection that succeeds marks the display as held; a refusal or another error
        // counts as free. The probe is closed before the decision, so neither way out of the loop
        // leaks it.
        const bool held = ::connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(probe);
        if (!held)
            return QStringLiteral("127.0.0.1:%1").arg(number);
    }
    return QString();
}

} // namespace

// Runs a copy of the program in child processes and compares what it prints, how it exits or
// whether it stays alive with the expected texts. Qt Test fills a test's data table before init()
// runs for its first row, so the rows cannot know the folder's path and write "@" for it.
// arguments() and withFolder() put the path in once the folder exists.
class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void endsAtOnce_data();
    void endsAtOnce();
    void keepsRunning_data();
    void keepsRunning();
    void noDisplay_data();
    void noDisplay();
    void outputCannotBeWritten_data();
    void outputCannotBeWritten();

private:
    // The result is meant for /bin/sh, not for the program itself: "-c", a script, then the
    // program's path.
    QStringList arguments(const QByteArrayList &given) const;
    QString withFolder(QString text) const;
    void start(QProcess &process, const QByteArrayList &given, const QStringList &environment);

    // Made once and kept for the whole run, since the rows share the one program copy in it.
    std::unique_ptr<ByteFolder> m_programFolder;
    // Replaced by init() for each row and released by cleanup(), so a row cannot see what an
    // earlier one did to its files.
    std::unique_ptr<ByteFolder> m_dir;
    QByteArray m_program;
};

// Later tests rely on m_program, which arguments() hands to the shell as the command to run.
void tst_CommandLine::initTestCase()
{
    // A copy nobody may run, beside none of the fixtures.
    m_programFolder = std::make_unique<ByteFolder>();
    QVERIFY(m_programFolder->isValid());
    // Others need search permission on the folder, or a child that has become "nobody" could not
    // reach the program inside.
    QCOMPARE(::chmod(m_programFolder->path().constData(), 0755), 0);
    m_program = m_programFolder->path() + "/velkaro";
    QVERIFY(QFile::copy(QStringLiteral(VELKARO_PROGRAM), QFile::decodeName(m_program)));
    // Read and execute for everyone, whatever mode the copied file brought along.
    QCOMPARE(::chmod(m_program.constData(), 0755), 0);
}

// Builds the fixtures in a fixed order: entries, then contents, then modes. Taking rights away
// earlier could bar a test not run as root from filling the folders.
void tst_CommandLine::init()
{
    m_dir = std::make_unique<ByteFolder>();
    QVERIFY(m_dir->isValid());
    const QByteArray folder = m_dir->path();
    // A folder stands before the files in it, since these are made in list order. The names with
    // \x82, \xa0 and \xff are not valid UTF-8, so they survive only where paths are handled as
    // bytes.
    for (const QByteArray &entry : {B("a.txt"), B("broken.txt"), B("-dash.txt"), B("sub/"), B("sub/b.txt"),
                                    B("\x82\xa0\xff.txt"), B("\x82\xa0 \xff/"), B("\x82\xa0 \xff/c.txt"),
                                    B("secret.txt"), B("locked/"), B("closed/"), B("closed/c.txt")})
        QVERIFY2(makeByteEntry(folder, entry), entry.toHex().constData());
    // Gives the entry made above a line without a Tab. The file can be read but is refused as a
    // question file, which keepsRunning() expects the program to outlive.
    QFile broken(QFile::decodeName(folder + "/broken.txt"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(broken.write("no tab on this line\r\n") > 0);
    broken.close();
    // A FIFO exists and carries a fitting name, yet is neither a regular file nor a folder.
    QCOMPARE(::mkfifo((folder + "/pipe.txt").constData(), 0644), 0);

    // Everyone may read it all, but for the three locked away.
    QCOMPARE(::chmod(folder.constData(), 0755), 0);
    // closed/c.txt gets its mode here, while its folder can still be searched; after the last
    // chmod below, its owner could no longer reach it.
    for (const QByteArray &entry : {B("a.txt"), B("broken.txt"), B("-dash.txt"), B("sub/b.txt"),
                                    B("\x82\xa0\xff.txt"), B("\x82\xa0 \xff/c.txt"), B("closed/c.txt")})
        QCOMPARE(::chmod((folder + '/' + entry).constData(), 0644), 0);
    // Folders need the execute bit as well, or the names in them could not be looked up.
    for (const QByteArray &entry : {B("sub"), B("\x82\xa0 \xff")})
        QCOMPARE(::chmod((folder + '/' + entry).constData(), 0755), 0);
    // Write permission only, so opening the file for reading fails with EACCES.
    QCOMPARE(::chmod((folder + "/secret.txt").constData(), 0200), 0);
    // The owner may enter and write but not read, so the folder can be looked at while listing it
    // is denied.
    QCOMPARE(::chmod((folder + "/locked").constData(), 0300), 0);
    // Without the execute bit a path through the folder cannot be resolved: looking at
    // closed/c.txt fails although that file itself is readable.
    QCOMPARE(::chmod((folder + "/closed").constData(), 0600), 0);
}

void tst_CommandLine::cleanup()
{
    m_dir.reset();
}

QStringList tst_CommandLine::arguments(const QByteArrayList &given) const
{
    // QProcess takes arguments as text, which loses a byte that is not UTF-8;
    // a shell rebuilds each from octal escapes instead and runs the program
    // (its $0) with them. The "x" keeps a final line break from $(...).
    QByteArray script;
    // exec replaces the shell with the program, so the exit status, the output and a kill()
    // through QProcess concern the program and not a shell around it.
    QByteArray call = "exec \"$0\"";
    for (qsizetype i = 0; i < given.size(); ++i) {
        QByteArray argument = given.at(i);
        // Only a leading "@" is replaced. Relative names such as "sub/b.txt" pass unchanged and
        // are resolved against the working directory that start() sets.
        if (argument.startsWith(FolderMark))
            argument.replace(0, 1, m_dir->path());
        QByteArray octal;
        // The cast to uchar keeps bytes from 0x80 up from turning negative: 0x82 is 130, written
        // as \202. Padding to three digits, as in \012 for a line feed, stops printf from taking a
        // following digit as part of the escape.
        for (const char byte : std::as_const(argument))
            octal += '\\' + QByteArray::number(uchar(byte), 8).rightJustified(3, '0');
        const QByteArray name = "a" + QByteArray::number(i);
        // For "-h" as the first argument this gives a0=$(printf '\055\150'; echo x); a0=${a0%x}.
        // $(...) drops the line feeds at the end, here only the one from echo, and %x then removes
        // the guard.
        script += name + "=$(printf '" + octal + "'; echo x); " + name + "=${" + name + "%x}\n";
        // The quotes keep an argument with a blank in one piece and let an empty one through as an
        // argument of its own.
        call += " \"$" + name + "\"";
    }
    // The octal escapes leave nothing but ASCII in the script, so turning it into a QString
    // changes no byte.
    return {QStringLiteral("-c"), QString::fromLatin1(script + call), QFile::decodeName(m_program)};
}

QString tst_CommandLine::withFolder(QString text) const
{
    // Replaces each "@" in the text, not just a leading one, so an expected text may hold the sign
    // only where the folder is meant. The path goes in as displayName() shows it.
    return text.replace(QChar(FolderMark), drillfile::displayName(m_dir->path()));
}

// Shared by the tests; it returns once the shell has started, and waiting for the end and judging
// it is left to the caller.
void tst_CommandLine::start(QProcess &process, const QByteArrayList &given, const QStringList &environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Wayland clients look up a relative display name in this folder, so without it the child
    // cannot come upon the compositor of the session the tests run in.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // NAME=VALUE sets a variable, a NAME alone removes it.
    for (const QString &pair : environment) {
        // Splits at the first "=" and keeps later ones in the value. "DISPLAY=" therefore sets an
        // empty value, while "DISPLAY" removes the variable. Entries apply in order, so a later
        // one overrides an earlier one.
        if (pair.contains(u'='))
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        else
            env.remove(pair);
    }
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QFile::decodeName(m_dir->path()));
    runAsNobodyWhenRoot(process);
    process.start(QStringLiteral("/bin/sh"), arguments(given));
    // Covers the start of /bin/sh only. If the exec in the script fails, that shows later as the
    // shell's exit code and message.
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
}

// Status 0 goes with help and version on standard output, 2 with a wrong command line and 1 with a
// path that cannot be used, the last two on standard error. Values must be streamed in the order
// and with the types of the columns, or QFETCH aborts the test.
void tst_CommandLine::endsAtOnce_data()
{
    QTest::addColumn<QByteArrayList>("given");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    // Taken from the system's own text for EACCES, so the expectation is not tied to one wording.
    const QString denied = qt_error_string(EACCES);
    QTest::addRow("--help") << QByteArrayList{"--help"} << 0 << expected::CommandLineHelp << QString();
    QTest::addRow("-h") << QByteArrayList{"-h"} << 0 << expected::CommandLineHelp << QString();
    QTest::addRow("--help before a file")
        << QByteArrayList{"--help", "@/a.txt"} << 0 << expected::CommandLineHelp << QString();
    QTest::addRow("--version") << QByteArrayList{"--version"} << 0 << expected::CommandLineVersion
                               << QString();
    QTest::addRow("-v") << QByteArrayList{"-v"} << 0 << expected::CommandLineVersion << QString();

    QTest::addRow("unknown option") << QByteArrayList{"--shuffle"} << 2 << QString()
                                    << expected::unknownOption(QStringLiteral("shuffle"));
    QTest::addRow("unknown short option")
        << QByteArrayList{"-x", "@/a.txt"} << 2 << QString() << expected::unknownOption(QStringLiteral("x"));
    // A QApplication would take -platform out of the arguments for itself; the row requires that
    // the program refuses it like an unknown option.
    QTest::addRow("Qt's own option") << QByteArrayList{"-platform", "offscreen"} << 2 << QString()
                                     << expected::unknownOption(QStringLiteral("platform"));
    QTest::addRow("second argument") << QByteArrayList{"@/a.txt", "@/sub"} << 2 << QString()
                                     << expected::oneTooMany(QStringLiteral("@/sub"));
    // "nothing" does not exist, yet status 2 is expected: the surplus argument is reported before
    // paths are looked at.
    QTest::addRow("second argument, missing") << QByteArrayList{"@/sub", "nothing"} << 2 << QString()
                                              << expected::oneTooMany(QStringLiteral("nothing"));

    QTest::addRow("missing") << QByteArrayList{"@/nothing.txt"} << 1 << QString()
                             << expected::noSuchPath(QStringLiteral("@/nothing.txt"));
    QTest::addRow("missing, relative") << QByteArrayList{"sub/nothing.txt"} << 1 << QString()
                                       << expected::noSuchPath(QStringLiteral("sub/nothing.txt"));
    // Bytes that cannot be decoded are expected as \xHH and the line feed as \n, so the message
    // stays on one line.
    QTest::addRow("missing, named in no encoding")
        << QByteArrayList{B("@/\x82\xa0\xff\n.txt")} << 1 << QString()
        << expected::noSuchPath(QStringLiteral("@/\\x82\\xA0\\xFF\\n.txt"));
    // After "--" a leading dash no longer marks an option, so the result is a missing path with
    // status 1, not a usage error with 2.
    QTest::addRow("missing, after --") << QByteArrayList{"--", "-gone.txt"} << 1 << QString()
                                       << expected::noSuchPath(QStringLiteral("-gone.txt"));
    // An empty argument counts as a path that does not exist, unlike no argument at all, with
    // which the program keeps running.
    QTest::addRow("empty") << QByteArrayList{""} << 1 << QString() << expected::noSuchPath(QString());
    // Here the system reports ENOTDIR instead of ENOENT; the user is to read the same message for
    // both.
    QTest::addRow("through a file") << QByteArrayList{"@/a.txt/b.txt"} << 1 << QString()
                                    << expected::noSuchPath(QStringLiteral("@/a.txt/b.txt"));
    QTest::addRow("unreadable file") << QByteArrayList{"@/secret.txt"} << 1 << QString()
                                     << expected::fileCannotBeRead(QStringLiteral("@/secret.txt"), denied);
    QTest::addRow("unreadable folder") << QByteArrayList{"@/locked"} << 1 << QString()
                                       << expected::folderCannotBeRead(QStringLiteral("@/locked"), denied);
    QTest::addRow("in a folder that cannot be searched")
        << QByteArrayList{"@/closed/c.txt"} << 1 << QString()
        << expected::pathNotLookedAt(QStringLiteral("@/closed/c.txt"), denied);
    QTest::addRow("FIFO") << QByteArrayList{"@/pipe.txt"} << 1 << QString()
                          << expected::neitherFileNorFolder(QStringLiteral("@/pipe.txt"));
    QTest::addRow("device") << QByteArrayList{"/dev/null"} << 1 << QString()
                            << expected::neitherFileNorFolder(QStringLiteral("/dev/null"));
}

void tst_CommandLine::endsAtOnce()
{
    QFETCH(QByteArrayList, given);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);

    // With a display that cannot be reached: a program that wanted one would
    // say so on standard error.
    QProcess process;
    // Forces the X platform plugin and points both display variables at nothing, so a program that
    // connects before it has read its arguments would fail the comparison below.
    start(process, given,
          {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("DISPLAY=:nowhere"),
           QStringLiteral("WAYLAND_DISPLAY=nowhere")});
    QVERIFY(process.waitForFinished(10000));
    // exitCode() has a meaning only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // Compared before the status, so that a failing row shows the program's message and not just a
    // number.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), withFolder(error));
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), withFolder(output));
    QCOMPARE(process.exitCode(), status);
}

void tst_CommandLine::keepsRunning_data()
{
    QTest::addColumn<QByteArrayList>("given");
    QTest::addColumn<QStringList>("environment");

    const QStringList plain;
    // The rows with undecodable names run in this locale as well, where the environment promises
    // no encoding that could help to find the entry.
    const QStringList cLocale{QStringLiteral("LC_ALL=C"), QStringLiteral("LANG=C")};
    QTest::addRow("no argument") << QByteArrayList() << plain;
    QTest::addRow("file") << QByteArrayList{"@/a.txt"} << plain;
    QTest::addRow("file, relative") << QByteArrayList{"sub/b.txt"} << plain;
    QTest::addRow("refused file") << QByteArrayList{"@/broken.txt"} << plain;
    QTest::addRow("file named like an option, after --") << QByteArrayList{"--", "-dash.txt"} << plain;
    QTest::addRow("file named in no encoding") << QByteArrayList{B("@/\x82\xa0\xff.txt")} << cLocale;
    QTest::addRow("folder") << QByteArrayList{"@/sub"} << plain;
    QTest::addRow("folder, relative") << QByteArrayList{"."} << plain;
    QTest::addRow("folder named in no encoding") << QByteArrayList{B("@/\x82\xa0 \xff")} << cLocale;
}

void tst_CommandLine::keepsRunning()
{
    QFETCH(QByteArrayList, given);
    QFETCH(QStringList, environment);

    QProcess process;
    // The offscreen platform lets the program create its windows without a display.
    start(process, given, environment << QStringLiteral("QT_QPA_PLATFORM=offscreen"));
    // A timeout is the success here, so a passing row takes the full two seconds. The result is
    // stored before kill(), which would otherwise look like an end of its own.
    const bool ended = process.waitForFinished(2000);
    if (!ended) {
        process.kill();
        // Collects the killed child, so that its remaining output is there to be read.
        process.waitForFinished();
    }
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(!ended, qPrintable(QStringLiteral("ended with %1: %2").arg(process.exitCode()).arg(error)));
    // Looks only for messages with the program's own prefix; other lines, such as warnings from
    // Qt, do not fail the row.
    QVERIFY2(!error.contains(QStringLiteral("velkaro:")), qPrintable(error));
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
}

void tst_CommandLine::noDisplay_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("said");

    // Looked up once, so that the environment of the rows and their expected texts name the same
    // display.
    const QString display = unheldDisplay();
    QVERIFY2(!display.isEmpty(), "every X display tried has a server");
    const auto said = expected::noDisplay;
    const auto setting = expected::displaySetting;
    // Bare names, which start() removes. A row appends its own settings after them, so it starts
    // without the values inherited from the session.
    const QStringList none{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("WAYLAND_DISPLAY"),
                           QStringLiteral("DISPLAY")};
    const QString x11 = QStringLiteral("DISPLAY=") + display;
    const QString wayland = QStringLiteral("WAYLAND_DISPLAY=velkaro-nowhere");
    const QString neither = expected::NoDisplaySet;

    QTest::addRow("display no server holds")
        << none + QStringList{x11} << said(setting(QStringLiteral("DISPLAY"), display));
    QTest::addRow("neither display set") << none << said(neither);
    // A variable set to nothing is expected to count as one not set, hence the same text as in the
    // row above.
    QTest::addRow("both set empty") << none
                                           + QStringList{QStringLiteral("DISPLAY="),
                                                         QStringLiteral("WAYLAND_DISPLAY=")}
                                    << said(neither);
    QTest::addRow("Wayland display no compositor holds")
        << none + QStringList{wayland}
        << said(setting(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("velkaro-nowhere")));
    // The settings are expected in the order platform, Wayland, X, joined by ", " and " and ".
    QTest::addRow("both, X asked for")
        << none + QStringList{QStringLiteral("QT_QPA_PLATFORM=xcb"), wayland, x11}
        << said(setting(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")) + QStringLiteral(", ")
                + setting(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("velkaro-nowhere"))
                + QStringLiteral(" and ") + setting(QStringLiteral("DISPLAY"), display));
    // A name that would colour the terminal and break the line is shown escaped.
    QTest::addRow("display named with control characters")
        << none + QStringList{QStringLiteral("DISPLAY=:1\x1b[31m\n")}
        << said(setting(QStringLiteral("DISPLAY"), QStringLiteral(":1\\u001B[31m\\n")));
}

void tst_CommandLine::noDisplay()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, said);

    QProcess process;
    start(process, {}, environment);
    QVERIFY(process.waitForFinished(10000));
    const QString error = QString::fromUtf8(process.readAllStandardError());
    // An abort would be a crash here, with a core dump where those are kept.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(error));
    QCOMPARE(process.exitCode(), 1);
    // Only the end is compared, since Qt may write lines of its own before the program's message.
    QVERIFY2(error.endsWith(said), qPrintable(error));
    // The word comes from Qt's own message about a platform plugin that fails to start, which must
    // not reach the user.
    QVERIFY2(!error.contains(QStringLiteral("Reinstalling")), qPrintable(error));
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
}

void tst_CommandLine::outputCannotBeWritten_data()
{
    QTest::addColumn<QByteArrayList>("given");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    // ENOSPC is the error Linux gives for a write to /dev/full.
    const QString full = expected::outputCannotBeWritten(qt_error_string(ENOSPC));
    QTest::addRow("--help") << QByteArrayList{"--help"} << 1 << full;
    QTest::addRow("-h") << QByteArrayList{"-h"} << 1 << full;
    QTest::addRow("--version") << QByteArrayList{"--version"} << 1 << full;
    QTest::addRow("-v") << QByteArrayList{"-v"} << 1 << full;
    // Nothing goes to standard output here: the usage error alone is said.
    QTest::addRow("unknown option") << QByteArrayList{"--shuffle"} << 2
                                    << expected::unknownOption(QStringLiteral("shuffle"));
}

void tst_CommandLine::outputCannotBeWritten()
{
    QFETCH(QByteArrayList, given);
    QFETCH(int, status);
    QFETCH(QString, error);

    QProcess process;
    // Has to be set before the start. Output may be buffered, so the error can appear as late as
    // the flush; the program must notice it there too to end with status 1.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    start(process, given, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), error);
    QCOMPARE(process.exitCode(), status);
}

// Creates only a QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
