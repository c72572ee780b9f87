#pragma once
// Phones and tablets get lighter world work: fewer terrain cells, chunks, grass and objects.

namespace tv {

#if defined(__ANDROID__) || defined(__IPHONEOS__)
inline constexpr bool MOBILE_PLATFORM = true;
#else
inline constexpr bool MOBILE_PLATFORM = false;
#endif

}  // namespace tv
