#pragma once

// The hive's text under arbitrary input, for the fuzz target fuzz_hive and its short seeded run
// in the tests: whatever parses must write out as text that parses back to the same tree.

#include <QByteArray>
#include <QString>
#include <random>
#include <vector>

namespace hivefuzz {

struct Outcome {
    bool parsed = false;  // the input was hive text at all
    QString fault;        // empty unless a round trip broke
};

// Parses the input; when it parses, writes the tree in both flavours and parses that again,
// which must give the same tree, and the same text when written once more. The input's bytes
// also make a UTF-16 name: one that the registry accepts must survive as a key and value name.
Outcome checkRoundTrip(const QByteArray& input);

// Small hives and regedit files with every kind of line, in UTF-8 and UTF-16.
std::vector<QByteArray> seeds();

// Changes an input as a careless editor or a hostile file would: bytes flipped, inserted and
// deleted, the syntax's own tokens, pieces of other inputs, halves of surrogate pairs, keys
// nested past the limit.
class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}
    QByteArray mutate(QByteArray input, const std::vector<QByteArray>& corpus);

private:
    qsizetype below(qsizetype bound);

    std::mt19937 m_random;
};

}  // namespace hivefuzz
