// Heap buffers of the window library (window save images, re-layering and moving scratch),
// with a seam that lets a test make an allocation fail.
#pragma once

#include <cstdint>

namespace gm::winlib {

// A buffer of size bytes, or nullptr when it cannot be had.
uint8_t* alloc_buffer(int size);
void free_buffer(uint8_t* buffer);

// Makes the nth allocation from now fail (1 = the next one); 0 lets every allocation succeed.
void fail_allocation(int nth);

}  // namespace gm::winlib
