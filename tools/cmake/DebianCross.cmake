# Cross-building on Debian with multiarch: the target's libraries are the Debian packages of
# that architecture (dpkg --add-architecture, apt-get install libfoo-dev:ARCH), installed
# beside the host's under /usr/lib/<triplet>; the compiler is crossbuild-essential-ARCH's.
# Included by the per-architecture files, which set ZORVEXA_CROSS_TRIPLET,
# ZORVEXA_CROSS_PROCESSOR and ZORVEXA_CROSS_QEMU first.
#
# Debian's libsdl1.2-dev cannot be installed for two architectures at once, so tools/setup.sh
# unpacks the target's copy into build-cross-deps/<triplet>; its pkg-config file is looked
# for there as well.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${ZORVEXA_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${ZORVEXA_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZORVEXA_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${ZORVEXA_CROSS_TRIPLET})
# GCC notes that ARM's passing of some aggregates changed in GCC 7.1: that matters only when
# linking with objects built by an older compiler, which this build never does.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# Never pick up a host library or package file by mistake.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)

get_filename_component(zorvexa_cross_deps "${CMAKE_CURRENT_LIST_DIR}/../../build-cross-deps/${ZORVEXA_CROSS_TRIPLET}" ABSOLUTE)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${ZORVEXA_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig:${zorvexa_cross_deps}/pkgconfig")

# Tests, test discovery and the build's own tools (fontgen) run under qemu's user mode; no
# binfmt registration is needed. With multiarch the target's system root is the root file
# system itself (its dynamic loader and libraries are installed there): naming any other
# folder would make qemu show that folder's contents for absolute paths such as "/".
find_program(ZORVEXA_QEMU ${ZORVEXA_CROSS_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORVEXA_QEMU} -L /)
