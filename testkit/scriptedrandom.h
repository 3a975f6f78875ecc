#pragma once

// A random source whose draws a test writes down in advance.

#include "engine/randomsource.h"

#include <QList>

// Hands out the queued values in order, then Fallback.
class ScriptedRandom final : public RandomSource {
public:
    QList<double> Values;
    double Fallback = 0.0;
    int Draws = 0;

    double draw() override
    {
        ++Draws;
        return Values.isEmpty() ? Fallback : Values.takeFirst();
    }
};
