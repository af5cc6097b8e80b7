# Every dependency is a Debian package installed by scripts/setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(simdjson CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(JPEG REQUIRED)
find_package(date CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc)

pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# tweeny is header-only and ships no package file.
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
add_library(vex_tweeny INTERFACE)
target_include_directories(vex_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(VEX_FONT_REGULAR /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc CACHE FILEPATH "Japanese regular font")
set(VEX_FONT_BOLD /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc CACHE FILEPATH "Japanese bold font")
