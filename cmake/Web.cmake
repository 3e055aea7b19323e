# The web edition, built with emscripten (scripts/build-web.sh): the game's libraries as they
# are, the browser's front end and page, and the headless program for node.
if(NOT RAGY_HOST_EMBED_FONT OR NOT RAGY_HOST_MAKE_ICON OR NOT RAGY_HOST_MAKE_FIRST_PICTURE)
  message(FATAL_ERROR "The web build needs RAGY_HOST_EMBED_FONT, RAGY_HOST_MAKE_ICON and "
                      "RAGY_HOST_MAKE_FIRST_PICTURE: the embed_font, make_icon and make_first_picture "
                      "tools of a native build")
endif()
set(RAGY_WINDOW OFF)
set(RAGY_TERMINAL OFF)

# The page's program comes in two builds, each of a build folder of its own (scripts/build-web.sh
# makes both): with RAGY_WEB_JSPI, for browsers with JSPI and wasm exceptions, only the page's
# program, which sleeps by JSPI and throws wasm exceptions; without, the fallback that sleeps by
# Asyncify, the site around both, and the node programs. The fallback throws JavaScript-based
# exceptions: wasm exceptions together with Asyncify crash binaryen 108.
option(RAGY_WEB_JSPI "Build only the page's program, with JSPI and wasm exceptions" OFF)
if(RAGY_WEB_JSPI)
  set(exceptions -fwasm-exceptions)
else()
  set(exceptions -fexceptions)
endif()
# No build folder's name may reach the output, so that every build is the same.
add_compile_options(${exceptions} -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
add_link_options(${exceptions})
# A first visit loads the program, so its size counts more than its speed: the smallest code
# (-Oz), optimised across the whole program at its link (LTO), and no type information beyond
# the exceptions' own (the game asks a type of nothing): together 7 % less of the page's wasm.
add_compile_options(-fno-rtti $<$<CONFIG:MinSizeRel>:-Oz> $<$<CONFIG:MinSizeRel>:-flto>)
add_link_options($<$<CONFIG:MinSizeRel>:-Oz> $<$<CONFIG:MinSizeRel>:-flto>)

include(cmake/Font.cmake)
add_subdirectory(src)
add_subdirectory(src/platform/web)
add_subdirectory(tests/numbers)

# node programs: the real files through NODERAWFS, the wasm compiled at start.
set(RAGY_NODE_LINK -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1)
target_link_options(ragyinta PRIVATE ${RAGY_NODE_LINK})
target_link_options(number_table PRIVATE ${RAGY_NODE_LINK})
