# The game for the browser: vexilora.js with its .wasm, worker and .data (the
# assets and fonts, preloaded into the page's file system), then the page
# directory ${PROJECT_BINARY_DIR}/web written from them, the fallback font
# (not preloaded: the page fetches it when a character needs it) and web/
# (see web/WritePage.cmake).
set(web_dir ${PROJECT_SOURCE_DIR}/web)
add_executable(vexilora
  AppOptions.cpp DemoBehaviours.cpp GameEnvironment.cpp BrowserMain.cpp)
target_link_libraries(vexilora PRIVATE vexilora_game engine CLI11::CLI11)
target_compile_definitions(vexilora PRIVATE
  VEX_ASSETS_DIR="${VEX_BROWSER_ASSETS_DIR}"
  VEX_GENERATED_ASSETS_DIR="${VEX_BROWSER_GENERATED_ASSETS_DIR}")
vex_warnings(vexilora)
add_dependencies(vexilora vex_assets)

get_filename_component(regular_name "${VEX_FONT_REGULAR}" NAME)
get_filename_component(bold_name "${VEX_FONT_BOLD}" NAME)
get_filename_component(icu_data_name "${VEX_ICU_DATA}" NAME)
set(preloaded
  "${PROJECT_SOURCE_DIR}/assets/layouts@${VEX_BROWSER_ASSETS_DIR}/layouts"
  "${PROJECT_SOURCE_DIR}/assets/text@${VEX_BROWSER_ASSETS_DIR}/text"
  "${PROJECT_BINARY_DIR}/assets/sprites@${VEX_BROWSER_GENERATED_ASSETS_DIR}/sprites"
  "${PROJECT_BINARY_DIR}/assets/sounds@${VEX_BROWSER_GENERATED_ASSETS_DIR}/sounds"
  "${PROJECT_BINARY_DIR}/assets/music@${VEX_BROWSER_GENERATED_ASSETS_DIR}/music"
  "${VEX_FONT_REGULAR}@${VEX_BROWSER_FONT_DIR}/${regular_name}"
  "${VEX_FONT_BOLD}@${VEX_BROWSER_FONT_DIR}/${bold_name}"
  "${VEX_ICU_DATA}@${VEX_ICU_DATA_DIR}/${icu_data_name}")
set(preload_options)
foreach(entry IN LISTS preloaded)
  list(APPEND preload_options "SHELL:--preload-file \"${entry}\"")
endforeach()

target_link_options(vexilora PRIVATE
  ${preload_options}
  "SHELL:--pre-js ${web_dir}/vexilora-glue.js"
  # Memory grows as the game needs it; the threads' shared memory then makes
  # JavaScript's access to it a little slower, which emcc warns of.
  -sALLOW_MEMORY_GROWTH=1
  -Wno-pthreads-mem-growth
  -sPTHREAD_POOL_SIZE=4
  -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web,worker
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[ccall,FS,IDBFS,addRunDependency,removeRunDependency]")
# The preloaded files are packed at link time: a changed one links again.
get_property(generated_assets GLOBAL PROPERTY VEX_ASSET_OUTPUTS)
file(GLOB_RECURSE source_assets CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/assets/layouts/* ${PROJECT_SOURCE_DIR}/assets/text/*)
set_property(TARGET vexilora APPEND PROPERTY LINK_DEPENDS
  ${web_dir}/vexilora-glue.js ${generated_assets} ${source_assets}
  ${VEX_FONT_REGULAR} ${VEX_FONT_BOLD} ${VEX_ICU_DATA})

find_program(VEX_GZIP gzip REQUIRED)
find_program(VEX_BROTLI brotli)

# The fallback font with its compressed copies, made once (brotli takes the
# better part of a minute over its 11 MB) and copied into the page directory.
set(fallback_font ${PROJECT_BINARY_DIR}/fallback-font/fallback.otf)
set(fallback_outputs ${fallback_font} ${fallback_font}.gz)
set(fallback_brotli)
if(VEX_BROTLI)
  list(APPEND fallback_outputs ${fallback_font}.br)
  set(fallback_brotli COMMAND ${VEX_BROTLI} -q 11 -k -f ${fallback_font})
endif()
add_custom_command(OUTPUT ${fallback_outputs}
  COMMAND ${CMAKE_COMMAND} -E copy ${VEX_FONT_FALLBACK} ${fallback_font}
  COMMAND ${VEX_GZIP} -9 -n -k -f ${fallback_font}
  ${fallback_brotli}
  DEPENDS ${VEX_FONT_FALLBACK}
  COMMENT "Compressing the fallback font"
  VERBATIM)

# The page directory, written again whenever the program or the page's
# sources change.
file(GLOB page_sources CONFIGURE_DEPENDS ${web_dir}/*)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/web/index.html
  COMMAND ${CMAKE_COMMAND}
    -DBUILT=$<TARGET_FILE_DIR:vexilora>
    -DSOURCE=${web_dir}
    -DART=${PROJECT_SOURCE_DIR}/assets/art
    -DOUT=${PROJECT_BINARY_DIR}/web
    -DRSVG_CONVERT=${VEX_RSVG_CONVERT}
    -DGZIP=${VEX_GZIP}
    -DBROTLI=${VEX_BROTLI}
    -DFALLBACK_FONT=${fallback_font}
    -P ${web_dir}/WritePage.cmake
  DEPENDS vexilora ${page_sources} ${fallback_outputs}
  COMMENT "Writing the page directory web/"
  VERBATIM)
add_custom_target(vex_web_page ALL DEPENDS ${PROJECT_BINARY_DIR}/web/index.html)
