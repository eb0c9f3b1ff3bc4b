/*
 * Reorders the values by reversed index bits, then merges ever longer transforms in place; the
 * result is the forward transform, not divided by n.
 */
#include "tests/support/fft.h"

#include <cmath>
#include <utility>

void fft(std::vector<std::complex<double>>& v) {
    size_t n = v.size();
    // j is i with its bits reversed: for n = 8, i = 1 gives 4. Testing i < j swaps each pair once.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(v[i], v[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> step = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                std::complex<double> u = v[i + k], t = v[i + k + len / 2] * w;
                v[i + k] = u + t;
                v[i + k + len / 2] = u - t;
            }
        }
    }
}
