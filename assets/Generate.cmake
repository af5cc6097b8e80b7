# Builds the game's generated assets into ${PROJECT_BINARY_DIR}/assets:
#   sprites/NAME.png  one per SVG source under assets/art (NAME keeps its folders)
#   sprites/NAME.bgra its decoded form, read at run time in place of the PNG
#   sounds/NAME.wav   the sound effects, rendered by vex_synth
#   music/NAME.wav    the music loops, rendered by vex_synth
# Each file has its own rule, so a build only redoes what changed: an edited
# SVG re-rasterises that picture alone, a rebuilt synthesiser re-renders the clips.
# The list of pictures and clips, with what each is for, is assets/art/README.md.

set(VEX_GENERATED_ASSETS_DIR ${PROJECT_BINARY_DIR}/assets)
set(vex_asset_outputs)

find_program(VEX_RSVG_CONVERT rsvg-convert)
file(GLOB_RECURSE vex_art_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/art/*.svg)
if(NOT VEX_RSVG_CONVERT)
  message(WARNING "rsvg-convert not found (package librsvg2-bin, see scripts/setup): the game's pictures will not be built")
else()
  foreach(svg IN LISTS vex_art_sources)
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR}/art ${svg})
    string(REGEX REPLACE "\\.svg$" "" name "${rel}")
    set(png "${VEX_GENERATED_ASSETS_DIR}/sprites/${name}.png")
    get_filename_component(png_dir "${png}" DIRECTORY)
    add_custom_command(OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${png_dir}"
      COMMAND ${VEX_RSVG_CONVERT} --format=png --output "${png}" "${svg}"
      DEPENDS "${svg}"
      COMMENT "Rasterising sprite ${name}"
      VERBATIM)
    list(APPEND vex_asset_outputs "${png}")
    if(EMSCRIPTEN)
      # The decoded form is read only beside the very PNG it was made from,
      # known by its modification time, which the page's preloaded files do
      # not keep: the browser decodes the PNGs.
      continue()
    endif()
    # Its decoded form beside it (NAME.bgra), which the game reads instead of
    # decoding the PNG; made again whenever the PNG is.
    set(bgra "${VEX_GENERATED_ASSETS_DIR}/sprites/${name}.bgra")
    add_custom_command(OUTPUT "${bgra}"
      COMMAND vex_sprite_cache "${png}"
      DEPENDS "${png}" vex_sprite_cache
      COMMENT "Decoding sprite ${name}"
      VERBATIM)
    list(APPEND vex_asset_outputs "${bgra}")
  endforeach()
endif()

# The clip names are those vex_synth knows (vex_synth --list prints them).
set(VEX_SOUND_NAMES
  click on off popup_open popup_close question correct wrong gameover continue bonus gameclear start coin)
set(VEX_MUSIC_NAMES Top Ranking Select Play Clear)

foreach(kind sound music)
  if(kind STREQUAL "sound")
    set(names ${VEX_SOUND_NAMES})
    set(dir ${VEX_GENERATED_ASSETS_DIR}/sounds)
  else()
    set(names ${VEX_MUSIC_NAMES})
    set(dir ${VEX_GENERATED_ASSETS_DIR}/music)
  endif()
  # The browser downloads every clip with the page: its music, the bulk of
  # the page's data, is stored as mu-law, half the size of 16-bit samples.
  set(encoding "")
  if(EMSCRIPTEN AND kind STREQUAL "music")
    set(encoding --mulaw)
  endif()
  foreach(name IN LISTS names)
    add_custom_command(OUTPUT ${dir}/${name}.wav
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND vex_synth --${kind} ${name} --out ${dir}/${name}.wav ${encoding}
      DEPENDS vex_synth
      COMMENT "Synthesising ${kind} ${name}"
      VERBATIM)
    list(APPEND vex_asset_outputs ${dir}/${name}.wav)
  endforeach()
endforeach()

add_custom_target(vex_assets ALL DEPENDS ${vex_asset_outputs})
# The browser build packs these files into its page: its link depends on them.
set_property(GLOBAL PROPERTY VEX_ASSET_OUTPUTS ${vex_asset_outputs})
