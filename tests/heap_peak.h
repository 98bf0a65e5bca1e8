#pragma once
#include <cstddef>

namespace tokivu::test {

// Counts the bytes held through operator new in the program that links
// heap_peak.cpp: how many now, and the most since the last ResetHeapPeak.
std::size_t HeapInUse();
std::size_t HeapPeak();
void ResetHeapPeak();

}  // namespace tokivu::test
