// A stand-in for a plugin someone drops into the program folder: it announces
// itself as a platform theme named "velkaromark", and merely loading it
// creates the file named by VELKARO_PLUGIN_MARK. It is no working theme, so Qt
// goes on with its own once it has loaded it.

#include <QObject>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct LeaveMark {
    LeaveMark()
    {
        if (const char *mark = std::getenv("VELKARO_PLUGIN_MARK")) {
            const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
    }
};

const LeaveMark leaveMark;

} // namespace

class MarkPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE "markplugin.json")
};

#include "markplugin.moc"
