# Writes the page directory OUT from the built program in BUILT and the page's
# sources in SOURCE (run by the build, app/Browser.cmake):
#   vexilora.HASH.js, .wasm, .data and vexilora.worker.HASH.js, HASH being
#     the first 12 hex digits of the file's SHA-256, so that a file's name
#     changes with its content and it can be cached for ever;
#   index.html (naming those), manifest.webmanifest, icon-192.png and
#     icon-512.png (rasterised from the game's heart icon in ART);
#   NAME.gz, and NAME.br when BROTLI is set, beside every file above 1 KB.
foreach(var BUILT SOURCE ART OUT RSVG_CONVERT GZIP)
  if(NOT ${var})
    message(FATAL_ERROR "WritePage.cmake: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

# name in the build -> placeholder in index.html, and where the hash goes.
set(outputs)
foreach(entry "vexilora.js|VEX_JS|vexilora.@HASH@.js"
              "vexilora.wasm|VEX_WASM|vexilora.@HASH@.wasm"
              "vexilora.data|VEX_DATA|vexilora.@HASH@.data"
              "vexilora.worker.js|VEX_WORKER|vexilora.worker.@HASH@.js")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 built)
  list(GET parts 1 placeholder)
  list(GET parts 2 pattern)
  if(NOT EXISTS ${BUILT}/${built})
    message(FATAL_ERROR "WritePage.cmake: ${BUILT}/${built} is missing")
  endif()
  file(SHA256 ${BUILT}/${built} hash)
  string(SUBSTRING ${hash} 0 12 HASH)
  string(CONFIGURE "${pattern}" name @ONLY)
  file(COPY_FILE ${BUILT}/${built} ${OUT}/${name})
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
  if(bytes LESS_EQUAL 1024)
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
