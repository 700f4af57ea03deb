// The compiled resource image (.res) embedded in the executable by the
// build (cmake/resources.cmake). Only executables that link a resource
// object may include this header.
#pragma once

#include <cstdint>
#include <span>

extern "C" const unsigned char quib_resource_image[];
extern "C" const unsigned char quib_resource_image_end[];

namespace plat {
inline std::span<const uint8_t> LinkedResourceImage() {
  return {quib_resource_image,
          static_cast<size_t>(quib_resource_image_end - quib_resource_image)};
}
}  // namespace plat
