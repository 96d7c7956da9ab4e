# One folder of the game = one static library with an include root of its own. The root holds
# nothing but a link named after the folder, so `#include "board/TorvanelScene.h"` resolves only in
# a target that depends on the board's target: an include that crosses the layers the wrong way is
# a build error, not a convention.
#
#   torvanel_layer(<target> <folder> [DEPENDS <targets>...] [SOURCES <files>...])
#
# <folder> is relative to the source root ("hud", "app/services"); without SOURCES the library is
# every .cpp directly in it. DEPENDS are public: the headers of a layer include those below it.
function(torvanel_layer target folder)
  cmake_parse_arguments(LAYER "" "" "DEPENDS;SOURCES" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  if(NOT LAYER_SOURCES)
    file(GLOB LAYER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  add_library(${target} STATIC ${LAYER_SOURCES})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS} PRIVATE torvanel_warnings)
endfunction()
