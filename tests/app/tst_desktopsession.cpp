// What the program sets in its environment before Qt starts: a runtime
// folder only where the user's own exists, and a session bus that opens
// nothing only where none is there to be found. Real folders and sockets in
// a temporary folder stand for the user's.

#include "app/desktopsession.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The order matters: init() saves the values in this order and cleanup() puts them back by index.
constexpr const char *Variables[] = {"XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS"};

// A listening socket at path, as a bus daemon leaves one; -1 when it cannot be made.
int listenAt(const QByteArray &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, so the path copied in below is followed by null bytes.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path has to leave room for its terminating null. On Linux, where sun_path holds 108
    // bytes, 107 is the longest that fits.
    if (fd < 0 || size_t(path.size()) >= sizeof address.sun_path) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    qstrcpy(address.sun_path, path.constData());
    // bind creates the socket file at path, and listen lets clients connect to it.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    // The descriptor now belongs to the caller; the test keeps it in m_socket for cleanup() to
    // close.
    return fd;
}

} // namespace

// Works on the environment of the test process itself, so init() saves both variables before each
// row and cleanup() restores them. Each row then builds a user folder, sets the variables, calls
// avoidSessionSideEffects once and looks at what has changed.
class tst_DesktopSession : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void userRuntimeFolderIsTheLoginManagers();
    void setsOnlyWhatIsMissing_data();
    void setsOnlyWhatIsMissing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The flag tells an unset variable from an empty one, as qgetenv returns an empty array for
    // both.
    QList<std::pair<bool, QByteArray>> m_saved;
    // -1 stands for no socket, so cleanup() closes only what the row has opened.
    int m_socket = -1;
};

void tst_DesktopSession::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_saved.clear();
    for (const char *name : Variables)
        m_saved.append({qEnvironmentVariableIsSet(name), qgetenv(name)});
}

void tst_DesktopSession::cleanup()
{
    for (qsizetype i = 0; i < m_saved.size(); ++i) {
        if (m_saved[i].first)
            qputenv(Variables[i], m_saved[i].second);
        else
            qunsetenv(Variables[i]);
    }
    // Closed here rather than in the test, because a failed check leaves the test function early.
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_dir.reset();
}

// Only the name is checked, not whether the folder exists: for user 1000 it is /run/user/1000.
void tst_DesktopSession::userRuntimeFolderIsTheLoginManagers()
{
    QCOMPARE(userRuntimeFolder(), QByteArray("/run/user/") + QByteArray::number(::geteuid()));
}

// The first four columns describe the state before the call, the last two what the variables have
// to hold after it.
void tst_DesktopSession::setsOnlyWhatIsMissing_data()
{
    QTest::addColumn<QString>("runtime"); // XDG_RUNTIME_DIR: "unset", "empty" or "set" (to the folder below)
    QTest::addColumn<QString>("bus");     // DBUS_SESSION_BUS_ADDRESS: "unset", "empty" or an address
    QTest::addColumn<QString>(
        "userFolder");                      // the user's folder: "private", "open", "link", "missing", "file"
    QTest::addColumn<bool>("busSocket");    // a bus socket in that folder
    QTest::addColumn<bool>("runtimeAfter"); // XDG_RUNTIME_DIR names the folder afterwards
    QTest::addColumn<QString>("busAfter");  // DBUS_SESSION_BUS_ADDRESS afterwards ("unset" for none)

    // Nothing needs to listen at this address; the rows only check that it is left as it was.
    const QString session = QStringLiteral("unix:path=/some/bus");
    QTest::addRow("a desktop session: both kept") << "set" << session << "private" << true << true << session;
    QTest::addRow("a bus named, no runtime folder: nothing made up")
        << "unset" << session << "missing" << false << false << session;
    QTest::addRow("the user's bus in the runtime folder is found by libdbus")
        << "set"
        << "unset"
        << "private" << true << true << "unset";
    QTest::addRow("a runtime folder without a bus: none started")
        << "set"
        << "unset"
        << "private" << false << true << "disabled:";
    QTest::addRow("an empty address counts as none") << "set"
                                                     << "empty"
                                                     << "private" << false << true << "disabled:";
    QTest::addRow("su or sudo: the user's folder named, its bus found")
        << "unset"
        << "unset"
        << "private" << true << true << "unset";
    QTest::addRow("the user's folder without a bus") << "unset"
                                                     << "unset"
                                                     << "private" << false << true << "disabled:";
    QTest::addRow("an empty runtime variable counts as none") << "empty"
                                                              << "unset"
                                                              << "private" << true << true << "unset";
    // The bus socket does exist here, but it lies in a folder that is not taken, so the bus is
    // turned off all the same.
    QTest::addRow("a folder others may read is not taken") << "unset"
                                                           << "unset"
                                                           << "open" << true << false << "disabled:";
    QTest::addRow("a link is not taken") << "unset"
                                         << "unset"
                                         << "link" << false << false << "disabled:";
    QTest::addRow("no folder of the user's") << "unset"
                                             << "unset"
                                             << "missing" << false << false << "disabled:";
    QTest::addRow("a file is not a folder") << "unset"
                                            << "unset"
                                            << "file" << false << false << "disabled:";
}

// The order is fixed: the folder and socket are made first, then the folder's state is recorded,
// and only then are the variables set and the call made.
void tst_DesktopSession::setsOnlyWhatIsMissing()
{
    QFETCH(QString, runtime);
    QFETCH(QString, bus);
    QFETCH(QString, userFolder);
    QFETCH(bool, busSocket);
    QFETCH(bool, runtimeAfter);
    QFETCH(QString, busAfter);

    const QByteArray base = QFile::encodeName(m_dir->path());
    const QByteArray folder = base + "/user";
    if (userFolder == u"private" || userFolder == u"open") {
        // mkdir's mode is cut down by the umask: under 077 the "open" folder would come out as
        // 0700 and count as private. The chmod after it sets the exact mode.
        QCOMPARE(::mkdir(folder.constData(), userFolder == u"private" ? 0700 : 0755), 0);
        QCOMPARE(::chmod(folder.constData(), userFolder == u"private" ? 0700 : 0755), 0);
    } else if (userFolder == u"link") {
        // The link leads to a private folder that would be taken under its own name, so being a
        // link is the only reason to refuse it.
        QCOMPARE(::mkdir((base + "/real").constData(), 0700), 0);
        QCOMPARE(::symlink("real", folder.constData()), 0);
    } else if (userFolder == u"file") {
        QFile file(QFile::decodeName(folder));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    if (busSocket) {
        m_socket = listenAt(folder + "/bus");
        QVERIFY(m_socket >= 0);
    }
    struct stat before {};
    // lstat looks at a link itself and not at its target. In the "missing" rows it fails, which is
    // remembered for the comparison at the end.
    const bool folderExists = ::lstat(folder.constData(), &before) == 0;

    if (runtime == u"unset")
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime == u"set" ? folder : QByteArray());
    if (bus == u"unset")
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus == u"empty" ? QByteArray() : bus.toUtf8());

    // The folder is passed in, so the row never depends on the real runtime folder of whoever runs
    // the test.
    avoidSessionSideEffects(folder);

    QCOMPARE(qgetenv("XDG_RUNTIME_DIR") == folder, runtimeAfter);
    // When the folder is not to be named, no other path may stand there either.
    if (!runtimeAfter)
        QVERIFY(qgetenv("XDG_RUNTIME_DIR").isEmpty());
    // An empty value would not do here: the variable has to be absent.
    if (busAfter == u"unset")
        QVERIFY2(!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    else
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), busAfter.toUtf8());

    // The folder is looked at, never made or changed.
    struct stat after {};
    QCOMPARE(::lstat(folder.constData(), &after) == 0, folderExists);
    // st_mode holds the kind of entry as well as its permissions, so a link replaced by a folder
    // would show up too.
    if (folderExists)
        QCOMPARE(after.st_mode, before.st_mode);
}

QTEST_GUILESS_MAIN(tst_DesktopSession)
#include "tst_desktopsession.moc"
