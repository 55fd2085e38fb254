# Toolchain of the 32-bit x86 build: the host's compilers with -m32 (multilib), the i386 libraries
# of the host, and qemu-i386 to run what was built where the kernel cannot run i386 programs.
#   cmake -S . -B build-i386 -G Ninja --toolchain cmake/i386.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_ASM_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
set(QELMAR_I386 ON CACHE BOOL "Build the 32-bit x86 parts" FORCE)

# A 32-bit program runs directly where the kernel takes it; else under the user-mode emulator.
# The check runs a 32-bit host program (the dynamic loader itself): the kernel refuses it with
# "Exec format error" where it has no 32-bit support.
if(NOT DEFINED QELMAR_I386_EMULATOR)
  set(QELMAR_I386_EMULATOR "")
  execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE native OUTPUT_QUIET ERROR_QUIET)
  if(native EQUAL 0)
    set(QELMAR_I386_NATIVE ON CACHE BOOL "The kernel runs 32-bit programs")
  else()
    set(QELMAR_I386_NATIVE OFF CACHE BOOL "The kernel runs 32-bit programs")
    find_program(QELMAR_QEMU_I386 qemu-i386)
    if(QELMAR_QEMU_I386)
      set(QELMAR_I386_EMULATOR ${QELMAR_QEMU_I386})
    endif()
  endif()
  set(QELMAR_I386_EMULATOR "${QELMAR_I386_EMULATOR}" CACHE STRING "Runs 32-bit programs (empty: the kernel does)")
endif()
if(QELMAR_I386_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QELMAR_I386_EMULATOR})
endif()
