#include "engine/randomsource.h"

#include <chrono>
#include <cstdint>

namespace {

// splitmix64's finaliser: spreads a clock reading that differs only in its
// low bits over the whole seed.
std::uint64_t mix(std::uint64_t z)
{
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

ClockSeededRandom::ClockSeededRandom()
{
    std::random_device device;
    std::seed_seq seeds{device(), device(), device(), device(), device(), device(), device(), device()};
    m_generator.seed(seeds);
}

double ClockSeededRandom::draw()
{
    // The clock reading is mixed into the generator's next output: two draws
    // within one tick of the clock still differ, since the generator moves on,
    // and no draw depends on the clock alone.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::uint64_t bits = m_generator() ^ mix(static_cast<std::uint64_t>(now));
    return double(bits >> 11) * 0x1.0p-53;
}
