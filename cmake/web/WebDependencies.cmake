# The browser build's dependencies, in place of Dependencies.cmake: the
# libraries scripts/web-deps built with emscripten into the prefix VEX_WEB_DEPS,
# under the same target names the native build finds. Libraries are named by
# their full paths: emscripten's -l flags would ask for its own ports.
if(NOT VEX_WEB_DEPS)
  message(FATAL_ERROR "VEX_WEB_DEPS is not set: pass -DVEX_WEB_DEPS=<the prefix scripts/web-deps prints>")
endif()
if(NOT EXISTS "${VEX_WEB_DEPS}/.complete")
  message(FATAL_ERROR "VEX_WEB_DEPS=${VEX_WEB_DEPS} is not a complete prefix: run scripts/web-deps")
endif()

# Every library of the prefix is compiled with -pthread, and a threaded wasm
# program links only objects that are: so is every object of the tree.
add_compile_options(-pthread)
add_link_options(-pthread)

# vex_web_import(TARGET [LIBS names...] [INCLUDES dirs...] [DEFINES defs...]
#                [DEPS targets...] [LINK_OPTIONS options...])
# An imported interface target over the prefix: LIBS are file names in lib/,
# INCLUDES folders below include/ ("." for include/ itself).
function(vex_web_import target)
  cmake_parse_arguments(A "" "" "LIBS;INCLUDES;DEFINES;DEPS;LINK_OPTIONS" ${ARGN})
  set(libs)
  foreach(lib ${A_LIBS})
    set(file "${VEX_WEB_DEPS}/lib/${lib}")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${target}: ${file} is missing: run scripts/web-deps")
    endif()
    list(APPEND libs "${file}")
  endforeach()
  set(includes)
  foreach(dir ${A_INCLUDES})
    cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${VEX_WEB_DEPS}/include" NORMALIZE OUTPUT_VARIABLE dir)
    list(APPEND includes "${dir}")
  endforeach()
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_COMPILE_DEFINITIONS "${A_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${libs};${A_DEPS}"
    INTERFACE_LINK_OPTIONS "${A_LINK_OPTIONS}")
endfunction()

vex_web_import(Threads::Threads LINK_OPTIONS -pthread)

# SDL2 built outside emscripten's port calls runtime functions that the port
# otherwise pulls in; scripts/web-deps lists them in a file.
vex_web_import(SDL2::SDL2 LIBS libSDL2.a INCLUDES SDL2 .
  LINK_OPTIONS "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${VEX_WEB_DEPS}/share/emscripten/sdl2-js-functions.json")
vex_web_import(SDL2_ttf::SDL2_ttf LIBS libSDL2_ttf.a libharfbuzz.a libfreetype.a INCLUDES SDL2 DEPS SDL2::SDL2)
vex_web_import(SDL2_mixer::SDL2_mixer LIBS libSDL2_mixer.a INCLUDES SDL2 DEPS SDL2::SDL2)
vex_web_import(JPEG::JPEG LIBS libjpeg.a INCLUDES .)
# ICU reads its data file from VEX_ICU_DATA_DIR in the page's file system.
vex_web_import(ICU::data LIBS libicudata.a)
vex_web_import(ICU::uc LIBS libicuuc.a INCLUDES . DEFINES U_STATIC_IMPLEMENTATION U_CHARSET_IS_UTF8=1
  DEPS ICU::data)
vex_web_import(simdjson::simdjson LIBS libsimdjson.a INCLUDES .)
vex_web_import(PkgConfig::UTF8PROC LIBS libutf8proc.a INCLUDES . DEFINES UTF8PROC_STATIC)
vex_web_import(PkgConfig::STB LIBS libstb.a INCLUDES stb)
vex_web_import(nlohmann_json::nlohmann_json INCLUDES .)
vex_web_import(date::date INCLUDES .)
vex_web_import(CLI11::CLI11 INCLUDES .)
# spdlog is header-only by itself; fmt (external, as Debian configures spdlog) is told to be.
vex_web_import(spdlog::spdlog INCLUDES . DEFINES FMT_HEADER_ONLY)

add_library(vex_tweeny INTERFACE)
target_include_directories(vex_tweeny SYSTEM INTERFACE "${VEX_WEB_DEPS}/include")

set(VEX_FONT_REGULAR "${VEX_WEB_DEPS}/share/fonts/VexiloraSans-Regular.otf" CACHE FILEPATH "Japanese regular font")
set(VEX_FONT_BOLD "${VEX_WEB_DEPS}/share/fonts/VexiloraSans-Bold.otf" CACHE FILEPATH "Japanese bold font")
set(VEX_FONT_FALLBACK "${VEX_WEB_DEPS}/share/fonts/fallback/VexiloraSans-Fallback.otf" CACHE FILEPATH
  "The whole Japanese regular face, for characters outside the subset fonts")
file(GLOB vex_icu_data "${VEX_WEB_DEPS}/share/icu/icudt*l.dat")
set(VEX_ICU_DATA "${vex_icu_data}" CACHE FILEPATH "ICU's data file, to be placed in VEX_ICU_DATA_DIR")
# The folder of the page's file system where the ICU of the prefix opens it.
file(STRINGS "${VEX_WEB_DEPS}/share/icu/page-dir" VEX_ICU_DATA_DIR LIMIT_COUNT 1)
