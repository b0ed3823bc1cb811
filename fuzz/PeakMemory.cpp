/*
 * Replaces the global operator new and delete by counting versions: each block gets a header
 * holding its size, and two atomic counters keep the bytes held now and the highest total seen.
 * Allocate raises the peak before it calls malloc and adds to the held count only on success;
 * Release subtracts the size read from the header. To measure the peak a call adds, a caller runs
 * ResetPeak, reads HeldBytes, makes the call and subtracts that base from PeakBytes.
 */
#include "PeakMemory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace nuvfuzz {

namespace {

std::atomic<size_t> Held{0};
std::atomic<size_t> Peak{0};

// Every block carries its size in a header of the fundamental alignment.
constexpr size_t kHeader = alignof(std::max_align_t);

// The peak counts every request, also one that fails, so that asking for gigabytes
// shows even where the system refuses them.
void* Allocate(size_t Size) noexcept {
  // The loop raises Peak only when Asked is larger; a failed compare_exchange_weak reloads Seen,
  // so a concurrent larger peak ends the loop.
  const size_t Asked = Held.load() + Size;
  size_t Seen = Peak.load();
  while (Asked > Seen && !Peak.compare_exchange_weak(Seen, Asked)) {
  }
  // The check keeps Size + kHeader from wrapping: a request of SIZE_MAX yields null without
  // calling malloc.
  void* Raw = Size > SIZE_MAX - kHeader ? nullptr : std::malloc(Size + kHeader);
  if (Raw == nullptr) return nullptr;
  *static_cast<size_t*>(Raw) = Size;
  Held.fetch_add(Size);
  // The caller's block starts after the header; since kHeader is the fundamental alignment, the
  // block keeps malloc's alignment.
  return static_cast<char*>(Raw) + kHeader;
}

void Release(void* Block) noexcept {
  // Deleting null does nothing, as the language requires.
  if (Block == nullptr) return;
  void* Raw = static_cast<char*>(Block) - kHeader;
  Held.fetch_sub(*static_cast<size_t*>(Raw));
  std::free(Raw);
}

void* AllocateOrThrow(size_t Size) {
  void* Block = Allocate(Size);
  if (Block == nullptr) throw std::bad_alloc();
  return Block;
}

}  // namespace

size_t HeldBytes() { return Held.load(); }
size_t PeakBytes() { return Peak.load(); }
// Peak restarts from the bytes held now, not from zero.
void ResetPeak() { Peak.store(Held.load()); }

}  // namespace nuvfuzz

void* operator new(size_t Size) { return nuvfuzz::AllocateOrThrow(Size); }
void* operator new[](size_t Size) { return nuvfuzz::AllocateOrThrow(Size); }
void* operator new(size_t Size, const std::nothrow_t&) noexcept { return nuvfuzz::Allocate(Size); }
void* operator new[](size_t Size, const std::nothrow_t&) noexcept { return nuvfuzz::Allocate(Size); }
void operator delete(void* Block) noexcept { nuvfuzz::Release(Block); }
void operator delete[](void* Block) noexcept { nuvfuzz::Release(Block); }
// The size argument is ignored; the header already holds the size.
void operator delete(void* Block, size_t) noexcept { nuvfuzz::Release(Block); }
void operator delete[](void* Block, size_t) noexcept { nuvfuzz::Release(Block); }
void operator delete(void* Block, const std::nothrow_t&) noexcept { nuvfuzz::Release(Block); }
void operator delete[](void* Block, const std::nothrow_t&) noexcept { nuvfuzz::Release(Block); }
