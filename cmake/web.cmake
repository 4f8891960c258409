# The web build (emscripten): the outside libraries the program links are
# compiled here from their Debian source packages, which scripts/web-sources.sh
# unpacks into PAIRPIX_WEB_SOURCES (the build folder's web-src). They take the
# names the desktop build gets from pkg-config, so src/ links them the same
# way: PkgConfig::SDL2, PkgConfig::ADPLUG (the chip emulators only),
# PkgConfig::LIBZIP (with zlib under it), PkgConfig::STB (headers only).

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

# ---- zlib ---------------------------------------------------------------------------
# Only what libzip's deflate and its CRC use: no gz files, no other streams.
set(zlib ${PAIRPIX_WEB_SOURCES}/zlib)
add_library(web_zlib STATIC
  ${zlib}/adler32.c ${zlib}/crc32.c ${zlib}/deflate.c ${zlib}/inflate.c
  ${zlib}/inffast.c ${zlib}/inftrees.c ${zlib}/trees.c ${zlib}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC ${zlib})
target_compile_options(web_zlib PRIVATE -w)

# ---- libzip ---------------------------------------------------------------------------
# Its sources as its own CMake lists them for a Unix host, without the
# optional codecs (bzip2, xz) and without encryption. The two headers its
# configure step writes are written here for the browser's C library
# (32-bit size_t, 64-bit off_t), and so is the table of its error texts,
# taken from zip.h as its CMake takes it.
set(libzip ${PAIRPIX_WEB_SOURCES}/libzip)
set(libzip_generated ${CMAKE_BINARY_DIR}/web-libzip)
file(MAKE_DIRECTORY ${libzip_generated})
file(READ ${libzip}/CMakeLists.txt libzip_lists)
string(REGEX MATCH "project\\(libzip[ \n]+VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)" libzip_version "${libzip_lists}")
set(libzip_major ${CMAKE_MATCH_1})
set(libzip_minor ${CMAKE_MATCH_2})
set(libzip_micro ${CMAKE_MATCH_3})

function(pairpix_web_generated name text)
  file(WRITE ${libzip_generated}/${name}.new "${text}")
  file(COPY_FILE ${libzip_generated}/${name}.new ${libzip_generated}/${name} ONLY_IF_DIFFERENT)
endfunction()

string(CONCAT config "#ifndef HAD_CONFIG_H\n#define HAD_CONFIG_H\n#include \"zipconf.h\"\n")
foreach(have FILENO FSEEKO FTELLO LOCALTIME_R MKSTEMP NULLABLE SNPRINTF STRCASECMP
             STRDUP STRTOLL STRTOULL STRUCT_TM_TM_ZONE STDBOOL_H STRINGS_H UNISTD_H DIRENT_H)
  string(APPEND config "#define HAVE_${have}\n")
endforeach()
string(APPEND config "#define SIZEOF_OFF_T 8\n#define SIZEOF_SIZE_T 4\n"
  "#define PACKAGE \"libzip\"\n#define VERSION \"${libzip_major}.${libzip_minor}.${libzip_micro}\"\n#endif\n")
pairpix_web_generated(config.h "${config}")

string(CONCAT zipconf "#ifndef _HAD_ZIPCONF_H\n#define _HAD_ZIPCONF_H\n"
  "#define LIBZIP_VERSION \"${libzip_major}.${libzip_minor}.${libzip_micro}\"\n"
  "#define LIBZIP_VERSION_MAJOR ${libzip_major}\n"
  "#define LIBZIP_VERSION_MINOR ${libzip_minor}\n"
  "#define LIBZIP_VERSION_MICRO ${libzip_micro}\n"
  "#define ZIP_STATIC\n#include <inttypes.h>\n")
foreach(bits 8 16 32 64)
  string(APPEND zipconf "typedef int${bits}_t zip_int${bits}_t;\ntypedef uint${bits}_t zip_uint${bits}_t;\n")
endforeach()
string(APPEND zipconf
  "#define ZIP_INT8_MIN (-ZIP_INT8_MAX-1)\n#define ZIP_INT8_MAX 0x7f\n#define ZIP_UINT8_MAX 0xff\n"
  "#define ZIP_INT16_MIN (-ZIP_INT16_MAX-1)\n#define ZIP_INT16_MAX 0x7fff\n#define ZIP_UINT16_MAX 0xffff\n"
  "#define ZIP_INT32_MIN (-ZIP_INT32_MAX-1L)\n#define ZIP_INT32_MAX 0x7fffffffL\n#define ZIP_UINT32_MAX 0xffffffffLU\n"
  "#define ZIP_INT64_MIN (-ZIP_INT64_MAX-1LL)\n#define ZIP_INT64_MAX 0x7fffffffffffffffLL\n"
  "#define ZIP_UINT64_MAX 0xffffffffffffffffULL\n#endif\n")
pairpix_web_generated(zipconf.h "${zipconf}")

# The error texts: zip.h's ZIP_ER_ lines say each error's kind (N, S, Z)
# and text in their comment.
file(READ ${libzip}/lib/zip.h zip_h)
string(REGEX MATCHALL "#define ZIP_ER_[A-Z_]+ [0-9]+[ \t]+/[-*0-9a-zA-Z ']*/" zip_errors "${zip_h}")
set(texts "")
set(kinds "")
foreach(line ${zip_errors})
  string(REGEX MATCH "/\\* ([NSZ]+) ([-0-9a-zA-Z ']*)" kind_text "${line}")
  string(STRIP "${CMAKE_MATCH_2}" text)
  string(APPEND texts "    \"${text}\",\n")
  string(APPEND kinds "    ${CMAKE_MATCH_1},\n")
endforeach()
string(CONCAT error_table
  "#include \"zipint.h\"\nconst char * const _zip_err_str[] = {\n${texts}};\n"
  "const int _zip_nerr_str = sizeof(_zip_err_str)/sizeof(_zip_err_str[0]);\n"
  "#define N ZIP_ET_NONE\n#define S ZIP_ET_SYS\n#define Z ZIP_ET_ZLIB\n"
  "const int _zip_err_type[] = {\n${kinds}};\n")
pairpix_web_generated(zip_err_str.c "${error_table}")

# The library's own list of sources, from its lib/CMakeLists.txt, with the
# Unix ones it adds after it.
file(READ ${libzip}/lib/CMakeLists.txt libzip_lists)
string(REGEX MATCH "add_library\\(zip[\n ]([^)]*)\\)" libzip_list "${libzip_lists}")
string(REGEX MATCHALL "zip_[a-z0-9_-]+\\.c" libzip_names "${CMAKE_MATCH_1}")
list(REMOVE_ITEM libzip_names zip_err_str.c)
list(APPEND libzip_names zip_mkstempm.c zip_source_file_stdio_named.c zip_random_unix.c)
list(TRANSFORM libzip_names PREPEND ${libzip}/lib/)
add_library(web_libzip STATIC ${libzip_names} ${libzip_generated}/zip_err_str.c)
target_include_directories(web_libzip SYSTEM PUBLIC ${libzip}/lib ${libzip_generated})
target_compile_options(web_libzip PRIVATE -w)
target_link_libraries(web_libzip PUBLIC web_zlib)
add_library(PkgConfig::LIBZIP INTERFACE IMPORTED)
set_target_properties(PkgConfig::LIBZIP PROPERTIES INTERFACE_LINK_LIBRARIES web_libzip)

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
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_pairpix_save_player_levels,_pairpix_open_file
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
  file(STRINGS ${sources}/libzip/debian/changelog libzip_version LIMIT_COUNT 1)
  file(STRINGS ${sources}/zlib/debian/changelog zlib_version LIMIT_COUNT 1)
  file(READ ${sources}/libsdl2/LICENSE.txt sdl_licence)
  file(READ ${sources}/adplug/COPYING adplug_licence)
  file(READ ${sources}/libzip/LICENSE libzip_licence)
  file(READ ${sources}/zlib/LICENSE zlib_licence)
  file(WRITE ${PAIRPIX_WEB_OUTPUT}/LICENSES.txt
    "The web page of pairpix links these libraries, compiled unchanged from\n"
    "Debian's source packages:\n\n"
    "- SDL2 (${sdl_version}): the window, input and sound;\n"
    "  zlib licence, below.\n"
    "- adplug's OPL chip emulators nukedopl.c, woodyopl.cpp, nemuopl.cpp\n"
    "  (${adplug_version}): the FM music; GNU LGPL 2.1, below.\n"
    "  The program is linked statically: its source, with the build that\n"
    "  relinks it against a changed emulator (make web), comes with pairpix.\n"
    "- libzip (${libzip_version}): the level packs' zip archives;\n"
    "  3-clause BSD licence, below.\n"
    "- zlib (${zlib_version}): their compression; zlib licence, below.\n"
    "- stb (stb_image, stb_image_write, stb_image_resize), Debian's libstb-dev:\n"
    "  public domain or MIT, at the user's choice.\n\n"
    "==== SDL2 ====\n\n${sdl_licence}\n\n"
    "==== adplug: GNU Lesser General Public License 2.1 ====\n\n${adplug_licence}\n\n"
    "==== libzip ====\n\n${libzip_licence}\n\n"
    "==== zlib ====\n\n${zlib_licence}")
endfunction()
