# One folder of the game = one static library with an include root of its own. The root holds a
# folder named after it with a link to each of its headers and nothing else (not the folders inside
# it, which are layers of their own), so `#include "board/TorvanelScene.h"` resolves only in a
# target that depends on the board's target: an include that crosses the layers the wrong way is a
# build error, not a convention.
#
#   torvanel_layer(<target> <folder> [DEPENDS <targets>...] [SOURCES <files>...])
#
# <folder> is relative to the source root ("hud", "app/services"); without SOURCES the library is
# every .cpp directly in it. DEPENDS are public: the headers of a layer include those below it.
function(torvanel_layer target folder)
  cmake_parse_arguments(LAYER "" "" "DEPENDS;SOURCES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  # Made afresh at every configure, so a header that was removed or renamed leaves no link behind.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  if(NOT LAYER_SOURCES)
    file(GLOB LAYER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS} PRIVATE torvanel_warnings)
endfunction()
