#pragma once
// The size of the blocks a DXF file is read in (1 MB). The tests and the
// fuzz target make it small, so that lines and entities fall across the
// seams between blocks often.

#include <cstddef>

namespace platform::cad::dxf_detail {

size_t readBlockSize();
void setReadBlockSize(size_t bytes);   // at least 16

} // namespace platform::cad::dxf_detail
