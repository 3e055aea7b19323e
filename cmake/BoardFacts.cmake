# The board's size and the number of boards in a game, read from the game's own headers, for
# the page's files that tell them (index.html, a11y.js) and for the test that the page tells
# the numbers the game plays by. Sets RAGY_BOARD_COLUMNS, RAGY_BOARD_ROWS, RAGY_BOARD_LAMPS,
# RAGY_BOARDS_IN_GAME and the latter in words, RAGY_BOARDS_IN_GAME_EN ("six") and
# RAGY_BOARDS_IN_GAME_HU ("Hat", as it starts a sentence).
set(RAGY_BOARD_FACTS_DIR ${CMAKE_CURRENT_LIST_DIR}/../src/platform/machine)

# The value of `inline constexpr int NAME = <number>;` in HEADER, into OUT.
function(ragy_board_fact header name out)
  file(STRINGS ${header} line REGEX "^inline constexpr int ${name} = [0-9]+;")
  if(NOT line MATCHES "= ([0-9]+)")
    message(FATAL_ERROR "${header} no longer writes ${name} as a number the page can take "
                        "(cmake/BoardFacts.cmake reads `inline constexpr int ${name} = <number>;`)")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

ragy_board_fact(${RAGY_BOARD_FACTS_DIR}/board_layout.h kBoardColumns RAGY_BOARD_COLUMNS)
ragy_board_fact(${RAGY_BOARD_FACTS_DIR}/board_layout.h kBoardRows RAGY_BOARD_ROWS)
ragy_board_fact(${RAGY_BOARD_FACTS_DIR}/status_words.h kBoardsInGame RAGY_BOARDS_IN_GAME)
math(EXPR RAGY_BOARD_LAMPS "${RAGY_BOARD_COLUMNS} * ${RAGY_BOARD_ROWS}")
set(english one two three four five six seven eight nine ten eleven twelve)
set(hungarian Egy Két Három Négy Öt Hat Hét Nyolc Kilenc Tíz Tizenegy Tizenkét)
if(RAGY_BOARDS_IN_GAME LESS 1 OR RAGY_BOARDS_IN_GAME GREATER 12)
  message(FATAL_ERROR "cmake/BoardFacts.cmake has no words for a game of ${RAGY_BOARDS_IN_GAME} boards")
endif()
math(EXPR index "${RAGY_BOARDS_IN_GAME} - 1")
list(GET english ${index} RAGY_BOARDS_IN_GAME_EN)
list(GET hungarian ${index} RAGY_BOARDS_IN_GAME_HU)
if(CMAKE_PROJECT_NAME)
  # A header changed configures the build again, and so the page's files.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${RAGY_BOARD_FACTS_DIR}/board_layout.h ${RAGY_BOARD_FACTS_DIR}/status_words.h)
endif()
