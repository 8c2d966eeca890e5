// Fuzz target of the hive text: parse, write and parse again must give the same tree (see
// HiveFuzz.h). Built with ORVELLE_FUZZ it is a libFuzzer target, whose mutations alternate
// with ours. Otherwise it is a seeded mutation driver:
//
//   fuzz_hive [--seconds S] [--runs N] [--seed N] [--findings DIR] [FILE...]
//
// It mutates the built-in seeds, the FILEs and the inputs that parsed so far, for S seconds
// (60 by default) or N runs, writes each input that breaks the round trip to DIR (the current
// folder by default) as finding-<n>.reg, prints the figures and exits with 1 when it found any.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/HiveFuzz.h"

#ifdef ORVELLE_LIBFUZZER

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const hivefuzz::Outcome outcome =
        hivefuzz::checkRoundTrip(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!outcome.fault.isEmpty()) {
        std::fprintf(stderr, "fuzz_hive: %s\n", outcome.fault.toUtf8().constData());
        std::abort();
    }
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    if (seed % 2 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    static const std::vector<QByteArray> corpus = hivefuzz::seeds();
    hivefuzz::Mutator mutator(seed);
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray mutated =
        mutator.mutate(size == 0 ? corpus[seed % corpus.size()] : input, corpus);
    const size_t length = std::min(size_t(mutated.size()), maxSize);
    std::memcpy(data, mutated.constData(), length);
    return length;
}

#else

namespace {

constexpr size_t kPoolLimit = 4096;

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    long long runs = -1;
    unsigned seed = 1;
    QString findingsDir = QStringLiteral(".");
    std::vector<QByteArray> corpus = hivefuzz::seeds();
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--runs") == 0 && hasValue) {
            runs = std::atoll(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--findings") == 0 && hasValue) {
            findingsDir = QString::fromLocal8Bit(argv[++i]);
        } else {
            QFile file(QString::fromLocal8Bit(argv[i]));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "fuzz_hive: cannot read %s\n", argv[i]);
                return 2;
            }
            corpus.push_back(file.readAll());
        }
    }

    hivefuzz::Mutator mutator(seed);
    std::mt19937 pick(seed);
    std::vector<QByteArray> pool = corpus;
    long long executions = 0;
    long long parsed = 0;
    int findings = 0;
    const auto report = [&](const QByteArray& input, const QString& fault) {
        const QString name = QStringLiteral("%1/finding-%2.reg").arg(findingsDir).arg(++findings);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly))
            file.write(input);
        std::printf("finding %d: %s (%s)\n", findings, fault.toUtf8().constData(),
                    name.toUtf8().constData());
    };
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (const QByteArray& input : corpus) {
        ++executions;
        const hivefuzz::Outcome outcome = hivefuzz::checkRoundTrip(input);
        parsed += outcome.parsed;
        if (!outcome.fault.isEmpty())
            report(input, outcome.fault);
    }
    while (runs < 0 ? elapsed() < seconds : executions < runs) {
        // Half from the seeds: the inputs that parse drift towards the smallest that do.
        const QByteArray& base =
            pick() % 2 ? corpus[pick() % corpus.size()] : pool[pick() % pool.size()];
        const QByteArray input = mutator.mutate(base, corpus);
        ++executions;
        const hivefuzz::Outcome outcome = hivefuzz::checkRoundTrip(input);
        if (outcome.parsed) {
            ++parsed;
            // Inputs that still parse are worth mutating further.
            if (pool.size() < kPoolLimit)
                pool.push_back(input);
            else
                pool[pick() % pool.size()] = input;
        }
        if (!outcome.fault.isEmpty())
            report(input, outcome.fault);
    }
    std::printf(
        "fuzz_hive: seed %u, %lld executions in %.0f s (%.0f/s), %lld parsed, %d findings\n", seed,
        executions, elapsed(), double(executions) / elapsed(), parsed, findings);
    return findings == 0 ? 0 : 1;
}

#endif
