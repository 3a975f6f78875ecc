#include "engine/drill.h"

QString NormalizeAnswer(const QString &text)
{
    // NFKC already turns full-width forms, half-width katakana and the
    // ideographic space into their ordinary forms; what it leaves apart but a
    // user cannot tell apart on screen is folded by hand below.
    const QString folded = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString out;
    out.reserve(folded.size());
    bool blankPending = false;
    for (QChar c : folded) {
        switch (c.unicode()) {
        case u' ':
        case u'\u3000':
            blankPending = !out.isEmpty();
            continue;
        case u'\u301C': // wave dash, which CP932 files hold where a full-width tilde is meant
            c = u'~';
            break;
        case u'\u2212': // minus sign
            c = u'-';
            break;
        default:
            break;
        }
        if (blankPending) {
            out += u' ';
            blankPending = false;
        }
        out += c;
    }
    return out;
}
