// The archiver library's version times 100, as UnLhaGetVersion reports it (100 = 1.00).
#pragma once

namespace unlha::library {

inline constexpr int kLibraryVersion = 100;

}  // namespace unlha::library
