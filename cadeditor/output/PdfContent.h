#pragma once

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace cad::pdf {

// The bytes of a page's content as they are written: operators and numbers put straight into
// a buffer that grows, since a page of a large drawing holds millions of them.
class PdfContent {
public:
    size_t size() const { return m_used; }
    bool empty() const { return m_used == 0; }

    void put(const char* text, size_t length) {
        std::memcpy(room(length), text, length);
        m_used += length;
    }
    void put(const std::string& text) { put(text.data(), text.size()); }
    void put(char c) {
        *room(1) = c;
        ++m_used;
    }
    template <size_t N>
    void op(const char (&text)[N]) {
        put(text, N - 1);
    }
    // An integer and a blank.
    void integer(long long v) {
        char* at = room(24);
        char* end = std::to_chars(at, at + 23, v).ptr;
        *end++ = ' ';
        m_used = static_cast<size_t>(end - m_data.get());
    }
    // A number rounded to that many decimals (at most 6), without trailing zeros, and a blank.
    void number(double v, int decimals) {
        if (!(std::abs(v) <= 1e12))
            v = 0;  // not a number, or off any page
        // Most coordinates are whole device units.
        const auto whole = static_cast<long long>(v);
        if (static_cast<double>(whole) == v) {
            integer(whole);
            return;
        }
        static constexpr long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const long long scale = kScale[decimals < 0 ? 0 : decimals > 6 ? 6 : decimals];
        const double scaled = v * static_cast<double>(scale);
        long long q = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
        char* at = room(40);
        char* end = at;
        if (q < 0) {
            *end++ = '-';
            q = -q;
        }
        if (q == 0)
            end = at;  // no "-0"
        end = std::to_chars(end, at + 39, q / scale).ptr;
        long long fraction = q % scale;
        if (fraction) {
            *end++ = '.';
            for (long long divisor = scale / 10; fraction; divisor /= 10) {
                *end++ = char('0' + fraction / divisor);
                fraction %= divisor;
            }
        }
        *end++ = ' ';
        m_used = static_cast<size_t>(end - m_data.get());
    }
    // Thousandths as a decimal, without a blank.
    void fixed(long long thousandths) {
        char* at = room(32);
        char* end = at;
        if (thousandths < 0) {
            *end++ = '-';
            thousandths = -thousandths;
        }
        end = std::to_chars(end, at + 31, thousandths / 1000).ptr;
        int fraction = static_cast<int>(thousandths % 1000);
        if (fraction) {
            *end++ = '.';
            for (int divisor = 100; fraction; divisor /= 10) {
                *end++ = char('0' + fraction / divisor);
                fraction %= divisor;
            }
        }
        m_used = static_cast<size_t>(end - m_data.get());
    }
    // What was written, and an empty buffer again.
    std::string take() {
        std::string out(m_data.get(), m_used);
        m_used = 0;
        return out;
    }

private:
    char* room(size_t n) {
        if (m_used + n > m_capacity) {
            const size_t capacity = std::max(m_capacity * 2, m_used + n + 1024 * 1024);
            auto data = std::make_unique_for_overwrite<char[]>(capacity);
            if (m_used)
                std::memcpy(data.get(), m_data.get(), m_used);
            m_data = std::move(data);
            m_capacity = capacity;
        }
        return m_data.get() + m_used;
    }

    std::unique_ptr<char[]> m_data;
    size_t m_capacity = 0, m_used = 0;
};

}  // namespace cad::pdf
