// File: fuzz/PeakMemory.h
// Counts what a program holds through the global operator new: a program that links
// PeakMemory.cpp replaces the operators (every form except the over-aligned ones) by
// counting ones, so that a test can measure the peak a call adds.
#pragma once

#include <cstddef>

namespace nuvfuzz {

// Bytes held now through operator new.
size_t HeldBytes();
// The most bytes held at once since the last ResetPeak (or the start).
size_t PeakBytes();
// Starts a new peak at what is held now.
void ResetPeak();

}  // namespace nuvfuzz
