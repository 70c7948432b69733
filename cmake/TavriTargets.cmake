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

# tavri_add_test_suite(<target> [DIRS <folder>...] [RECURSIVE_DIRS ...] LINKS <libs>...
#                      [LAUNCHER <command>])
# One test executable per library target; its tests are listed when ctest runs. LAUNCHER runs
# the executable for each test (and for the listing).
function(tavri_add_test_suite target)
  tavri_add_test_executable(${target} GTest::gtest_main ${ARGN})
endfunction()

function(tavri_add_test_executable target mainLibrary)
  cmake_parse_arguments(ARG "" "LAUNCHER" "DIRS;RECURSIVE_DIRS;LINKS" ${ARGN})
  tavri_collect_sources(sources "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}")
  if(NOT sources)
    message(STATUS "${target}: no tests yet")
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} tavri_test_support GTest::gmock ${mainLibrary})
  tavri_record_folders(${target} "${ARG_DIRS}" "${ARG_RECURSIVE_DIRS}" "")
  if(ARG_LAUNCHER)
    # Read by the test discovery below.
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_LAUNCHER}")
  endif()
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
    math(EXPR limit "2 * ${TAVRI_UNITY_BATCH_LIMIT}")
    set_target_properties(${target} PROPERTIES TAVRI_UNITY_BATCH_LIMIT ${limit})
  endif()
endfunction()

# Every target declared in <dir> and below.
function(tavri_project_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tavri_project_targets(found ${sub})
    list(APPEND targets ${found})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The .cpp files of a target that go into its unity batches.
function(tavri_unity_sources out target)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(result)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} NORMALIZE)
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(source MATCHES "\\.cpp$" AND NOT skip)
      list(APPEND result ${source})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Splits the files of every unity-built target into the fewest batches of equal size that keep
# within the target's TAVRI_UNITY_BATCH_LIMIT property, or else the setting of that name: a small
# last batch would parse all the headers again for a file or two. Call once, after every target
# has its sources.
function(tavri_balance_unity_batches)
  tavri_project_targets(targets ${PROJECT_SOURCE_DIR})
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
      continue()
    endif()
    get_target_property(limit ${target} TAVRI_UNITY_BATCH_LIMIT)
    if(NOT limit)
      set(limit ${TAVRI_UNITY_BATCH_LIMIT})
    endif()
    tavri_unity_sources(sources ${target})
    list(LENGTH sources count)
    if(count EQUAL 0)
      continue()
    endif()
    math(EXPR batches "(${count} + ${limit} - 1) / ${limit}")
    math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
    set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
  endforeach()
endfunction()

# The folders a target owns, for the convention checks (cmake/TavriConventions.cmake).
function(tavri_record_folders target dirs recursiveDirs excluded)
  set_target_properties(${target} PROPERTIES
    TAVRI_DIRS "${dirs}" TAVRI_RECURSIVE_DIRS "${recursiveDirs}" TAVRI_EXCLUDE "${excluded}")
endfunction()
