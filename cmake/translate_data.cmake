# The translator's data compiled in: the word lists of its rules, the cell
# table and the two-cell kana, as strings in OUT (cmake/embed.cmake).
function(kiv_translate_data OUT ROOT)
  add_custom_command(
    OUTPUT ${OUT}
    COMMAND ${CMAKE_COMMAND} -DOUT=${OUT}
            "-DFILES=kWordListsText=${ROOT}/data/translate_words.txt,kCellTableText=${ROOT}/data/celmap.txt,kTwoCellKanaText=${ROOT}/data/zen2zen.txt"
            -P ${ROOT}/cmake/embed.cmake
    DEPENDS ${ROOT}/cmake/embed.cmake ${ROOT}/data/translate_words.txt ${ROOT}/data/celmap.txt
            ${ROOT}/data/zen2zen.txt
    COMMENT "Writing translate_data.cpp")
endfunction()
