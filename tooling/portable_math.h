// Functions of the C library whose last bit differs between C libraries
// (glibc natively, Emscripten's musl in the WebAssembly build), written
// here in plain IEEE double arithmetic so that both builds compute, and
// print, the same bits. Only the four basic operations are used, each
// rounded to nearest as IEEE 754 requires (and -ffp-contract=off keeps
// them apart), so the results do not depend on the platform.
#pragma once

namespace velorin::tooling {

// The sine of x (radians), rounded to the nearest double: x is taken
// exactly, the series is summed in double-double arithmetic (about 100
// bits), and the sum is rounded once. Meant for |x| <= pi/2 (the
// arguments of the tools' grids); farther out the series loses accuracy
// (it stays within a few units in the last place up to |x| <= 4), and a
// NaN or infinite x gives NaN.
//   sine(0.5235987755982988) -> 0.49999999999999994  (the double nearest pi/6)
//   sine(-0.0) -> -0.0
double sine(double x);

}  // namespace velorin::tooling
