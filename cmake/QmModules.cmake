# One static library per src/ folder, its sources picked up by a glob so that
# adding a file needs no edit here (re-run cmake after adding one).
function(qm_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|ui)$")
  if(srcs)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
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
    target_include_directories(qm_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(qm_${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder without code yet still takes its place in the chain.
    add_library(qm_${name} INTERFACE)
    target_include_directories(qm_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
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
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QM_SHIPPED_APP=${QM_APP_DIR}"
      TIMEOUT 300)
  endforeach()
endfunction()
