// A radix-2 FFT in place, for the tests that look at spectra (n a power of two).
#pragma once
#include <complex>
#include <vector>

void fft(std::vector<std::complex<double>>& v);
