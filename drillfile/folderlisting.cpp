#include "drillfile/folderlisting.h"

#include "drillfile/paths.h"
#include "drillfile/shownname.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace drillfile {

namespace {

bool endsWithTxt(const QByteArray &name)
{
    return name.size() > 4 && name.right(4).toLower() == ".txt";
}

class DirCloser {
public:
    explicit DirCloser(DIR *dir) : m_dir(dir) {}
    ~DirCloser() { ::closedir(m_dir); }
    DirCloser(const DirCloser &) = delete;
    DirCloser &operator=(const DirCloser &) = delete;

private:
    DIR *m_dir;
};

} // namespace

FolderListing listQuestionFiles(const QByteArray &folder)
{
    FolderListing listing;
    const int fd = openFolder(folder, O_RDONLY);
    if (fd < 0) {
        listing.error = errno;
        return listing;
    }
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        listing.error = errno;
        ::close(fd);
        return listing;
    }
    const DirCloser closer(dir);

    QList<ListedFile> &files = listing.files;
    bool searchable = false; // whether the kind of an entry has been looked at once
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            listing.error = errno;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !endsWithTxt(name))
            continue;
        // The entry tells a plain regular file; looking at each of a hundred
        // thousand would take longer than the rest of the listing.
        if (entry->d_type == DT_REG && searchable) {
            files.append({name, displayName(name)});
            continue;
        }
        // Follows links: a link counts when it ends at a regular file.
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, 0) != 0) {
            // A folder that may be read but not searched shows names whose
            // kind nobody can tell; every entry would fail alike.
            if (errno == EACCES) {
                listing.error = EACCES;
                break;
            }
            continue; // removed since it was read, or a dangling link
        }
        searchable = true;
        if (S_ISREG(info.st_mode))
            files.append({name, displayName(name)});
    }
    if (listing.error != 0) {
        files.clear();
        return listing;
    }

    // Two ASCII names compare regardless of letter case as their lower-case
    // bytes do; folding each once is what lets a huge folder sort quickly.
    struct SortKey {
        QByteArray foldedAscii; // empty when the shown name is not all ASCII
        qsizetype index;
    };
    std::vector<SortKey> keys;
    keys.reserve(std::size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &shown = files[i].shown;
        const bool ascii =
            std::all_of(shown.begin(), shown.end(), [](QChar c) { return c.unicode() < 0x80; });
        keys.push_back({ascii ? shown.toLatin1().toLower() : QByteArray(), i});
    }
    std::sort(keys.begin(), keys.end(), [&files](const SortKey &x, const SortKey &y) {
        const ListedFile &a = files[x.index];
        const ListedFile &b = files[y.index];
        const int folded = !x.foldedAscii.isEmpty() && !y.foldedAscii.isEmpty()
                               ? x.foldedAscii.compare(y.foldedAscii)
                               : QString::compare(a.shown, b.shown, Qt::CaseInsensitive);
        if (folded != 0)
            return folded < 0;
        if (a.shown != b.shown)
            return a.shown < b.shown;
        return a.name < b.name;
    });
    QList<ListedFile> sorted;
    sorted.reserve(files.size());
    for (const SortKey &key : keys)
        sorted.append(std::move(files[key.index]));
    files = std::move(sorted);
    return listing;
}

} // namespace drillfile
