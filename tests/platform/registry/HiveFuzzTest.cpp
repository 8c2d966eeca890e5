// A short, seeded run of the hive text's fuzz target (bench/fuzz_hive), the same inputs every
// time.

#include <gtest/gtest.h>

#include "bench/HiveFuzz.h"

TEST(HiveFuzz, SeededMutationsParseWriteAndParseToTheSameTree) {
    constexpr int kRuns = 8000;
    const std::vector<QByteArray> seeds = hivefuzz::seeds();
    for (const QByteArray& seed : seeds) {
        const hivefuzz::Outcome outcome = hivefuzz::checkRoundTrip(seed);
        EXPECT_TRUE(outcome.parsed) << seed.left(200).toStdString();
        EXPECT_TRUE(outcome.fault.isEmpty()) << outcome.fault.toStdString();
    }

    hivefuzz::Mutator mutator(20240611);
    int parsed = 0;
    for (int run = 0; run < kRuns; ++run) {
        const QByteArray input = mutator.mutate(seeds[size_t(run) % seeds.size()], seeds);
        const hivefuzz::Outcome outcome = hivefuzz::checkRoundTrip(input);
        ASSERT_TRUE(outcome.fault.isEmpty())
            << outcome.fault.toStdString() << "\ninput, hex: " << input.toHex().toStdString();
        parsed += outcome.parsed;
    }
    // Mutations that always broke the text would only ever test its refusal.
    EXPECT_GT(parsed, kRuns / 10);
}
