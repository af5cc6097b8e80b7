# Checks the layering of the game's folders: a file may include the headers
# of its own folder and of the folders before it in LAYERS, never of one
# after it, except for the pairs "FROM>TO" listed in ALLOWED. The files at
# the root of GAME_DIR (the setup that registers every screen) may include
# any folder.
#
#   cmake -DGAME_DIR=/abs/game "-DLAYERS=foundation;server;..." "-DALLOWED=play>progression" -P CheckLayers.cmake
cmake_minimum_required(VERSION 3.20)

file(GLOB_RECURSE files RELATIVE ${GAME_DIR} ${GAME_DIR}/*.h ${GAME_DIR}/*.cpp)
set(failures "")
foreach(file IN LISTS files)
  string(FIND "${file}" "/" slash)
  if(slash EQUAL -1)
    continue()
  endif()
  string(SUBSTRING "${file}" 0 ${slash} from)
  list(FIND LAYERS ${from} fromRank)
  if(fromRank EQUAL -1)
    list(APPEND failures "${file}: the folder ${from} has no place in the layers")
    continue()
  endif()
  file(STRINGS ${GAME_DIR}/${file} includes REGEX "^#include \"game/[^/\"]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"game/([^/\"]+)/.*" "\\1" to "${line}")
    list(FIND LAYERS ${to} toRank)
    if(toRank EQUAL -1)
      list(APPEND failures "${file}: includes the folder ${to}, which has no place in the layers")
    elseif(toRank GREATER fromRank AND NOT "${from}>${to}" IN_LIST ALLOWED)
      list(APPEND failures "${file}: ${from} includes ${to}, a folder above it")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files keep the layers")
