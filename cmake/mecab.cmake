# MeCab, for the translation of text into braille.  It is required unless
# the build is configured without it on purpose (-DKIV_WITH_MECAB=OFF); then
# kiv --translate and the import with translation report that it is missing,
# and the translator's tests are skipped.
option(KIV_WITH_MECAB "Build the translator with MeCab" ON)
set(KIV_HAVE_MECAB OFF)
if(KIV_WITH_MECAB)
  find_path(MECAB_INCLUDE_DIR mecab.h)
  find_library(MECAB_LIBRARY mecab)
  if(NOT MECAB_INCLUDE_DIR OR NOT MECAB_LIBRARY)
    message(FATAL_ERROR "MeCab not found: install it (scripts/deps translator), "
                        "or configure with -DKIV_WITH_MECAB=OFF to build kiv without the translator")
  endif()
  set(KIV_HAVE_MECAB ON)
  find_program(MECAB_CONFIG mecab-config)
  if(MECAB_CONFIG)
    execute_process(COMMAND ${MECAB_CONFIG} --dicdir OUTPUT_VARIABLE MECAB_DICDIR
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # The Debian packages of the two dictionaries, named where one is missing.
  execute_process(COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/deps --list dictionaries
                  OUTPUT_VARIABLE KIV_DICTIONARY_PACKAGES OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(KIV_DICTIONARY_PACKAGES)
  list(GET KIV_DICTIONARY_PACKAGES 0 KIV_WORDS_PACKAGE)
  list(GET KIV_DICTIONARY_PACKAGES 1 KIV_READINGS_PACKAGE)
  message(STATUS "MeCab: ${MECAB_LIBRARY} (dictionaries: ${MECAB_DICDIR}; ${KIV_WORDS_PACKAGE}, ${KIV_READINGS_PACKAGE})")
else()
  message(STATUS "Built without MeCab (KIV_WITH_MECAB=OFF): the translator is left out and not tested")
endif()

# The translator: a library of its own, which works in UTF-8.
file(GLOB KIV_TRANSLATE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/translate/*.cpp)
# The word lists of the rules and the cell table, compiled in as text.
include(${CMAKE_SOURCE_DIR}/cmake/translate_data.cmake)
set(KIV_TRANSLATE_DATA ${CMAKE_BINARY_DIR}/translate_data.cpp)
kiv_translate_data(${KIV_TRANSLATE_DATA} ${CMAKE_SOURCE_DIR})
add_library(kiv_translate STATIC ${KIV_TRANSLATE_SOURCES} ${KIV_TRANSLATE_DATA})
target_include_directories(kiv_translate PUBLIC ${CMAKE_SOURCE_DIR}/src)
if(KIV_HAVE_MECAB)
  target_compile_definitions(kiv_translate PRIVATE KIV_HAVE_MECAB KIV_WORDS_PACKAGE="${KIV_WORDS_PACKAGE}"
                             KIV_READINGS_PACKAGE="${KIV_READINGS_PACKAGE}")
  if(MECAB_DICDIR)
    target_compile_definitions(kiv_translate PRIVATE KIV_MECAB_DICDIR="${MECAB_DICDIR}")
  endif()
  target_include_directories(kiv_translate PRIVATE ${MECAB_INCLUDE_DIR})
  target_link_libraries(kiv_translate PUBLIC ${MECAB_LIBRARY})
endif()

# The exceptions table is read from the program directory.
set(KIV_TRANSLATE_TABLE ${CMAKE_BINARY_DIR}/translate_exceptions.txt)
add_custom_command(
  OUTPUT ${KIV_TRANSLATE_TABLE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/data/translate_exceptions.txt ${KIV_TRANSLATE_TABLE}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/translate_exceptions.txt
  COMMENT "Copying translate_exceptions.txt")
# The reading lexicon, built from the Debian package skkdic where it is
# installed (its licence, the GPL, is why no copy is kept here: see
# data/README.md).  Without it the translator works and says, once, that
# the rule that asks the lexicon is off.
set(KIV_SKK_DICTIONARY /usr/share/skk/SKK-JISYO.L CACHE FILEPATH "SKK's dictionary, for the reading lexicon")
set(KIV_READING_LEXICON)
if(EXISTS ${KIV_SKK_DICTIONARY})
  add_executable(mklexicon ${CMAKE_SOURCE_DIR}/data/mklexicon.cpp)
  target_link_libraries(mklexicon PRIVATE kiv_translate)
  set(KIV_READING_LEXICON ${CMAKE_BINARY_DIR}/reading_lexicon.dat)
  add_custom_command(
    OUTPUT ${KIV_READING_LEXICON}
    COMMAND mklexicon ${KIV_SKK_DICTIONARY} ${KIV_READING_LEXICON}
    DEPENDS mklexicon ${KIV_SKK_DICTIONARY}
    COMMENT "Writing reading_lexicon.dat from ${KIV_SKK_DICTIONARY}")
else()
  message(STATUS "${KIV_SKK_DICTIONARY} not found (Debian package skkdic): the reading lexicon is not built")
endif()
add_custom_target(kiv_translate_data ALL DEPENDS ${KIV_TRANSLATE_TABLE} ${KIV_READING_LEXICON})
