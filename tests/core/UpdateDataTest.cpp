/*
 * Checks the upgrade tables that loading a world fills: the costs of the three tracks and the
 * values their levels give. Prices are first compared as the player reads them, then as numbers
 * between worlds. Loading another world changes what Track returns, so comparing worlds needs
 * copies taken after each load.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "core/NumberSystem.h"
#include "helpers/WorldFixture.h"

namespace quillow {
namespace {

class UpdateDataTest : public WorldFixture {
  protected:
    // Holds the tracks by value, so world 0's numbers survive the loading of worlds 1 and 2.
    struct Tables {
        std::array<UpdateData::Update, 3> tracks;  // PROFIT, WORKER, FIELD
    };
    Tables TablesOf(int world) {
        Load(world);
        return {{Track("PROFIT"), Track("WORKER"), Track("FIELD")}};
    }
};

struct PriceCase {
    int world;
    const char* track;
    int index;
    const char* shown;
};

TEST_F(UpdateDataTest, PricesReadAsThePriceTableShowsThem) {
    // Profit starts at 125 and grows by about 1.41: 176.25 reads 176, and the next, about 248.5,
    // reads 249. World 1 starts at 187.5, shown as 188. The highest index tested on each track is
    // MaxUpdate - 1: 98, 3 and 24.
    const PriceCase cases[] = {
        {0, "PROFIT", 0, "125"},    {0, "PROFIT", 1, "176"},   {0, "PROFIT", 2, "249"},
        {0, "PROFIT", 3, "350"},    {0, "PROFIT", 98, "53aa"}, {0, "WORKER", 0, "1.0K"},
        {0, "WORKER", 1, "28K"},    {0, "WORKER", 2, "795K"},  {0, "WORKER", 3, "22M"},
        {0, "FIELD", 0, "400"},     {0, "FIELD", 1, "2.3K"},   {0, "FIELD", 2, "13K"},
        {0, "FIELD", 24, "429ab"},  {1, "PROFIT", 0, "188"},   {1, "PROFIT", 1, "264"},
        {1, "PROFIT", 2, "373"},    {1, "PROFIT", 3, "526"},   {1, "PROFIT", 98, "79aa"},
        {1, "WORKER", 0, "1.5K"},   {1, "WORKER", 1, "42K"},   {1, "WORKER", 2, "1.2M"},
        {1, "WORKER", 3, "34M"},    {1, "FIELD", 0, "600"},    {1, "FIELD", 1, "3.4K"},
        {1, "FIELD", 2, "19K"},     {1, "FIELD", 24, "644ab"}, {2, "PROFIT", 0, "250"},
        {2, "PROFIT", 1, "352"},    {2, "PROFIT", 2, "497"},   {2, "PROFIT", 3, "701"},
        {2, "PROFIT", 98, "105aa"}, {2, "WORKER", 0, "2.0K"},  {2, "WORKER", 1, "56K"},
        {2, "WORKER", 2, "1.6M"},   {2, "WORKER", 3, "45M"},   {2, "FIELD", 0, "800"},
        {2, "FIELD", 1, "4.5K"},    {2, "FIELD", 2, "25K"},    {2, "FIELD", 24, "859ab"},
    };
    int loaded = -1;
    for (const PriceCase& c : cases) {
        // The cases are grouped by world, so each world loads once; the initial -1 forces the
        // first load.
        if (c.world != loaded) {
            Load(c.world);
            loaded = c.world;
        }
        const auto& prices = Track(c.track).AllCostUpdates;
        EXPECT_EQ(NumberSystem::Output(prices.at(static_cast<size_t>(c.index))), c.shown)
            << "world " << c.world << " " << c.track << " index " << c.index;
    }
}

TEST_F(UpdateDataTest, LaterWorldsCostOneAndAHalfAndTwiceAsMuchAndProfitScalesWithTheWorld) {
    const Tables w0 = TablesOf(0);
    const Tables w1 = TablesOf(1);
    const Tables w2 = TablesOf(2);
    const std::array<int, 3> levels = {100, 5, 26};
    for (size_t t = 0; t < 3; ++t) {
        ASSERT_EQ(w0.tracks[t].AllCostUpdates.size(), static_cast<size_t>(levels[t]));
        // The starting level counts as an entry but takes no upgrade to reach, so 100 entries
        // allow 99 upgrades.
        EXPECT_EQ(w0.tracks[t].MaxUpdate, levels[t] - 1);
        for (size_t i = 0; i < w0.tracks[t].AllCostUpdates.size(); ++i) {
            const double base = w0.tracks[t].AllCostUpdates[i];
            EXPECT_NEAR(w1.tracks[t].AllCostUpdates[i] / base, 1.5, 1e-12) << t << " " << i;
            // Doubling a double is exact, so equality can be demanded here; a factor of 1.5 may
            // round differently and gets a tolerance.
            EXPECT_EQ(w2.tracks[t].AllCostUpdates[i], 2.0 * base) << t << " " << i;
        }
    }
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(w0.tracks[0].Data[0][i], static_cast<double>(i + 1));
        // Profit rises by 2 and 3 in the later worlds, faster than the costs at 1.5 and 2. These
        // are small whole numbers, so the comparison is exact.
        EXPECT_EQ(w1.tracks[0].Data[0][i], 2.0 * w0.tracks[0].Data[0][i]);
        EXPECT_EQ(w2.tracks[0].Data[0][i], 3.0 * w0.tracks[0].Data[0][i]);
    }
    EXPECT_EQ(w0.tracks[1].Data[0], (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(w0.tracks[2].Data[0].front(), 0.0);
    EXPECT_EQ(w0.tracks[2].Data[0].back(), 100.0);
    // The growth factor is the single-precision 1.41 widened: price[1] = 125 x 1.409999966621399.
    EXPECT_EQ(w0.tracks[0].AllCostUpdates[1], 125.0 * 1.409999966621399);
}

}  // namespace
}  // namespace quillow
