# Reads resources.txt, the one list of the module's embedded resources, and
# writes what each build needs from it: the named ids, the list of what this
# platform embeds (for the assembler table and the lookup code), the Windows
# resource script's lines and the page's assets. A line the reader does not
# understand stops the build.

# Writes `content` to `path` only when it changes, so that a reconfigure
# rebuilds nothing that did not change.
function(kb_write_if_changed path content)
  set(previous "")
  if(EXISTS "${path}")
    file(READ "${path}" previous)
  endif()
  if(NOT previous STREQUAL content)
    file(WRITE "${path}" "${content}")
  endif()
endfunction()

# Sets `result` to the lines of text file `file`, stripped, without the
# blank ones and those that start with `comment`. A semicolon in a line is
# written <semicolon>, which the caller turns back, since a list cannot
# hold one.
function(kb_read_text_lines file comment result)
  file(READ "${file}" content)
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(kept "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REPLACE "<semicolon>" ";" plain "${line}")
    string(FIND "${plain}" "${comment}" at)
    if(NOT line STREQUAL "" AND NOT at EQUAL 0)
      list(APPEND kept "${line}")
    endif()
  endforeach()
  set(${result} "${kept}" PARENT_SCOPE)
endfunction()

# Reads `list_file` into KB_RESOURCES (the ids, in the list's order) and,
# for each id, KB_RESOURCE_<id>_NAME, _GROUP (the run's name, or empty),
# _INDEX, _KIND, _READER, _FILE (a path beside the list) and _NOTE.
macro(kb_read_resource_list list_file)
  set(KB_RESOURCES "")
  kb_read_text_lines("${list_file}" "#" _kb_lines)
  get_filename_component(_kb_folder "${list_file}" DIRECTORY)
  set(_kb_names "")
  foreach(_kb_line IN LISTS _kb_lines)
    string(REPLACE "<semicolon>" ";" _kb_line "${_kb_line}")
    if(NOT _kb_line MATCHES
       "^([0-9]+)[ \t]+([A-Z][A-Z0-9_]*)(\\[([0-9]+)\\])?[ \t]+([A-Z][A-Z0-9_]*)[ \t]+([a-z]+)[ \t]+([^ \t]+)[ \t]*(.*)$")
      message(FATAL_ERROR "${list_file}: not a line of the resource list: ${_kb_line}")
    endif()
    set(_kb_id ${CMAKE_MATCH_1})
    set(_kb_name ${CMAKE_MATCH_2})
    set(_kb_index "${CMAKE_MATCH_4}")
    set(_kb_kind ${CMAKE_MATCH_5})
    set(_kb_reader ${CMAKE_MATCH_6})
    set(_kb_file ${CMAKE_MATCH_7})
    set(_kb_note "${CMAKE_MATCH_8}")
    if(_kb_id LESS 1 OR _kb_id GREATER 65535)
      message(FATAL_ERROR "${list_file}: id ${_kb_id} is not a 16-bit resource id")
    endif()
    if(_kb_id IN_LIST KB_RESOURCES)
      message(FATAL_ERROR "${list_file}: id ${_kb_id} is listed twice")
    endif()
    if(NOT _kb_reader MATCHES "^(module|dialog|carried)$")
      message(FATAL_ERROR "${list_file}: id ${_kb_id}: no such reader: ${_kb_reader}")
    endif()
    if(NOT EXISTS "${_kb_folder}/${_kb_file}")
      message(FATAL_ERROR "${list_file}: id ${_kb_id}: no file ${_kb_file}")
    endif()
    # A run's members come in order with consecutive ids, so that the code
    # can count through them from the first.
    set(_kb_group "")
    set(_kb_keys ${_kb_name})
    if(NOT _kb_index STREQUAL "")
      set(_kb_group ${_kb_name})
      set(_kb_keys "")
      if(_kb_index EQUAL 0)
        set(_kb_first_${_kb_name} ${_kb_id})
        set(_kb_keys FIRST_${_kb_name} ${_kb_name}_COUNT)
      elseif(NOT DEFINED _kb_first_${_kb_name} OR NOT _kb_count_${_kb_name} EQUAL _kb_index)
        message(FATAL_ERROR "${list_file}: ${_kb_name}[${_kb_index}] does not follow the run's previous member")
      else()
        math(EXPR _kb_expected "${_kb_first_${_kb_name}} + ${_kb_index}")
        if(NOT _kb_id EQUAL _kb_expected)
          message(FATAL_ERROR "${list_file}: ${_kb_name}[${_kb_index}] has id ${_kb_id}, not the run's next, ${_kb_expected}")
        endif()
      endif()
      math(EXPR _kb_count_${_kb_name} "${_kb_index} + 1")
    endif()
    foreach(_kb_key IN LISTS _kb_keys)
      if(_kb_key IN_LIST _kb_names)
        message(FATAL_ERROR "${list_file}: the name ${_kb_key} is given twice")
      endif()
      list(APPEND _kb_names ${_kb_key})
    endforeach()
    list(APPEND KB_RESOURCES ${_kb_id})
    set(KB_RESOURCE_${_kb_id}_NAME ${_kb_name})
    set(KB_RESOURCE_${_kb_id}_GROUP "${_kb_group}")
    set(KB_RESOURCE_${_kb_id}_INDEX "${_kb_index}")
    set(KB_RESOURCE_${_kb_id}_COUNT_OF_GROUP "")
    set(KB_RESOURCE_${_kb_id}_KIND ${_kb_kind})
    set(KB_RESOURCE_${_kb_id}_READER ${_kb_reader})
    set(KB_RESOURCE_${_kb_id}_FILE "${_kb_folder}/${_kb_file}")
    set(KB_RESOURCE_${_kb_id}_NOTE "${_kb_note}")
  endforeach()
  foreach(_kb_id IN LISTS KB_RESOURCES)
    if(KB_RESOURCE_${_kb_id}_INDEX STREQUAL "0")
      set(KB_RESOURCE_${_kb_id}_COUNT_OF_GROUP ${_kb_count_${KB_RESOURCE_${_kb_id}_NAME}})
    endif()
  endforeach()
endmacro()

# The named ids, as plain macros so that C, C++ and a resource script can
# all include them: every kind's type name, and every resource's id.
function(kb_write_resource_ids output)
  string(CONCAT text "/* Made by the build from resources/resources.txt<semicolon> edit that instead.\n"
    "   The module's resources by id, and their type names. */\n#pragma once\n\n")
  string(REPLACE "<semicolon>" ";" text "${text}")
  set(kinds "")
  foreach(id IN LISTS KB_RESOURCES)
    list(APPEND kinds ${KB_RESOURCE_${id}_KIND})
  endforeach()
  list(REMOVE_DUPLICATES kinds)
  foreach(kind IN LISTS kinds)
    string(APPEND text "#define ${kind}_RESOURCE_TYPE \"${kind}\"\n")
  endforeach()
  string(APPEND text "\n")
  foreach(id IN LISTS KB_RESOURCES)
    set(name ${KB_RESOURCE_${id}_NAME})
    set(note "${KB_RESOURCE_${id}_NOTE}")
    if(KB_RESOURCE_${id}_GROUP STREQUAL "")
      string(APPEND text "#define ${name} ${id} /* ${note} */\n")
    else()
      if(KB_RESOURCE_${id}_INDEX EQUAL 0)
        string(APPEND text "#define FIRST_${name} ${id}\n"
          "#define ${name}_COUNT ${KB_RESOURCE_${id}_COUNT_OF_GROUP}\n")
      endif()
      string(APPEND text "/* ${name} ${KB_RESOURCE_${id}_INDEX}, ${id}: ${note} */\n")
    endif()
  endforeach()
  kb_write_if_changed("${output}" "${text}")
endfunction()

# The ids of what the build for `platform` (windows, posix or web) embeds:
# the page is no library another host loads and has no settings dialog, so
# it holds only what the module reads.
function(kb_embedded_resources platform result)
  set(ids "")
  foreach(id IN LISTS KB_RESOURCES)
    if(NOT platform STREQUAL "web" OR KB_RESOURCE_${id}_READER STREQUAL "module")
      list(APPEND ids ${id})
    endif()
  endforeach()
  set(${result} "${ids}" PARENT_SCOPE)
endfunction()

# The file to embed for resource `id`: a dialog's template is filled in
# (the product web page's address) into the build folder first.
function(kb_resource_file id result)
  set(file "${KB_RESOURCE_${id}_FILE}")
  if(KB_RESOURCE_${id}_KIND STREQUAL "DIALOG")
    get_filename_component(name "${file}" NAME)
    configure_file("${file}" "${CMAKE_CURRENT_BINARY_DIR}/configured/${name}" @ONLY)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/configured/${name}")
  endif()
  set(${result} "${file}" PARENT_SCOPE)
endfunction()

# Writes `output`, a line for each resource that `platform` embeds, made by
# the function named `line` (called with the id, the file, and the names of
# the line's and the read file's variables). Sets `files` to the files read.
function(kb_write_resource_lines output platform line files)
  set(text "/* Made by the build from resources/resources.txt; edit that instead. */\n")
  set(paths "")
  kb_embedded_resources(${platform} ids)
  foreach(id IN LISTS ids)
    kb_resource_file(${id} file)
    cmake_language(CALL ${line} ${id} "${file}" entry path)
    string(APPEND text "${entry}\n")
    list(APPEND paths "${path}")
  endforeach()
  kb_write_if_changed("${output}" "${text}")
  set(${files} "${paths}" PARENT_SCOPE)
endfunction()

# What `platform` embeds, as lines of
#   KB_EMBEDDED_RESOURCE(kind, id, symbol, "file")
# over which the assembler table, the lookup code and the page's embedding
# define the macro. Sets `files` to the files embedded.
function(kb_embedded_line id file entry path)
  set(${entry} "KB_EMBEDDED_RESOURCE(${KB_RESOURCE_${id}_KIND}, ${id}, kb_resource_${id}, \"${file}\")" PARENT_SCOPE)
  set(${path} "${file}" PARENT_SCOPE)
endfunction()
function(kb_write_embedded_list output platform files)
  kb_write_resource_lines("${output}" ${platform} kb_embedded_line paths)
  set(${files} "${paths}" PARENT_SCOPE)
endfunction()

# The Windows resource script's lines for every resource it embeds; a
# dialog's template is translated into a DIALOG statement (dialog_rc.cmake).
# Sets `files` to the files the script reads.
include(${CMAKE_CURRENT_LIST_DIR}/dialog_rc.cmake)
function(kb_resource_script_line id file entry path)
  if(KB_RESOURCE_${id}_KIND STREQUAL "DIALOG")
    set(script "${CMAKE_CURRENT_BINARY_DIR}/dialog-${id}.rc")
    kb_write_dialog_rc("${file}" "${script}" ${id})
    set(${entry} "#include \"${script}\"" PARENT_SCOPE)
    set(${path} "${script}" PARENT_SCOPE)
  else()
    set(${entry} "${id} ${KB_RESOURCE_${id}_KIND} \"${file}\"" PARENT_SCOPE)
    set(${path} "${file}" PARENT_SCOPE)
  endif()
endfunction()
function(kb_write_resource_script output files)
  kb_write_resource_lines("${output}" windows kb_resource_script_line paths)
  set(${files} "${paths}" PARENT_SCOPE)
endfunction()
