#pragma once

// Draws for the question order and the extra points. Each draw re-seeds from
// the clock first, so the real source mixes in a high-resolution clock and two
// draws within one clock tick still differ. Tests script the values.

#include <random>

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A value u with 0 <= u < 1.
    virtual double draw() = 0;
};

class ClockSeededRandom final : public RandomSource {
public:
    ClockSeededRandom();
    double draw() override;

private:
    std::mt19937_64 m_generator;
};
