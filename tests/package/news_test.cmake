# Run with cmake -P. With NEWS, VERSION (the project's) and EXPECTED (a file stem): reads the
# news file and compares the changelog with EXPECTED.changelog and the AppStream releases with
# EXPECTED.releases, and the newest entry's date with EXPECTED.date; without EXPECTED, only reads
# it (a bad file stops with its message).
# Without NEWS: checks the dates of a changelog's signature line.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/News.cmake)

function(expect_equal what got want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${what}:\n--- got\n${got}\n--- wanted\n${want}")
  endif()
endfunction()

if(NOT DEFINED NEWS)
  # year month day, and the date as `date -R` writes it: across year ends, February of
  # leap and common years, and centuries.
  set(dates
      "2026 12 23|Wed, 23 Dec 2026"
      "2027 01 01|Fri, 01 Jan 2027"
      "2028 02 29|Tue, 29 Feb 2028"
      "2024 03 01|Fri, 01 Mar 2024"
      "2023 02 28|Tue, 28 Feb 2023"
      "1999 12 31|Fri, 31 Dec 1999"
      "2000 01 01|Sat, 01 Jan 2000"
      "2100 03 01|Mon, 01 Mar 2100"
      "2038 07 04|Sun, 04 Jul 2038")
  foreach(case IN LISTS dates)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 day)
    list(GET fields 1 want)
    string(REPLACE " " ";" day "${day}")
    ragy_rfc2822_date(${day} got)
    expect_equal("the date ${day}" "${got}" "${want} 00:00:00 +0000")
  endforeach()
  return()
endif()

set(PROJECT_VERSION ${VERSION})
ragy_read_news(${NEWS} "Tester <tester@ragyinta.example>")
if(DEFINED EXPECTED)
  file(READ ${EXPECTED}.changelog want)
  expect_equal("the changelog" "${RAGY_NEWS_DEBIAN_CHANGELOG}" "${want}")
  file(READ ${EXPECTED}.releases want)
  expect_equal("the AppStream releases" "${RAGY_NEWS_APPSTREAM}" "${want}")
  file(READ ${EXPECTED}.date want)
  expect_equal("the date of the version" "${RAGY_NEWS_DATE}\n" "${want}")
endif()
