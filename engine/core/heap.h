// How the process's heap is laid out, set once at start-up.
#pragma once

namespace engine {

// Call first in main, before any thread starts. With glibc every thread that allocates may get a
// heap of its own (the music synthesis, the hint search, the software rasteriser's threads), and
// what one frees the others cannot reuse: measured after 30 s of play, one shared heap keeps
// about 3 MiB less resident. Threads here allocate rarely, so sharing its lock costs nothing
// measurable. Elsewhere it does nothing.
void ShareOneHeap();

}  // namespace engine
