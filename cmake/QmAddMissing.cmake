# cmake -D FROM=<folder> -D TO=<folder> -P QmAddMissing.cmake
# Copies every file and folder under FROM that TO lacks; a file TO already has
# is left as it is, whatever its age or content.
file(GLOB_RECURSE entries RELATIVE ${FROM} LIST_DIRECTORIES true ${FROM}/*)
list(SORT entries)   # a folder before what it holds
foreach(rel ${entries})
  if(EXISTS ${TO}/${rel} OR IS_SYMLINK ${TO}/${rel})
    continue()
  endif()
  if(IS_DIRECTORY ${FROM}/${rel})
    file(MAKE_DIRECTORY ${TO}/${rel})
  else()
    file(COPY_FILE ${FROM}/${rel} ${TO}/${rel})
  endif()
endforeach()
