#pragma once
// The 256-colour index palette of drawings. Index 0 means "by block" and 256
// "by layer"; those have no colour of their own and give white here.

#include <cstdint>

namespace platform::cad {

inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;

// 0xRRGGBB of colour index `index` (1..255); 0xFFFFFF outside that range.
std::uint32_t aciToRgb(int index);
// The index 1..255 whose colour lies nearest to 0xRRGGBB (squared RGB distance).
int nearestAci(std::uint32_t rgb);

} // namespace platform::cad
