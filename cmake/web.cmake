# The browser build (Emscripten): libraries from scripts/web.sh's cache, shims for the older libc++,
# and the link settings of the page's .js, .wasm and .data files.

set(RAILSLIDE_WEB_LIBS "" CACHE PATH "Folder of the libraries scripts/web.sh built for the browser")
if(NOT EXISTS "${RAILSLIDE_WEB_LIBS}/lib/cmake/SDL2")
  message(FATAL_ERROR "RAILSLIDE_WEB_LIBS (${RAILSLIDE_WEB_LIBS}) holds no browser libraries; build with scripts/web.sh")
endif()
list(APPEND CMAKE_PREFIX_PATH "${RAILSLIDE_WEB_LIBS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${RAILSLIDE_WEB_LIBS}")

# Debian's emscripten has libc++ 13: coroutines only as the experimental names, no float from_chars.
set(RAILSLIDE_COMPAT_DIR ${PROJECT_SOURCE_DIR}/engine/core/compat)
add_compile_options(-fcoroutines-ts -Wno-deprecated-experimental-coroutine)
# A phone downloads every byte before the first frame, and the frame's cost is the GPU's: the
# game is built for size (an eighth less to download), across files, except the solver, whose search
# is the one place the browser's CPU is the limit (railslide_web_source_settings).
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
add_compile_options(-flto)
add_link_options(-Os -flto)
# The browser compiles each function on its first call, at a cost of its own besides the code's:
# small functions inlined where they are called leave a fifth fewer to compile before the first
# frame, in a smaller download.
add_link_options("-sBINARYEN_EXTRA_PASSES=--always-inline-max-function-size=6,--inlining-optimizing")
# Function names in the .wasm for a browser's profiler (a bigger download: never for release).
option(RAILSLIDE_WEB_PROFILING "Keep function names in the browser build, for profiling" OFF)
if(RAILSLIDE_WEB_PROFILING)
  add_link_options(--profiling-funcs)
endif()
include_directories(BEFORE SYSTEM ${RAILSLIDE_COMPAT_DIR}/libcxx13 ${RAILSLIDE_WEB_LIBS}/include)
# Exceptions carry the no-thread fallback of the music, and are compiled in only where they
# are caught: everywhere, they cost 3 % of the download and a wrapper around every call that
# might throw (JSON is read by events, and the options by hand, without them: the level file's
# reading took an eighth of the start-up with them).
add_link_options(-fexceptions)
# Called once every folder is added: the settings of particular files and libraries.
function(railslide_web_source_settings)
  foreach(file audio/music_loader.cpp)
    get_filename_component(folder ${file} DIRECTORY)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}
      PROPERTIES COMPILE_OPTIONS -fexceptions)
  endforeach()
  target_compile_options(railslide_board PRIVATE -O3)
endfunction()

# Header-only packages: Debian's headers through the cache's links, without the host's include folder.
foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
endforeach()
set(nlohmann_json_FOUND TRUE)
set(CLI11_FOUND TRUE)
# find_package(X) in the subsystem folders finds these stand-ins.
file(WRITE ${CMAKE_BINARY_DIR}/web-packages/nlohmann_json/nlohmann_jsonConfig.cmake "")
file(WRITE ${CMAKE_BINARY_DIR}/web-packages/CLI11/CLI11Config.cmake "")
set(nlohmann_json_DIR ${CMAKE_BINARY_DIR}/web-packages/nlohmann_json CACHE PATH "" FORCE)
set(CLI11_DIR ${CMAKE_BINARY_DIR}/web-packages/CLI11 CACHE PATH "" FORCE)

# Emscripten's own SDL2 entry would ask for its port, which Debian's frozen cache cannot build.
set(SDL2_DIR ${RAILSLIDE_WEB_LIBS}/lib/cmake/SDL2 CACHE PATH "" FORCE)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
# The names the desktop build's pkg-config look-ups give these libraries.
add_library(PkgConfig::SDL2_TTF INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::SDL2_TTF INTERFACE SDL2_ttf::SDL2_ttf-static)
# WebGL 2 is GL ES 3.0: a small header stands in for libepoxy.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::EPOXY INTERFACE ${RAILSLIDE_COMPAT_DIR}/webgl)

# The page, its files, and the fonts cut to the characters the game draws. The site folder holds
# only what is served; the build's own files stay outside it.
set(RAILSLIDE_WEB_SITE ${CMAKE_BINARY_DIR}/site)
function(railslide_web_program target)
  set(out ${RAILSLIDE_WEB_SITE})
  set(fonts ${CMAKE_BINARY_DIR}/web-fonts)
  set(text_files)
  foreach(dir app content menu flow rider devtools ads presentation board progress engine/ui)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND text_files ${found})
  endforeach()
  # The translations bring their own letters (Cyrillic, Polish, ...).
  file(GLOB catalogues CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/po/*.po)
  list(APPEND text_files ${catalogues})
  add_custom_command(OUTPUT ${fonts}/DejaVuSans.ttf ${fonts}/DejaVuSans-Bold.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${fonts}
    COMMAND sh ${PROJECT_SOURCE_DIR}/web/subset_fonts.sh ${fonts} ${text_files}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/subset_fonts.sh ${text_files}
    COMMENT "Cutting the fonts to the characters the game draws")
  add_custom_target(${target}_fonts DEPENDS ${fonts}/DejaVuSans.ttf ${fonts}/DejaVuSans-Bold.ttf)
  add_dependencies(${target} ${target}_fonts)

  set(funcs ${CMAKE_BINARY_DIR}/web-funcs.json)
  # SDL's audio resumes the browser's audio context through these.
  file(WRITE ${funcs} "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME railslide SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${out})
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    # The renderer needs only WebGL 2 itself; turning on every extension the browser offers cost
    # up to a quarter of a second before the first frame on software rendering.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sENVIRONMENT=web -sMODULARIZE=0 -sEXIT_RUNTIME=0 -lidbfs.js
    # ccall: the page opens a level code in the running game (railslide_open_code).
    -sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,ENV,addRunDependency,removeRunDependency,ccall]
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs}"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content/levels/levels.json@/content/levels/levels.json"
    "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
    "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/content/levels/levels.json
    ${fonts}/DejaVuSans.ttf ${fonts}/DejaVuSans-Bold.ttf)
  # The page and the offline pieces sit beside the program.
  set(page_files)
  set(copies
    web/index.html index.html
    web/manifest.webmanifest manifest.webmanifest data/${RAILSLIDE_APP_ID}.svg icon.svg
    LICENSE LICENSE.txt NOTICES NOTICES.txt)
  while(copies)
    list(POP_FRONT copies from to)
    add_custom_command(OUTPUT ${out}/${to}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${from} ${out}/${to}
      DEPENDS ${PROJECT_SOURCE_DIR}/${from})
    list(APPEND page_files ${out}/${to})
  endwhile()
  # The page's script carries its notices from before the game runs in every catalogue's language.
  add_custom_command(OUTPUT ${out}/railslide_page.js
    COMMAND python3 ${PROJECT_SOURCE_DIR}/web/page_texts.py ${PROJECT_SOURCE_DIR}/web/railslide_page.js
      ${PROJECT_SOURCE_DIR}/po ${out}/railslide_page.js
    DEPENDS ${PROJECT_SOURCE_DIR}/web/page_texts.py ${PROJECT_SOURCE_DIR}/web/railslide_page.js ${catalogues})
  list(APPEND page_files ${out}/railslide_page.js)
  foreach(size 192 512)
    railslide_icon_png(${size} ${out}/icon-${size}.png)
    list(APPEND page_files ${out}/icon-${size}.png)
  endforeach()
  # The offline worker names the build it serves: a new build installs as a new version.
  set(served ${out}/railslide.js ${out}/railslide.wasm ${out}/railslide.data ${page_files})
  add_custom_command(OUTPUT ${out}/service_worker.js
    COMMAND python3 ${PROJECT_SOURCE_DIR}/web/stamp_worker.py ${PROJECT_SOURCE_DIR}/web/service_worker.js
      ${out}/service_worker.js ${served}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/web/stamp_worker.py ${PROJECT_SOURCE_DIR}/web/service_worker.js
      ${page_files})
  add_custom_target(${target}_page ALL DEPENDS ${page_files} ${out}/service_worker.js)
  # After the page and the program, every build: the script redoes only what changed.
  add_custom_target(${target}_precompressed ALL
    COMMAND sh ${PROJECT_SOURCE_DIR}/web/precompress.sh ${out}
    COMMENT "Compressed copies of the site's large files")
  add_dependencies(${target}_precompressed ${target} ${target}_page)
endfunction()
