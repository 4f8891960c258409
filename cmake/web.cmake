# The web build (emscripten): the outside libraries the program links are
# compiled here from their Debian source packages, which scripts/web-sources.sh
# unpacks into PAIRPIX_WEB_SOURCES (the build folder's web-src). They take the
# names the desktop build gets from pkg-config, so src/ links them the same
# way: PkgConfig::SDL2, PkgConfig::ADPLUG (the chip emulators only),
# PkgConfig::STB (headers only).

enable_language(C)
set(PAIRPIX_WEB_SOURCES "" CACHE PATH "folder of the unpacked Debian source packages")
if(NOT IS_DIRECTORY "${PAIRPIX_WEB_SOURCES}/libsdl2/src")
  message(FATAL_ERROR "web build: no SDL2 sources in '${PAIRPIX_WEB_SOURCES}' (make web fetches them)")
endif()

# C++ exceptions end a run (a quit, the program's exit) through frames that
# asyncify unwinds and rewinds: wasm exceptions and asyncify do not mix here.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# ---- SDL2 ----------------------------------------------------------------------
set(sdl ${PAIRPIX_WEB_SOURCES}/libsdl2)
file(GLOB sdl_sources
  ${sdl}/src/*.c
  ${sdl}/src/atomic/*.c
  ${sdl}/src/audio/*.c
  ${sdl}/src/audio/disk/*.c
  ${sdl}/src/audio/dummy/*.c
  ${sdl}/src/audio/emscripten/*.c
  ${sdl}/src/cpuinfo/*.c
  ${sdl}/src/dynapi/*.c
  ${sdl}/src/events/*.c
  ${sdl}/src/file/*.c
  ${sdl}/src/filesystem/emscripten/*.c
  ${sdl}/src/haptic/*.c
  ${sdl}/src/haptic/dummy/*.c
  ${sdl}/src/joystick/*.c
  ${sdl}/src/joystick/emscripten/*.c
  ${sdl}/src/libm/*.c
  ${sdl}/src/loadso/dlopen/*.c
  ${sdl}/src/locale/*.c
  ${sdl}/src/locale/emscripten/*.c
  ${sdl}/src/misc/*.c
  ${sdl}/src/misc/emscripten/*.c
  ${sdl}/src/power/*.c
  ${sdl}/src/power/emscripten/*.c
  ${sdl}/src/render/*.c
  ${sdl}/src/render/*/*.c
  ${sdl}/src/sensor/*.c
  ${sdl}/src/sensor/dummy/*.c
  ${sdl}/src/stdlib/*.c
  ${sdl}/src/thread/*.c
  ${sdl}/src/thread/generic/*.c
  ${sdl}/src/timer/*.c
  ${sdl}/src/timer/unix/*.c
  ${sdl}/src/video/*.c
  ${sdl}/src/video/emscripten/*.c
  ${sdl}/src/video/yuv2rgb/*.c)
add_library(web_sdl2 STATIC ${sdl_sources})
target_include_directories(web_sdl2 SYSTEM PUBLIC ${sdl}/include)
target_compile_options(web_sdl2 PRIVATE -w)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES web_sdl2)
set(SDL2_FOUND TRUE)

# ---- adplug's OPL emulators ----------------------------------------------------------
# The program includes them as <adplug/...>: a folder of that name stands
# for adplug's src/.
set(adplug ${PAIRPIX_WEB_SOURCES}/adplug/src)
set(adplug_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${adplug_include})
file(CREATE_LINK ${adplug} ${adplug_include}/adplug SYMBOLIC)
add_library(web_adplug STATIC ${adplug}/nukedopl.c ${adplug}/woodyopl.cpp ${adplug}/nemuopl.cpp)
target_include_directories(web_adplug SYSTEM PUBLIC ${adplug_include} PRIVATE ${adplug})
target_compile_options(web_adplug PRIVATE -w)
add_library(PkgConfig::ADPLUG INTERFACE IMPORTED)
set_target_properties(PkgConfig::ADPLUG PROPERTIES INTERFACE_LINK_LIBRARIES web_adplug)
set(ADPLUG_FOUND TRUE)

# ---- stb (headers of the system's libstb-dev) ----------------------------------------
# The desktop links Debian's compiled libstb; here its implementations are
# compiled from the same headers.
find_path(STB_INCLUDE stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(stb_source ${CMAKE_BINARY_DIR}/web-stb.c)
file(WRITE ${stb_source}.new
  "#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n"
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n"
  "#define STB_IMAGE_RESIZE_IMPLEMENTATION\n#include <stb_image_resize.h>\n")
file(COPY_FILE ${stb_source}.new ${stb_source} ONLY_IF_DIFFERENT)
add_library(web_stb STATIC ${stb_source})
target_include_directories(web_stb SYSTEM PUBLIC ${STB_INCLUDE})
target_compile_options(web_stb PRIVATE -w)
add_library(PkgConfig::STB INTERFACE IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES web_stb)

# One thread in the browser: nothing to link for it.
add_library(Threads::Threads INTERFACE IMPORTED)

# ---- The page's program ------------------------------------------------------------------
# After src/ made the program: linked for the browser, with the data set
# packed beside it and the page's own files copied in.
set(PAIRPIX_WEB_DATA "" CACHE PATH "the data set the native build generated")
set(PAIRPIX_WEB_OUTPUT ${CMAKE_BINARY_DIR}/site CACHE PATH "where the page is put together")
set(PAIRPIX_WEB_ICON "" CACHE FILEPATH "the page's icon (the desktop icon at 32 x 32)")

function(pairpix_web_program)
  set(web ${CMAKE_SOURCE_DIR}/web)
  set_target_properties(pairpix PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PAIRPIX_WEB_OUTPUT}
    OUTPUT_NAME pairpix SUFFIX .js)
  target_link_options(pairpix PRIVATE
    -sASYNCIFY
    -sASYNCIFY_IMPORTS=pairpix_sleep_until_event
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sTOTAL_STACK=1048576
    -sFORCE_FILESYSTEM=1
    -sENVIRONMENT=web
    -sINVOKE_RUN=0
    -sEXPORTED_FUNCTIONS=_main,_malloc
    -sEXPORTED_RUNTIME_METHODS=ccall,allocateUTF8,FS,ENV,IDBFS
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library-funcs.json"
    -lidbfs.js
    --preload-file ${PAIRPIX_WEB_DATA}@/data)
  file(GLOB_RECURSE data_files ${PAIRPIX_WEB_DATA}/*)
  set_property(TARGET pairpix APPEND PROPERTY LINK_DEPENDS ${web}/library-funcs.json ${data_files})
  file(GLOB page_files CONFIGURE_DEPENDS ${web}/*.html ${web}/*.css ${web}/*.js ${web}/*.svg)
  set(copied "")
  foreach(file ${page_files})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${PAIRPIX_WEB_OUTPUT}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${PAIRPIX_WEB_OUTPUT}/${name}
      DEPENDS ${file})
    list(APPEND copied ${PAIRPIX_WEB_OUTPUT}/${name})
  endforeach()
  if(PAIRPIX_WEB_ICON)
    add_custom_command(OUTPUT ${PAIRPIX_WEB_OUTPUT}/icon.png
      COMMAND ${CMAKE_COMMAND} -E copy ${PAIRPIX_WEB_ICON} ${PAIRPIX_WEB_OUTPUT}/icon.png
      DEPENDS ${PAIRPIX_WEB_ICON})
    list(APPEND copied ${PAIRPIX_WEB_OUTPUT}/icon.png)
  endif()
  add_custom_target(web_page ALL DEPENDS ${copied})
  pairpix_web_licences()
endfunction()

# The notices of what the program links, beside the page.
function(pairpix_web_licences)
  set(sources ${PAIRPIX_WEB_SOURCES})
  file(STRINGS ${sources}/libsdl2/debian/changelog sdl_version LIMIT_COUNT 1)
  file(STRINGS ${sources}/adplug/debian/changelog adplug_version LIMIT_COUNT 1)
  file(READ ${sources}/libsdl2/LICENSE.txt sdl_licence)
  file(READ ${sources}/adplug/COPYING adplug_licence)
  file(WRITE ${PAIRPIX_WEB_OUTPUT}/LICENSES.txt
    "The web page of pairpix links these libraries, compiled unchanged from\n"
    "Debian's source packages:\n\n"
    "- SDL2 (${sdl_version}): the window, input and sound;\n"
    "  zlib licence, below.\n"
    "- adplug's OPL chip emulators nukedopl.c, woodyopl.cpp, nemuopl.cpp\n"
    "  (${adplug_version}): the FM music; GNU LGPL 2.1, below.\n"
    "  The program is linked statically: its source, with the build that\n"
    "  relinks it against a changed emulator (make web), comes with pairpix.\n"
    "- stb (stb_image, stb_image_write, stb_image_resize), Debian's libstb-dev:\n"
    "  public domain or MIT, at the user's choice.\n\n"
    "==== SDL2 ====\n\n${sdl_licence}\n\n"
    "==== adplug: GNU Lesser General Public License 2.1 ====\n\n${adplug_licence}")
endfunction()
