# The library's floors: each folder of sources (base, driverclient, logtrace,
# registry, channel, api) is a static library tarni_FLOOR that may use only
# the floors below it, and the build refuses any other include.
#
# A floor's include path is a folder of the build tree, floors/FLOOR, that
# holds one link: FLOOR, to the floor's source folder. "channel/CanChannel.h"
# resolves through it; the floors it uses add their own folders through the
# link list. So "api/ApiState.h" does not resolve inside logtrace, whose
# path shows base, driverclient and logtrace alone, and the source folder
# itself is on no floor's path.
#
#   tarni_floor(NAME USES lower floors...
#               PORTABLE platform-free sources (also built natively)...
#               WINDOWS sources of the Windows build...)
#
# Floors are declared bottom up: a floor may name only floors declared
# before it.
function(tarni_floor name)
  cmake_parse_arguments(PARSE_ARGV 1 floor "" "" "USES;PORTABLE;WINDOWS")
  set(target tarni_${name})
  foreach(lower ${floor_USES})
    if(NOT TARGET tarni_${lower})
      message(FATAL_ERROR "floor ${name} uses ${lower}, which is not a floor below it")
    endif()
  endforeach()

  set(view ${CMAKE_BINARY_DIR}/floors/${name})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${name} SYMBOLIC)

  add_library(${target} STATIC)
  target_include_directories(${target} PUBLIC ${view})
  target_compile_options(${target} PRIVATE ${TARNI_WARNINGS})
  foreach(lower ${floor_USES})
    target_link_libraries(${target} PUBLIC tarni_${lower})
  endforeach()

  # The fuzzers build the platform-free sources of every floor once more.
  list(TRANSFORM floor_PORTABLE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(${target} PRIVATE ${floor_PORTABLE})
  set_property(GLOBAL APPEND PROPERTY TARNI_PORTABLE_SOURCES ${floor_PORTABLE})
  if(TARNI_WINDOWS)
    target_sources(${target} PRIVATE ${floor_WINDOWS})
    tarni_floor_headers(${name})
  endif()
endfunction()

# Every header of a floor compiles on its own with the floor's include path,
# so that also a header that no source of its floor includes is held to the
# floor's rule.
function(tarni_floor_headers name)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(units)
  foreach(header ${headers})
    set(unit ${CMAKE_BINARY_DIR}/floors/headers/${name}/${header}.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${name}/${header}\"\n")
    list(APPEND units ${unit})
  endforeach()
  add_library(tarni_${name}_headers OBJECT ${units})
  target_compile_options(tarni_${name}_headers PRIVATE ${TARNI_WARNINGS})
  target_link_libraries(tarni_${name}_headers PRIVATE tarni_${name})
endfunction()
