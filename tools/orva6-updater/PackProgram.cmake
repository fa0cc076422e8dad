# Packs the built program as the next version, and the updater, the way the update server
# publishes them: packages, descriptors with their SHA-256. service-stub serves the folder
# (--program-packages) so that ./run can show a real self-update.
#   cmake -DPROGRAM=... -DUPDATER=... -DVERSION=6.0.0 -DOUT=dir [-DSTRIP=strip] -P PackProgram.cmake
foreach(v PROGRAM UPDATER VERSION OUT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "PackProgram.cmake: ${v} is not set")
  endif()
endforeach()

string(REPLACE "." ";" parts "${VERSION}")
list(LENGTH parts n)
while(n LESS 4)
  list(APPEND parts 0)
  list(LENGTH parts n)
endwhile()
list(SUBLIST parts 0 4 parts)
list(JOIN parts "." current)
list(GET parts 3 last)
math(EXPR last "${last} + 1")
list(REMOVE_AT parts 3)
list(APPEND parts ${last})
list(JOIN parts "." next)

# name: file name inside the package; version: what its ".version" beside it says.
function(pack exe name version zip)
  set(stage "${OUT}/stage-${name}")
  file(REMOVE_RECURSE "${stage}")
  file(MAKE_DIRECTORY "${stage}")
  file(COPY_FILE "${exe}" "${stage}/${name}")
  if(STRIP)
    execute_process(COMMAND "${STRIP}" "${stage}/${name}" RESULT_VARIABLE r)
  endif()
  file(CHMOD "${stage}/${name}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  file(WRITE "${stage}/${name}.version" "${version}\n")
  file(REMOVE "${OUT}/${zip}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUT}/${zip}" --format=zip "${name}" "${name}.version"
                  WORKING_DIRECTORY "${stage}" RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "PackProgram.cmake: could not write ${zip}")
  endif()
  file(REMOVE_RECURSE "${stage}")
endfunction()

file(GLOB old "${OUT}/*.zip")
if(old)
  file(REMOVE ${old})
endif()
pack("${PROGRAM}" orva6 "${next}" "orva6-${next}.zip")
pack("${UPDATER}" orva6-updater "${current}" "orva6-updater-${current}.zip")
file(SHA256 "${OUT}/orva6-${next}.zip" program_hash)
file(SHA256 "${OUT}/orva6-updater-${current}.zip" updater_hash)
file(WRITE "${OUT}/update_Orva6.json"
     "{\"fileName\":\"orva6-${next}.zip\",\"versao\":\"${next}\",\"sha256\":\"${program_hash}\"}\n")
file(WRITE "${OUT}/autoupdate.json"
     "{\"fileName\":\"orva6-updater-${current}.zip\",\"versao\":\"${current}\",\"sha256\":\"${updater_hash}\"}\n")
