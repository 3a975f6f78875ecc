#pragma once

// The numbers MAINFORM shows, as it words them: the drill hands over values.

#include <QString>

namespace drillcaption {

QString askedCount(int asked); // "Q." and the count
QString score(qint64 score);
QString elapsedSeconds(int seconds);
// Done, total and the percentage done, "0.00" rounded half up.
QString progress(int done, int total);
// What the loader shows before the first presentation: "0 / " and the total.
QString questionCount(int total);

} // namespace drillcaption
