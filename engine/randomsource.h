#pragma once

// Draws for the question order and the extra points. The real source is seeded
// once from the system's entropy and mixes a high-resolution clock reading
// into every draw, so two draws within one clock tick still differ. Tests
// script the values.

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
