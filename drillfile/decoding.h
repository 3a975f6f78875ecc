#pragma once

// Decoding a question file's bytes, shared by decodeQuestionBytes and by
// loadQuestionFile, which decodes in place.

#include "drillfile/questionfile.h"

#include <QString>

#include <optional>
#include <utility>

namespace drillfile {

// Where a decoding goes: a text of its own, or the text whose upper end holds
// the bytes (loadQuestionFile), so that a file never lies in memory beside a
// full copy of its text. Decoding runs forwards and never writes a unit
// before it has read the bytes of that unit: no decoding makes more units
// than it has read bytes, and the bytes start no lower than the text's end.
class Target {
public:
    Target() = default;
    explicit Target(QString &&buffer) : m_buffer(std::move(buffer)), m_inPlace(true) {}

    // Whether the bytes survive a decoding (they do not when decoded in place).
    bool keepsBytes() const { return !m_inPlace; }

    // A text with room for at least units, its content not yet written. It
    // is cut to its length only once decoded: even shortening a text writes
    // its terminating NUL, which could land on bytes not yet read.
    QString take(qsizetype units)
    {
        if (!m_inPlace)
            return QString(units, Qt::Uninitialized);
        return std::move(m_buffer);
    }

private:
    QString m_buffer;
    bool m_inPlace = false;
};

// decodeQuestionBytes into a target. Nothing when the bytes were decoded in
// place and then turned out to need a second look (a damaged or joined file):
// the caller reads them again and decodes them apart from their text.
std::optional<Decoded> decodeBytes(const uchar *p, qsizetype n, Target &target);

} // namespace drillfile
