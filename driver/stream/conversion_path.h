#pragma once

#include <cstdint>

// The instruction sets a conversion can run on, each one a superset of the one before.
// Scalar runs everywhere, the 32-bit Windows build included, which may not assume SSE2.
enum class ConversionPath : std::uint8_t { Scalar, Sse2, Ssse3, Avx2 };

// The widest path this processor offers and its operating system keeps the registers of.
// The processor is asked once; later calls return the same answer.
ConversionPath machinePath();

// wanted where the machine runs it, else the machine's widest path.
ConversionPath availablePath(ConversionPath wanted);
