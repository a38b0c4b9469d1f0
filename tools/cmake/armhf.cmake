# 32-bit ARM, hard float (Debian armhf): cmake --toolchain tools/cmake/armhf.cmake
set(ZORVEXA_CROSS_TRIPLET arm-linux-gnueabihf)
set(ZORVEXA_CROSS_PROCESSOR arm)
set(ZORVEXA_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
