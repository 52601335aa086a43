# Translates a dialog template of the text form that dialog-2003.dlg uses
# (see platform/posix/dialog_template.h) into a resource script's DIALOG
# statement, so that one file describes the dialog on every platform.
# Anything the translation does not understand stops the build. Included
# by resource_list.cmake, whose kb_read_text_lines and kb_write_if_changed it
# uses.

# Turns the template's text (inside the quotes, a quote doubled) into a
# resource script string, where a backslash starts an escape.
function(kb_rc_string text result)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${result} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(kb_rc_styles words result)
  string(STRIP "${words}" words)
  string(REGEX REPLACE "[ \t]+" " | " styles "${words}")
  set(${result} "${styles}" PARENT_SCOPE)
endfunction()

# Writes the DIALOG statement for template `input` under resource id `id`
# into `output`, only when its content changes.
function(kb_write_dialog_rc input output id)
  kb_read_text_lines("${input}" ";" lines)
  set(quoted "\"((\"\"|[^\"])*)\"")
  set(number "(-?[0-9]+)")
  set(gap "[ \t]+")
  set(head "")
  set(controls "")
  foreach(line IN LISTS lines)
    string(REPLACE "<semicolon>" ";" line "${line}")
    if(line MATCHES "^DIALOG${gap}${number}${gap}${number}${gap}${number}${gap}${number}$")
      set(head "${id} DIALOG ${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}\n${head}")
    elseif(line MATCHES "^STYLE${gap}(.+)$")
      kb_rc_styles("${CMAKE_MATCH_1}" styles)
      string(APPEND head "STYLE ${styles}\n")
    elseif(line MATCHES "^CAPTION${gap}${quoted}$")
      kb_rc_string("${CMAKE_MATCH_1}" caption)
      string(APPEND head "CAPTION ${caption}\n")
    elseif(line MATCHES "^FONT${gap}${number}${gap}${quoted}$")
      kb_rc_string("${CMAKE_MATCH_2}" face)
      string(APPEND head "FONT ${CMAKE_MATCH_1}, ${face}\n")
    elseif(line MATCHES "^CONTROL${gap}${number}${gap}([A-Z]+)${gap}${quoted}${gap}${number}${gap}${number}${gap}${number}${gap}${number}(.*)$")
      # Groups: 1 id, 2 class, 3 text (4 is inside it), 5-8 the rectangle, 9 the styles.
      kb_rc_string("${CMAKE_MATCH_3}" text)
      kb_rc_styles("${CMAKE_MATCH_9}" styles)
      if(styles STREQUAL "")
        message(FATAL_ERROR "${input}: a control without styles: ${line}")
      endif()
      string(APPEND controls "  CONTROL ${text}, ${CMAKE_MATCH_1}, \"${CMAKE_MATCH_2}\", ${styles}, "
        "${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}, ${CMAKE_MATCH_7}, ${CMAKE_MATCH_8}\n")
    else()
      message(FATAL_ERROR "${input}: not a line of a dialog template: ${line}")
    endif()
  endforeach()
  if(NOT head MATCHES "DIALOG")
    message(FATAL_ERROR "${input}: no DIALOG line")
  endif()
  set(script "/* Made by the build from the dialog's text template; edit that instead. */\n${head}BEGIN\n${controls}END\n")
  kb_write_if_changed("${output}" "${script}")
endfunction()
