# Writes the page directory OUT from the built program in BUILT and the page's
# sources in SOURCE (run by the build, app/Browser.cmake):
#   vexilora.HASH.js, .wasm, .data and vexilora.worker.HASH.js, HASH being
#     the first 12 hex digits of the file's SHA-256, so that a file's name
#     changes with its content and it can be cached for ever;
#   fallback.HASH.otf, the font file FALLBACK_FONT, which the page fetches
#     only when the game meets a character its preloaded fonts lack (it comes
#     with its .gz and .br copies, made once by the build);
#   index.html (naming those), manifest.webmanifest, icon-192.png and
#     icon-512.png (rasterised from the game's heart icon in ART);
#   NAME.gz, and NAME.br when BROTLI is set, beside every file above 1 KB
#     (those of a file that came compressed copied).
foreach(var BUILT SOURCE ART OUT RSVG_CONVERT GZIP FALLBACK_FONT)
  if(NOT ${var})
    message(FATAL_ERROR "WritePage.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# file -> placeholder in index.html, and where the hash goes.
set(outputs)
set(precompressed)
foreach(entry "${BUILT}/vexilora.js|VEX_JS|vexilora.@HASH@.js"
              "${BUILT}/vexilora.wasm|VEX_WASM|vexilora.@HASH@.wasm"
              "${BUILT}/vexilora.data|VEX_DATA|vexilora.@HASH@.data"
              "${BUILT}/vexilora.worker.js|VEX_WORKER|vexilora.worker.@HASH@.js"
              "${FALLBACK_FONT}|VEX_FALLBACK_FONT|fallback.@HASH@.otf")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 source)
  list(GET parts 1 placeholder)
  list(GET parts 2 pattern)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "WritePage.cmake: ${source} is missing")
  endif()
  file(SHA256 ${source} hash)
  string(SUBSTRING ${hash} 0 12 HASH)
  string(CONFIGURE "${pattern}" name @ONLY)
  file(COPY_FILE ${source} ${OUT}/${name})
  foreach(suffix .gz .br)
    if(EXISTS ${source}${suffix})
      file(COPY_FILE ${source}${suffix} ${OUT}/${name}${suffix})
      list(APPEND precompressed ${name})
    endif()
  endforeach()
  set(${placeholder} ${name})
  list(APPEND outputs ${name})
endforeach()

configure_file(${SOURCE}/index.html ${OUT}/index.html @ONLY)
file(COPY_FILE ${SOURCE}/manifest.webmanifest ${OUT}/manifest.webmanifest)
list(APPEND outputs index.html manifest.webmanifest)

# The heart on the game's sky colour, with room around it for the round and
# square masks of home screens.
foreach(size 192 512)
  math(EXPR inner "${size} * 5 / 8")
  math(EXPR margin "(${size} - ${inner}) / 2")
  execute_process(
    COMMAND ${RSVG_CONVERT} --format=png --width=${inner} --height=${inner}
      --page-width=${size} --page-height=${size} --left=${margin} --top=${margin}
      "--background-color=#FFE3F0" --output ${OUT}/icon-${size}.png ${ART}/icons/heart.svg
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "WritePage.cmake: cannot rasterise icon-${size}.png")
  endif()
  list(APPEND outputs icon-${size}.png)
endforeach()

foreach(name IN LISTS outputs)
  file(SIZE ${OUT}/${name} bytes)
  list(FIND precompressed ${name} copied)
  if(bytes LESS_EQUAL 1024 OR copied GREATER_EQUAL 0)
    continue()
  endif()
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${OUT}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "WritePage.cmake: cannot compress ${name}")
  endif()
  if(BROTLI)
    execute_process(COMMAND ${BROTLI} -q 11 -k -f ${OUT}/${name} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "WritePage.cmake: cannot compress ${name} with brotli")
    endif()
  endif()
endforeach()
