# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
#
# Builds against the Qt that tools/windows/build-qt.sh keeps in its cache; pass
#   -DQT_HOST_PATH=/usr
# so Qt finds the host moc, rcc and uic. Tests run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR; WINEPATH must name the Qt and MinGW DLL folders.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TREMOA_MINGW_TRIPLE x86_64-w64-mingw32)

# The -posix flavour has std::thread and std::mutex; the -win32 one does not.
set(CMAKE_C_COMPILER /usr/bin/${TREMOA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${TREMOA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${TREMOA_MINGW_TRIPLE}-windres)
set(CMAKE_AR /usr/bin/${TREMOA_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/${TREMOA_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP /usr/bin/${TREMOA_MINGW_TRIPLE}-strip CACHE FILEPATH "")

# Debian's wine64 package has no "wine" on PATH, only this loader.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)

# The MinGW runtime DLLs (for WINEPATH and for deployment), as the compiler finds them:
# /usr/lib/gcc/x86_64-w64-mingw32/12-posix and /usr/x86_64-w64-mingw32/lib on Debian 12.
set(TREMOA_MINGW_RUNTIME_DLLS)
set(TREMOA_MINGW_DLL_DIRS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(dll_path "${dll_path}" REALPATH)
  if(EXISTS "${dll_path}")
    list(APPEND TREMOA_MINGW_RUNTIME_DLLS "${dll_path}")
    get_filename_component(dll_dir "${dll_path}" DIRECTORY)
    list(APPEND TREMOA_MINGW_DLL_DIRS "${dll_dir}")
  endif()
endforeach()
list(REMOVE_DUPLICATES TREMOA_MINGW_DLL_DIRS)

# The cached Qt (and GoogleTest) prefix. Used only once build-qt.sh has finished it,
# so a half-built cache never leaks into a build, Qt's own included.
if(NOT DEFINED TREMOA_QT_PREFIX)
  if(DEFINED ENV{TREMOA_QT_PREFIX})
    set(TREMOA_QT_PREFIX "$ENV{TREMOA_QT_PREFIX}")
  elseif(DEFINED ENV{TREMOA_CACHE})
    set(TREMOA_QT_PREFIX "$ENV{TREMOA_CACHE}/qt-6.4.2-mingw64")
  else()
    set(TREMOA_QT_PREFIX "$ENV{HOME}/.cache/tremoa/qt-6.4.2-mingw64")
  endif()
endif()
# try_compile projects read this file again: hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TREMOA_QT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${TREMOA_MINGW_TRIPLE})
if(TREMOA_QT_PREFIX AND EXISTS "${TREMOA_QT_PREFIX}/.tremoa-complete")
  list(APPEND CMAKE_FIND_ROOT_PATH "${TREMOA_QT_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${TREMOA_QT_PREFIX}")
endif()

# Programs come from the host; headers, libraries and packages from the target roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The host's pkg-config would hand out Linux libraries.
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "")
