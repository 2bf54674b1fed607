# One static library per src/ folder (or per group of folders, DIRS), its
# sources picked up by a glob so that adding a file needs no edit here (re-run
# cmake after adding one).
function(qm_module name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(all "")
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui)
    list(APPEND all ${found})
  endforeach()
  set(srcs ${all})
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|ui)$")
  if(srcs)
    add_library(qm_${name} STATIC ${all})
    # A new Q_OBJECT header must rerun moc, which the Ninja moc step does not
    # notice by itself: when the file list changes, its timestamp goes.
    set(listfile ${CMAKE_CURRENT_BINARY_DIR}/qm_${name}_sources.txt)
    set(previous "")
    if(EXISTS ${listfile})
      file(READ ${listfile} previous)
    endif()
    if(NOT previous STREQUAL "${all}")
      file(WRITE ${listfile} "${all}")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/qm_${name}_autogen/timestamp)
    endif()
    target_include_directories(qm_${name} PUBLIC ${ARG_DIRS})
    target_link_libraries(qm_${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder without code yet still takes its place in the chain.
    add_library(qm_${name} INTERFACE)
    target_include_directories(qm_${name} INTERFACE ${ARG_DIRS})
    target_link_libraries(qm_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every tests/<folder>/tst_*.cpp is one QtTest program registered with CTest.
function(qm_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} qm_testsupport Qt6::Test)
    add_test(NAME ${folder}/${name} COMMAND ${name})
    set_tests_properties(${folder}/${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QM_SHIPPED_APP=${QM_SHIPPED_DIR};${QM_SANITIZE_ENV}"
      TIMEOUT ${QM_TEST_TIMEOUT})
  endforeach()
endfunction()

# A file of the program folder goes first into the pristine shipped folder,
# then from there into the program folder; rel is its path inside either.
# qm_ship_file takes a file of the source tree; qm_ship_built one that another
# command of the same folder writes as its OUTPUT ${QM_SHIPPED_DIR}/rel.
# qm_shipped_files lists the copies the folder's shipped files make, for the
# target that builds them.
#
# Files that a run of the program writes belong to the pharmacy: no build may
# overwrite them, so the program folder gets such a file only where it lacks
# it (qm_add_missing_files), never through a rule that follows the shipped
# copy. Every other shipped file is the program's own and follows the build;
# qm_program_files lists those for the install.
set(QM_PHARMACY_PATHS "^(Qmdb\\.dtd|Config\\.xml|Qmxml/|Log/|Excel/|[0-9]+/)")

function(qm_ship_built rel)
  set_property(GLOBAL APPEND PROPERTY QM_APP_FILES_${CMAKE_CURRENT_SOURCE_DIR} ${QM_SHIPPED_DIR}/${rel})
  if(rel MATCHES "${QM_PHARMACY_PATHS}")
    return()
  endif()
  add_custom_command(OUTPUT ${QM_APP_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${QM_SHIPPED_DIR}/${rel} ${QM_APP_DIR}/${rel}
    DEPENDS ${QM_SHIPPED_DIR}/${rel})
  set_property(GLOBAL APPEND PROPERTY QM_APP_FILES_${CMAKE_CURRENT_SOURCE_DIR} ${QM_APP_DIR}/${rel})
  set_property(GLOBAL APPEND PROPERTY QM_PROGRAM_FILES ${rel})
endfunction()

function(qm_ship_file src rel)
  add_custom_command(OUTPUT ${QM_SHIPPED_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${QM_SHIPPED_DIR}/${rel}
    DEPENDS ${src})
  qm_ship_built(${rel})
endfunction()

# The files shipped from the calling folder so far.
function(qm_shipped_files out)
  get_property(files GLOBAL PROPERTY QM_APP_FILES_${CMAKE_CURRENT_SOURCE_DIR})
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# A target, run after the given targets that build the shipped files, that
# copies every shipped file and folder the program folder lacks, and nothing else.
function(qm_add_missing_files target)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -D FROM=${QM_SHIPPED_DIR} -D TO=${QM_APP_DIR}
            -P ${CMAKE_SOURCE_DIR}/cmake/QmAddMissing.cmake
    COMMENT "Adding the shipped files the program folder lacks")
  add_dependencies(${target} ${ARGN})
endfunction()

# Writes file, one path a line relative to the program folder: the program's
# own files, which an install replaces (the executable of target exe first).
function(qm_program_files file exe)
  get_property(files GLOBAL PROPERTY QM_PROGRAM_FILES)
  list(JOIN files "\n" lines)
  file(GENERATE OUTPUT ${file} CONTENT "$<TARGET_FILE_NAME:${exe}>\n${lines}\n")
endfunction()
