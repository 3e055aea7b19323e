# The layer order of src/, from the bottom up, written once: the include check
# (CheckLayers.cmake) and the link graph of the libraries both derive from it, and HACKING.md
# describes it.
#
# A folder may use itself and the folders before it, except the front ends (platform/*): no
# other folder uses one, save that the scripted front end, platform/headless, is the base of
# the front ends after it.
set(RAGY_LAYERS
  platform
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
set(RAGY_SHARED_FRONT_END platform/headless)

# The folders below FOLDER that FOLDER may use, bottom first, into OUT.
function(ragy_layers_used_by folder out)
  list(FIND RAGY_LAYERS "${folder}" place)
  if(place EQUAL -1)
    message(FATAL_ERROR "${folder} has no place in the layer order (cmake/Layers.cmake)")
  endif()
  string(FIND "${folder}" "platform/" front_end)
  set(used "")
  foreach(index RANGE ${place})
    if(index EQUAL place)
      break()
    endif()
    list(GET RAGY_LAYERS ${index} below)
    string(FIND "${below}" "platform/" below_front_end)
    if(below_front_end EQUAL -1 OR (front_end EQUAL 0 AND below STREQUAL RAGY_SHARED_FRONT_END))
      list(APPEND used "${below}")
    endif()
  endforeach()
  set(${out} "${used}" PARENT_SCOPE)
endfunction()

# Links TARGET, the library of FOLDER, to the library of every folder it may use; the library
# of a folder is named ragy_ and its last name (ragy_platform, ragy_headless, ragy_state).
function(ragy_link_layer target folder)
  ragy_layers_used_by("${folder}" used)
  foreach(below IN LISTS used)
    get_filename_component(name "${below}" NAME)
    target_link_libraries(${target} PUBLIC ragy_${name})
  endforeach()
endfunction()
