# The layer order of src/, from the bottom up, written once: the include check
# (CheckLayers.cmake) and the link graph of the libraries both derive from it, and HACKING.md
# describes it.
#
# A folder may use itself and the folders before it, except the front end side of the platform:
# the front ends (RAGY_FRONT_ENDS) use no other front end, and no folder but a front end uses
# them or the room they share, platform/shared (RAGY_SHARED_FRONT_END).
set(RAGY_LAYERS
  platform/host
  platform/machine
  platform/shared
  platform/headless
  platform/window
  platform/terminal
  platform/web
  state
  screen
  input
  scores
  game
  shell)
set(RAGY_SHARED_FRONT_END platform/shared)
set(RAGY_FRONT_ENDS platform/headless platform/window platform/terminal platform/web)

# The folders below FOLDER that FOLDER may use, bottom first, into OUT.
function(ragy_layers_used_by folder out)
  list(FIND RAGY_LAYERS "${folder}" place)
  if(place EQUAL -1)
    message(FATAL_ERROR "${folder} has no place in the layer order (cmake/Layers.cmake)")
  endif()
  set(used "")
  foreach(index RANGE ${place})
    if(index EQUAL place)
      break()
    endif()
    list(GET RAGY_LAYERS ${index} below)
    if(below IN_LIST RAGY_FRONT_ENDS)
      continue()
    endif()
    if(below STREQUAL RAGY_SHARED_FRONT_END AND NOT folder IN_LIST RAGY_FRONT_ENDS)
      continue()
    endif()
    list(APPEND used "${below}")
  endforeach()
  set(${out} "${used}" PARENT_SCOPE)
endfunction()

# Links TARGET, the library of FOLDER, to the library of every folder it may use; the library
# of a folder is named ragy_ and its last name (ragy_host, ragy_machine, ragy_shared, ragy_state).
function(ragy_link_layer target folder)
  ragy_layers_used_by("${folder}" used)
  foreach(below IN LISTS used)
    get_filename_component(name "${below}" NAME)
    target_link_libraries(${target} PUBLIC ragy_${name})
  endforeach()
endfunction()
