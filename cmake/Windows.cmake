# The toolchain for 64-bit Windows: Debian's mingw-w64 in its posix-threads flavour (the
# win32 flavour has no std::thread or std::mutex). SDL2, SDL2_image, Box2D, GoogleTest and
# Google Benchmark come built for Windows from scripts/setup-windows.sh, installed under
# LAYERFALL_WINDOWS_PREFIX; toml++ and nlohmann-json are used as header-only libraries from
# the machine's own headers. Everything is linked statically, the C++ runtime included, so
# the game is one .exe beside its data.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/Windows.cmake -DLAYERFALL_WINDOWS_PREFIX=...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LAYERFALL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LAYERFALL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LAYERFALL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${LAYERFALL_MINGW}-windres)
set(CMAKE_AR ${LAYERFALL_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${LAYERFALL_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")
# Tests and benchmarks run under wine from ctest and gtest_discover_tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "")

set(LAYERFALL_WINDOWS_PREFIX "" CACHE PATH "Folder where scripts/setup-windows.sh installed the Windows libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LAYERFALL_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${LAYERFALL_MINGW} ${LAYERFALL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The game's libraries on Windows; called from the project in place of the desktop's
# find_package lines.
macro(layerfall_windows_libraries)
  if(NOT IS_DIRECTORY "${LAYERFALL_WINDOWS_PREFIX}/lib/cmake")
    message(FATAL_ERROR "LAYERFALL_WINDOWS_PREFIX (\"${LAYERFALL_WINDOWS_PREFIX}\") holds no libraries: "
                        "run scripts/setup-windows.sh")
  endif()
  find_package(SDL2 REQUIRED CONFIG)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 INTERFACE IMPORTED)
    set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
  endif()
  # SDL2_image loads through its stb backend and saves through miniz, so it needs neither
  # libpng nor libjpeg; its installed configuration asks for both all the same. Its static
  # library is used directly instead.
  find_library(LAYERFALL_SDL2_IMAGE_LIB NAMES libSDL2_image.a REQUIRED)
  add_library(SDL2_image::SDL2_image STATIC IMPORTED)
  set_target_properties(SDL2_image::SDL2_image PROPERTIES
    IMPORTED_LOCATION "${LAYERFALL_SDL2_IMAGE_LIB}"
    INTERFACE_INCLUDE_DIRECTORIES "${LAYERFALL_WINDOWS_PREFIX}/include/SDL2"
    INTERFACE_LINK_LIBRARIES SDL2::SDL2)
  find_package(box2d REQUIRED CONFIG)
  find_package(CURL REQUIRED CONFIG)  # the world boards' requests, over Windows' own TLS
  # The tests' small service (as pkg-config names it on the desktop).
  find_package(httplib REQUIRED CONFIG)
  add_library(PkgConfig::LF_TEST_HTTPLIB INTERFACE IMPORTED)
  set_target_properties(PkgConfig::LF_TEST_HTTPLIB PROPERTIES INTERFACE_LINK_LIBRARIES httplib::httplib)
  # The service itself is a Linux program.
  set(LAYERFALL_SERVER OFF CACHE BOOL "" FORCE)
  # Box2D's memory comes from the game's recycling (src/engine/physics/physics_world.cpp):
  # its two allocation functions, defined in the same object of the static library as the
  # rest of its settings, are taken at the link from the game's own.
  add_link_options(-Wl,--wrap=_Z15b2Alloc_Defaulti -Wl,--wrap=_Z14b2Free_DefaultPv)
  # So does its trigonometry, from the game's own (src/engine/c_trig.cpp).
  add_link_options(-Wl,--wrap=sinf -Wl,--wrap=cosf -Wl,--wrap=sincosf)

  # Only these two header folders of the machine's own are visible to the Windows compiler
  # (the rest of /usr/include belongs to the desktop's C library).
  set(LAYERFALL_WINDOWS_HEADERS "${CMAKE_BINARY_DIR}/windows-headers")
  file(MAKE_DIRECTORY "${LAYERFALL_WINDOWS_HEADERS}")
  foreach(dir toml++ nlohmann)
    if(NOT EXISTS "/usr/include/${dir}")
      message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
    endif()
    if(NOT EXISTS "${LAYERFALL_WINDOWS_HEADERS}/${dir}")
      file(CREATE_LINK "/usr/include/${dir}" "${LAYERFALL_WINDOWS_HEADERS}/${dir}" SYMBOLIC)
    endif()
  endforeach()
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
  set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${LAYERFALL_WINDOWS_HEADERS}" INTERFACE_COMPILE_DEFINITIONS "TOML_HEADER_ONLY=1")
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${LAYERFALL_WINDOWS_HEADERS}")
  # windows.h without min/max macros or the rarely used parts (whose near/far break code
  # that names its variables so).
  add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN UNICODE _UNICODE)
  # printf and its kin from mingw's own C99 library instead of the system's older one: %zu
  # and the same text for numbers as everywhere else.
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
endmacro()

# Finishes the game's executable for Windows: a window program (no console opens when a
# player starts it; a headless run still prints where its output is sent, and attaches to
# the console it was started from), with its version and, when the build was handed one
# (LAYERFALL_WINDOWS_ICON, drawn by the game itself: scripts/build-windows.sh), its icon.
set(LAYERFALL_WINDOWS_ICON "" CACHE FILEPATH "The .exe's icon (.ico)")
macro(layerfall_windows_executable target)
  enable_language(RC)
  set(rc "${CMAKE_BINARY_DIR}/${target}.rc")
  string(REPLACE "." "," version_commas "${PROJECT_VERSION}.0")
  set(rc_text "#include <winver.h>\n")
  if(LAYERFALL_WINDOWS_ICON)
    string(APPEND rc_text "1 ICON \"${LAYERFALL_WINDOWS_ICON}\"\n")
  endif()
  string(APPEND rc_text "1 VERSIONINFO
FILEVERSION ${version_commas}
PRODUCTVERSION ${version_commas}
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904b0\"
    BEGIN
      VALUE \"CompanyName\", \"The Layerfall developers\"
      VALUE \"FileDescription\", \"Layerfall\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"layerfall\"
      VALUE \"LegalCopyright\", \"The Layerfall developers\"
      VALUE \"OriginalFilename\", \"layerfall.exe\"
      VALUE \"ProductName\", \"Layerfall\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
  file(CONFIGURE OUTPUT "${rc}" CONTENT "${rc_text}")
  target_sources(${target} PRIVATE "${rc}")
  if(LAYERFALL_WINDOWS_ICON)
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${LAYERFALL_WINDOWS_ICON}")
  endif()
  target_link_options(${target} PRIVATE -mwindows)
endmacro()
