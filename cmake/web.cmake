# SPDX-License-Identifier: GPL-3.0-or-later
# The web build (emcmake): the program for node (headless, the host's files through node) and
# for the page (the SDL2 window on a canvas). The C libraries come from QV_WEB_PREFIX, built
# from Debian's sources by scripts/web-deps.sh; no emscripten port is used.
set(QV_WEB_PREFIX "" CACHE PATH "where scripts/web-deps.sh installed zlib, libpng and SDL2 for emscripten")
if(NOT QV_WEB_PREFIX)
  message(FATAL_ERROR "the web build needs -DQV_WEB_PREFIX=... (scripts/web.sh passes it)")
endif()
# Boost.Multiprecision (header-only, Debian's libboost-dev) for the engine's Real. The headers
# are reached through a folder of their own: /usr/include as a whole would shadow emscripten's.
set(QV_BOOST_INCLUDE /usr/include/boost CACHE PATH "Boost's header folder")
if(NOT EXISTS ${QV_BOOST_INCLUDE}/multiprecision/cpp_bin_float.hpp)
  message(FATAL_ERROR "Boost.Multiprecision is missing: install the package libboost-dev")
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/boost-include)
file(CREATE_LINK ${QV_BOOST_INCLUDE} ${CMAKE_BINARY_DIR}/boost-include/boost SYMBOLIC)
add_library(qvweb_boost INTERFACE)
target_include_directories(qvweb_boost SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/boost-include)

# The font generator runs during the build, so it is built for this machine, not for wasm.
set(QV_CONSOLE_FONT_DIR /usr/share/consolefonts CACHE PATH "Folder of the PSF console fonts")
set(QV_TALL_FONTS ${QV_CONSOLE_FONT_DIR}/Uni2-VGA16.psf.gz ${QV_CONSOLE_FONT_DIR}/FullGreek-VGA16.psf.gz
    ${QV_CONSOLE_FONT_DIR}/Uni1-VGA16.psf.gz)
set(QV_SMALL_FONTS ${QV_CONSOLE_FONT_DIR}/Uni2-VGA8.psf.gz ${QV_CONSOLE_FONT_DIR}/FullGreek-VGA8.psf.gz
    ${QV_CONSOLE_FONT_DIR}/Uni1-VGA8.psf.gz)
set(QV_HOST_FONTGEN ${CMAKE_BINARY_DIR}/host/qvfontgen)
set(QV_FONT_DATA ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
add_custom_command(
  OUTPUT ${QV_HOST_FONTGEN}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND c++ -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform/screen/fontgen/fontgen.cpp
          ${CMAKE_SOURCE_DIR}/platform/cp437.cpp -lz -o ${QV_HOST_FONTGEN}
  DEPENDS ${CMAKE_SOURCE_DIR}/platform/screen/fontgen/fontgen.cpp ${CMAKE_SOURCE_DIR}/platform/cp437.cpp
  VERBATIM)
add_custom_command(
  OUTPUT ${QV_FONT_DATA}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${QV_HOST_FONTGEN} ${QV_FONT_DATA} --tall ${QV_TALL_FONTS} --small ${QV_SMALL_FONTS}
  DEPENDS ${QV_HOST_FONTGEN} ${QV_TALL_FONTS} ${QV_SMALL_FONTS}
  COMMENT "Embedding the console fonts"
  VERBATIM)
set(QV_FONT_SOURCES ${QV_FONT_DATA})
foreach(dir app morph files ui selector lang platform web)
  include(${dir}/sources.cmake)
endforeach()
list(TRANSFORM QV_PLATFORM_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
list(TRANSFORM QV_WINDOW_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
set(QV_LOGIC_SOURCES ${QV_APP_SOURCES} ${QV_MORPH_SOURCES} ${QV_FILES_SOURCES} ${QV_UI_SOURCES}
    ${QV_SELECTOR_SOURCES} ${QV_LANG_SOURCES})
list(TRANSFORM QV_LOGIC_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)

# Exceptions are caught inside units (the standard library's file calls); one thread only.
set(QV_WEB_FLAGS -fexceptions)
# The pixel loops are written with SSE2 intrinsics; wasm SIMD carries them over exactly.
set(QV_WEB_FLAGS ${QV_WEB_FLAGS} -msimd128 -msse2)
add_compile_options(${QV_WEB_FLAGS})
add_link_options(${QV_WEB_FLAGS})

add_library(qvweb_libs INTERFACE)
target_include_directories(qvweb_libs INTERFACE ${QV_WEB_PREFIX}/include ${QV_WEB_PREFIX}/include/SDL2)
target_link_libraries(qvweb_libs INTERFACE ${QV_WEB_PREFIX}/lib/libpng16.a ${QV_WEB_PREFIX}/lib/libz.a)

add_library(qvplatform STATIC ${QV_PLATFORM_SOURCES} ${QV_FONT_SOURCES})
target_include_directories(qvplatform PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(qvplatform PUBLIC qvweb_libs qvweb_boost)
add_library(qvlogic STATIC ${QV_LOGIC_SOURCES})
target_link_libraries(qvlogic PUBLIC qvplatform)

# Both programs start with the same memory the native one maps, grown as the frame store needs.
set(QV_WEB_LINK -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=2GB -sEXIT_RUNTIME=1)

set(QV_WEB_NODE_JS_FILES ${CMAKE_SOURCE_DIR}/web/node_env.js ${CMAKE_SOURCE_DIR}/web/node_dirents.js)
set(QV_WEB_NODE_JS --pre-js ${CMAKE_SOURCE_DIR}/web/node_env.js --js-library ${CMAKE_SOURCE_DIR}/web/node_dirents.js)

# Headless under node: every setting from the environment, the host's files as they are.
add_executable(qvelor-node ${CMAKE_SOURCE_DIR}/${QV_WEB_NODE_MAIN})
target_link_libraries(qvelor-node PRIVATE qvlogic)
target_link_options(qvelor-node PRIVATE ${QV_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1
  ${QV_WEB_NODE_JS})
set_target_properties(qvelor-node PROPERTIES SUFFIX ".js" LINK_DEPENDS "${QV_WEB_NODE_JS_FILES}")

# The program's folder holds its help texts and the sample pair, as natively.
foreach(asset qvelor.txt qveloren.txt FACE.BMP CAT.BMP)
  add_custom_command(TARGET qvelor-node POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/assets/${asset} ${CMAKE_BINARY_DIR}/${asset})
endforeach()

# qvelor-render under node, for the engine's reference comparison against the native build.
include(${CMAKE_SOURCE_DIR}/tools/sources.cmake)
set(QV_WEB_RENDER_SOURCES ${QV_TOOLS_SHARED_SOURCES} ${QV_EXPORT_SOURCES} ${QV_RENDER_SOURCES})
list(TRANSFORM QV_WEB_RENDER_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_executable(qvelor-render-node ${QV_WEB_RENDER_SOURCES} ${CMAKE_SOURCE_DIR}/${QV_WEB_GIF_EXPORT})
target_link_libraries(qvelor-render-node PRIVATE qvlogic)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tools/video_module_loader.cpp PROPERTIES
  COMPILE_DEFINITIONS QV_VIDEO_MODULE_FROM_BINDIR=".")
set_source_files_properties(${CMAKE_SOURCE_DIR}/tools/qvelor_render.cpp PROPERTIES
  COMPILE_DEFINITIONS QV_VERSION="${PROJECT_VERSION}")
target_link_options(qvelor-render-node PRIVATE ${QV_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1
  ${QV_WEB_NODE_JS})
set_target_properties(qvelor-render-node PROPERTIES SUFFIX ".js" LINK_DEPENDS "${QV_WEB_NODE_JS_FILES}")

# The page: the program with the SDL2 window on a canvas. Its busy loops wait through ASYNCIFY,
# which hands the browser its turn inside every SDL_Delay. Drive C: (the program's folder, with
# the help texts and the sample pair) is embedded; D: is the user's folder, kept in IndexedDB.
list(TRANSFORM QV_WEB_PAGE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_library(qvwindow STATIC ${QV_WINDOW_SOURCES} ${CMAKE_SOURCE_DIR}/${QV_WEB_WINDOW_ICON})
target_link_libraries(qvwindow PUBLIC qvplatform ${QV_WEB_PREFIX}/lib/libSDL2.a)
add_executable(qvelor-web ${CMAKE_SOURCE_DIR}/app/main.cpp ${QV_WEB_PAGE_SOURCES})
target_link_libraries(qvelor-web PRIVATE qvlogic qvwindow)
set(QV_WEB_EMBED)
foreach(asset qvelor.txt qveloren.txt FACE.BMP CAT.BMP)
  list(APPEND QV_WEB_EMBED "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/assets/${asset}@/C/${asset}")
endforeach()
target_link_options(qvelor-web PRIVATE ${QV_WEB_LINK} -sENVIRONMENT=web -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -lidbfs.js -sFORCE_FILESYSTEM=1 -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/page_library_funcs.json -sMODULARIZE=0 -sEXPORTED_RUNTIME_METHODS=FS,ENV,ccall,cwrap
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_QvWebBmpFromRgba ${QV_WEB_EMBED})
set_target_properties(qvelor-web PROPERTIES OUTPUT_NAME qvelor SUFFIX ".js")

# The page's own files beside the program; the ZIP library comes from web/node_modules.
set(QV_WEB_PAGE_FILES index.html page.css page.js)
foreach(file ${QV_WEB_PAGE_FILES})
  add_custom_command(TARGET qvelor-web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file})
endforeach()
set(QV_WEB_ZIP_LIBRARY ${CMAKE_SOURCE_DIR}/web/node_modules/fflate/umd/index.js)
add_custom_command(TARGET qvelor-web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${QV_WEB_ZIP_LIBRARY} ${CMAKE_BINARY_DIR}/fflate.js)
