# The web edition, built with emscripten (scripts/build-web.sh): the game's libraries as they
# are, the browser's front end and page, and the headless program for node.
if(NOT RAGY_HOST_EMBED_FONT OR NOT RAGY_HOST_MAKE_ICON)
  message(FATAL_ERROR "The web build needs RAGY_HOST_EMBED_FONT and RAGY_HOST_MAKE_ICON: the embed_font "
                      "and make_icon tools of a native build")
endif()
set(RAGY_WINDOW OFF)

# JavaScript-based exceptions: wasm exceptions together with Asyncify crash binaryen 108.
# No build folder's name may reach the output, so that every build is the same.
add_compile_options(-fexceptions -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
add_link_options(-fexceptions)

include(cmake/Font.cmake)
add_subdirectory(src)
add_subdirectory(src/platform/web)
add_subdirectory(tests/numbers)

# node programs: the real files through NODERAWFS, the wasm compiled at start.
set(RAGY_NODE_LINK -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sNODERAWFS=1 -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1)
target_link_options(ragyinta PRIVATE ${RAGY_NODE_LINK})
target_link_options(number_table PRIVATE ${RAGY_NODE_LINK})
