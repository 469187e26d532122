# The build for browsers and for node (Emscripten). SDL2, SDL2_image and Box2D come built
# for WebAssembly from scripts/setup-web.sh, installed under LAYERFALL_WEB_PREFIX; toml++ and
# nlohmann-json are used as header-only libraries from the machine's own headers.
set(LAYERFALL_WEB_PREFIX "" CACHE PATH "Folder where scripts/setup-web.sh installed the web libraries")
set(LAYERFALL_WEB_TARGET "browser" CACHE STRING "browser (the page, its manifest and service worker) or node")
set_property(CACHE LAYERFALL_WEB_TARGET PROPERTY STRINGS browser node)
if(NOT IS_DIRECTORY "${LAYERFALL_WEB_PREFIX}/lib/cmake")
  message(FATAL_ERROR "LAYERFALL_WEB_PREFIX (\"${LAYERFALL_WEB_PREFIX}\") holds no libraries: run scripts/setup-web.sh")
endif()
if(LAYERFALL_WEB_TARGET STREQUAL "node")
  add_compile_definitions(LAYERFALL_NO_DISPLAY=1)  # no page to draw on: always headless
endif()
set(LAYERFALL_TESTS OFF CACHE BOOL "" FORCE)
set(LAYERFALL_BENCH OFF CACHE BOOL "" FORCE)

# The toolchain searches only its own sysroot; the libraries' folder is added to it.
list(APPEND CMAKE_FIND_ROOT_PATH "${LAYERFALL_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${LAYERFALL_WEB_PREFIX}")

# The toolchain's own sysroot has an SDL2 configuration for its ports, which it cannot build
# here: this one, and only this one.
find_package(SDL2 REQUIRED CONFIG PATHS "${LAYERFALL_WEB_PREFIX}/lib/cmake/SDL2" NO_DEFAULT_PATH)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()

# SDL2_image loads through its stb backend and saves through miniz, so it needs neither
# libpng nor libjpeg; its installed configuration asks for both all the same. Its static
# library is used directly instead.
find_library(LAYERFALL_SDL2_IMAGE_LIB NAMES SDL2_image libSDL2_image.a PATHS "${LAYERFALL_WEB_PREFIX}/lib"
             NO_DEFAULT_PATH REQUIRED)
add_library(SDL2_image::SDL2_image STATIC IMPORTED)
set_target_properties(SDL2_image::SDL2_image PROPERTIES
  IMPORTED_LOCATION "${LAYERFALL_SDL2_IMAGE_LIB}"
  INTERFACE_INCLUDE_DIRECTORIES "${LAYERFALL_WEB_PREFIX}/include/SDL2"
  INTERFACE_LINK_LIBRARIES SDL2::SDL2)

find_package(box2d REQUIRED CONFIG PATHS "${LAYERFALL_WEB_PREFIX}/lib/cmake/box2d" NO_DEFAULT_PATH)

# Only these two header folders of the machine's own are visible to the web compiler (the
# rest of /usr/include belongs to the desktop's C library).
set(LAYERFALL_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
file(MAKE_DIRECTORY "${LAYERFALL_WEB_HEADERS}")
foreach(dir toml++ nlohmann)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${LAYERFALL_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()
add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
set_target_properties(tomlplusplus::tomlplusplus PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${LAYERFALL_WEB_HEADERS}" INTERFACE_COMPILE_DEFINITIONS "TOML_HEADER_ONLY=1")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${LAYERFALL_WEB_HEADERS}")

# Finishes the game's executable for the web; called once the target exists.
function(layerfall_web_executable target)
  # SDL's browser audio and callbacks use two library functions the toolchain leaves out
  # unless asked; their names begin with a dollar sign, so they go through a file.
  set(library_funcs "${CMAKE_BINARY_DIR}/web-library-funcs.json")
  file(WRITE "${library_funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set(flags
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs}"
    -sEXPORTED_FUNCTIONS=_main,_layerfall_state,_layerfall_back,_layerfall_target,_layerfall_stored
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,callMain
    -sFETCH=1)  # the world boards' requests
  if(LAYERFALL_WEB_TARGET STREQUAL "node")
    # Real files for --data, --prefs, --trace and --report; compiled before main starts.
    list(APPEND flags -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
  else()
    set(web "${CMAKE_SOURCE_DIR}/web")
    list(APPEND flags -sENVIRONMENT=web -lidbfs.js -sMINIFY_HTML=0
      "--preload-file" "${CMAKE_SOURCE_DIR}/data@/data"
      "--shell-file" "${web}/shell.html"
      "--pre-js" "${web}/pre.js")
    set_target_properties(${target} PROPERTIES SUFFIX ".html" OUTPUT_NAME index
      LINK_DEPENDS "${web}/shell.html;${web}/pre.js")
  endif()
  target_link_options(${target} PRIVATE ${flags})
endfunction()
