# belvik's layers, lowest first. A source belongs to one layer and may
# include headers of its own layer and the layers below, never above:
#   0 foundation  the files at the top of src/ not named below (values,
#                 readers and writers, files, styles, the prompt)
#   1 fixes       src/fixes/: where and how fixes write
#   2 rules       src/rules/: the issue interface and one file per rule
#   3 issues      src/issues/: the rule engine and the issue map
#   4 pass        the command line, collection, report, install, run, main
# CMakeLists.txt builds one static library per layer from this; run as a
# script (cmake -DBELVIK_SRC=... -DSTAMP=... -P layers.cmake) it checks the
# includes of every source and fails on an upward one.

set(BELVIK_LAYER_NAMES foundation fixes rules issues pass)

# The layer number of `path`, relative to src/.
function(belvik_layer path out)
  if(path MATCHES "^fixes/")
    set(${out} 1 PARENT_SCOPE)
  elseif(path MATCHES "^rules/")
    set(${out} 2 PARENT_SCOPE)
  elseif(path MATCHES "^issues/")
    set(${out} 3 PARENT_SCOPE)
  elseif(path MATCHES "^(cli|collect|install|report|run|main)\\.(h|cc)$")
    set(${out} 4 PARENT_SCOPE)
  else()
    set(${out} 0 PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND BELVIK_SRC)
  file(GLOB_RECURSE sources RELATIVE ${BELVIK_SRC} ${BELVIK_SRC}/*.h ${BELVIK_SRC}/*.cc)
  set(upward "")
  foreach(source ${sources})
    belvik_layer(${source} layer)
    file(STRINGS ${BELVIK_SRC}/${source} includes REGEX "^#include \"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT EXISTS ${BELVIK_SRC}/${header})
        continue()
      endif()
      belvik_layer(${header} header_layer)
      if(header_layer GREATER layer)
        list(GET BELVIK_LAYER_NAMES ${layer} from)
        list(GET BELVIK_LAYER_NAMES ${header_layer} to)
        string(APPEND upward "\n  ${source} (${from}) includes ${header} (${to})")
      endif()
    endforeach()
  endforeach()
  if(upward)
    message(FATAL_ERROR "belvik: includes that point up the layers (see linter/layers.cmake):${upward}")
  endif()
  file(TOUCH ${STAMP})
endif()
