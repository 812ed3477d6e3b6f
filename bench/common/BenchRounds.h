// The benchmarks' one way of comparing two sides: they run alternately over
// several rounds in one run (which side goes first changes every round), so
// a machine that gets busier or quieter meanwhile disturbs both alike; each
// side's figure is the median of its rounds, printed with the spread
// (lowest and highest round) so that a reader sees how far to trust a ratio.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

class CBenchRounds {
public:
    // Runs a and b nRounds times each, alternately; each call answers its
    // round's figure (a rate: higher is better).
    void Run(int nRounds, const std::function<double()>& a, const std::function<double()>& b) {
        for (int i = 0; i < nRounds; ++i) {
            if (i % 2 == 0) {
                m_vecA.push_back(a());
                m_vecB.push_back(b());
            } else {
                m_vecB.push_back(b());
                m_vecA.push_back(a());
            }
        }
    }
    double MedianA() const { return Median(m_vecA); }
    double MedianB() const { return Median(m_vecB); }

    // "<name> <side>: median (spread low-high, N rounds)" for both sides,
    // then "ratio <name> <b>/<a>: ..." with the ratio's own spread over the
    // rounds (each round's b against the same round's a).
    void Print(const char* szName, const char* szA, const char* szB, const char* szUnit) const {
        PrintSide(szName, szA, szUnit, m_vecA);
        PrintSide(szName, szB, szUnit, m_vecB);
        std::vector<double> ratios;
        for (size_t i = 0; i < m_vecA.size() && i < m_vecB.size(); ++i)
            ratios.push_back(m_vecA[i] > 0 ? m_vecB[i] / m_vecA[i] : 0);
        std::printf("ratio %s %s/%s: %.2f (rounds %.2f-%.2f)\n", szName, szB, szA,
                    MedianA() > 0 ? MedianB() / MedianA() : 0, Low(ratios), High(ratios));
    }

    static double Median(std::vector<double> v) {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    static double Low(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
    static double High(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
    static void PrintSide(const char* szName, const char* szSide, const char* szUnit, const std::vector<double>& v) {
        std::printf("%s %s %s: %.0f (spread %.0f-%.0f, %zu rounds)\n", szName, szUnit, szSide, Median(v), Low(v),
                    High(v), v.size());
    }

    std::vector<double> m_vecA, m_vecB;
};

// Seconds between two performance-counter readings.
inline double BenchSeconds(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

inline LARGE_INTEGER BenchNow() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}
