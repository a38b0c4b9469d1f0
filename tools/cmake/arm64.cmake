# 64-bit ARM (Debian arm64): cmake --toolchain tools/cmake/arm64.cmake
set(ZORVEXA_CROSS_TRIPLET aarch64-linux-gnu)
set(ZORVEXA_CROSS_PROCESSOR aarch64)
set(ZORVEXA_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
