# tavri_add_library(<target> [DIRS <folder>...] [RECURSIVE_DIRS <folder>...]
#                   [EXCLUDE <file>...] [PUBLIC <libs>...] [PRIVATE <libs>...])
# One static library per subsystem folder; its sources are the .cpp files of the folders.
# A folder whose first sources have not landed yet makes no target; whoever links it fails.
function(tavri_add_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSIVE_DIRS;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
  tavri_collect_sources(sources "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}")
  foreach(file IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  if(NOT sources)
    message(STATUS "${target}: no sources yet")
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  tavri_record_folders(${target} "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}" "${ARG_EXCLUDE}")
endfunction()

# tavri_add_test_suite(<target> [DIRS <folder>...] [RECURSIVE_DIRS ...] LINKS <libs>...)
# One test executable per library target; its tests are listed when ctest runs.
function(tavri_add_test_suite target)
  tavri_add_test_executable(${target} GTest::gtest_main ${ARGN})
endfunction()

function(tavri_add_test_executable target mainLibrary)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSIVE_DIRS;LINKS" ${ARGN})
  tavri_collect_sources(sources "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}")
  if(NOT sources)
    message(STATUS "${target}: no tests yet")
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} tavri_test_support GTest::gmock ${mainLibrary})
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

# tavri_add_gui_library(<target> ...): as tavri_add_library, for the GUI folders: moc, forms
# (X.ui beside the X.cpp that includes "ui_X.h") and resources generated, Qt's signals/slots
# keywords off (they clash with glib's, from libvips).
function(tavri_add_gui_library target)
  tavri_add_library(${target} ${ARGN})
  if(TARGET ${target})
    tavri_gui_settings(${target})
  endif()
endfunction()

function(tavri_gui_settings target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS)
endfunction()

# tavri_add_gui_test_suite(<target> ...): as tavri_add_test_suite, with the GUI test main
# (a QApplication on the offscreen platform, fresh XDG folders per test process).
function(tavri_add_gui_test_suite target)
  tavri_add_test_executable(${target} tavri_gui_test_support ${ARGN})
  if(TARGET ${target})
    tavri_gui_settings(${target})
  endif()
endfunction()

# The folders a target owns, for the convention checks (cmake/TavriConventions.cmake).
function(tavri_record_folders target dirs recursiveDirs excluded)
  set_target_properties(${target} PROPERTIES
    TAVRI_DIRS "${dirs}" TAVRI_RECURSIVE_DIRS "${recursiveDirs}" TAVRI_EXCLUDE "${excluded}")
endfunction()
