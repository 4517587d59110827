# Shared compile settings for every Railslide target.
include(${CMAKE_CURRENT_LIST_DIR}/library_graph.cmake)

if(RAILSLIDE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(railslide_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wconversion -Wno-sign-conversion)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports impossible overlaps inside libstdc++'s string concatenation at -O2.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(RAILSLIDE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# railslide_library(name SOURCES ... [USES ...])
# A folder's library and the libraries it uses. Every object of the library is linked into a
# small check program against USES alone, so a folder that calls into one it does not name fails
# to link here rather than only when some program happens to link both.
function(railslide_library name)
  cmake_parse_arguments(L "" "" "SOURCES;USES" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  railslide_defaults(${name})
  target_link_libraries(${name} PUBLIC ${L_USES})
  foreach(used IN LISTS L_USES)
    if(used MATCHES "^railslide_")
      set_property(GLOBAL APPEND PROPERTY RAILSLIDE_LIBRARY_EDGES "${name}:${used}")
    endif()
  endforeach()
  add_executable(${name}_links ${PROJECT_SOURCE_DIR}/cmake/link_check.cpp)
  target_link_options(${name}_links PRIVATE
    -Wl,--whole-archive $<TARGET_FILE:${name}> -Wl,--no-whole-archive)
  target_link_libraries(${name}_links PRIVATE ${name})
endfunction()

if(RAILSLIDE_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# railslide_test(NAME name LABEL label SOURCES ... LIBS ...)
function(railslide_test)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  railslide_defaults(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME} PROPERTIES LABELS ${T_LABEL} DISCOVERY_TIMEOUT 30)
endfunction()

# After every folder is added: the graph of USES lists, written out and refused with a cycle.
function(railslide_library_graph)
  get_property(edges GLOBAL PROPERTY RAILSLIDE_LIBRARY_EDGES)
  list(SORT edges)
  string(REPLACE ";" "\n" text "${edges}")
  file(WRITE ${PROJECT_BINARY_DIR}/library_graph.txt "${text}\n")
  railslide_graph_check("${edges}" cycle)
  if(cycle)
    message(FATAL_ERROR "the libraries' USES lists form a cycle: ${cycle}")
  endif()
  message(STATUS "library graph (no cycle), one \"library:used\" a line: "
    "${PROJECT_BINARY_DIR}/library_graph.txt")
endfunction()
