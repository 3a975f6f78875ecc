#pragma once

// How the window words a refused question file: the file layer tells the
// reason, the line and the encoding (drillfile::Loaded), and this says it in
// the refusal box's Japanese. Qt Core only, so that the file layer's tests
// and fuzzers check the wording of what they refuse.

#include "drillfile/questionfile.h"

#include <QString>

namespace ui {

// The text of the refusal box, naming the file (as displayName shows it),
// the reason and, where one applies, the line. Line breaks are carriage
// returns (character 13).
QString refusalMessage(const QByteArray &fileName, const drillfile::Loaded &loaded);

} // namespace ui
