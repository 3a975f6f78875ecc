#pragma once

// The ending bonus of a pass, worked out on its own from the time bands so
// that a test can check what the drill pays and shows.

#include <QtGlobal>

namespace expected {

// A pass of n questions taken in `seconds` with `misses` wrong presentations:
// the first band whose limit (seconds per question) the pass stayed below pays
// its points per question; below 20 seconds per question the pass gets n less
// 3 per miss, and past that nothing. SPEEDY CHECK always gets n.
inline qint64 endingBonus(qint64 n, qint64 seconds, qint64 misses, bool speedyCheck)
{
    if (speedyCheck)
        return n;
    struct Band {
        int secondsPerQuestion;
        int pointsPerQuestion;
    };
    static constexpr Band bands[] = {{3, 99}, {5, 59}, {8, 15}, {10, 8}, {13, 5}, {15, 3}, {18, 2}};
    for (const Band &band : bands) {
        if (seconds < band.secondsPerQuestion * n)
            return band.pointsPerQuestion * n;
    }
    return seconds < 20 * n ? n - 3 * misses : 0;
}

} // namespace expected
