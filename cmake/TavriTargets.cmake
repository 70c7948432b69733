# tavri_add_library(<target> [DIRS <folder>...] [RECURSIVE_DIRS <folder>...]
#                   [HEADER_DIRS <folder>...] [PUBLIC <libs>...] [PRIVATE <libs>...])
# One static library per subsystem folder; its sources are the .cpp files of the folders.
# HEADER_DIRS: folders of headers only that the target owns (none of their sources are built).
# A folder whose first sources have not landed yet makes no target; whoever links it fails.
function(tavri_add_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSIVE_DIRS;HEADER_DIRS;PUBLIC;PRIVATE" ${ARGN})
  tavri_collect_sources(sources "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}")
  if(NOT sources)
    message(STATUS "${target}: no sources yet")
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  tavri_record_folders(${target} "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}" "${ARG_HEADER_DIRS}")
endfunction()

# tavri_add_test_suite(<target> [DIRS <folder>...] [RECURSIVE_DIRS ...] LINKS <libs>...)
# One test executable per library target; its tests are listed when ctest runs.
function(tavri_add_test_suite target)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSIVE_DIRS;LINKS" ${ARGN})
  tavri_collect_sources(sources "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}")
  if(NOT sources)
    message(STATUS "${target}: no tests yet")
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} tavri_test_support GTest::gmock GTest::gtest_main)
  tavri_record_folders(${target} "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}" "")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

function(tavri_collect_sources out dirs recursiveDirs)
  set(sources)
  foreach(dir IN LISTS dirs)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(dir IN LISTS recursiveDirs)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The folders a target owns, for the convention checks (cmake/TavriConventions.cmake).
function(tavri_record_folders target dirs recursiveDirs headerDirs)
  set_target_properties(${target} PROPERTIES
    TAVRI_DIRS "${dirs}" TAVRI_RECURSIVE_DIRS "${recursiveDirs}" TAVRI_HEADER_DIRS "${headerDirs}")
endfunction()
