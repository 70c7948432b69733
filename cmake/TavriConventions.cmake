# Convention checks, run by ctest (each beside a case on a bad fixture that shows it fires):
#  - every public header compiles on its own: one generated translation unit per header, built
#    with the owning target's settings (part of the test build, so ccache and Ninja keep it cheap),
#    except the headers another translation unit already compiles first (see
#    tavri_headers_proven_by_build and tavri_headers_proven_by_headers);
#  - every #include of a project header follows a link its target declares, and no folder
#    below the program's src/ includes a header of it;
#  - no two folders of the GUI include each other (no include runs back up a floor);
#  - every library is whole folders: no source list or exclusion carves it out of another's;
#  - no conditional compilation outside tavri/platform;
#  - no core target links Qt or VTK.
# Call tavri_add_convention_checks() once, after every target is declared.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TAVRI_CHECKS ${PROJECT_SOURCE_DIR}/scripts/checks)
set(TAVRI_CHECK_FIXTURES ${PROJECT_SOURCE_DIR}/tests/conventions/fixtures)

# Link items of a target's property, LINK_ONLY wrappers removed (a static library's private links).
function(tavri_link_items out target property)
  get_target_property(items ${target} ${property})
  if(NOT items)
    set(items)
  endif()
  set(result)
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        set(item ${aliased})
      endif()
    endif()
    list(APPEND result ${item})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Writes the targets, their folders, sources and links (see scripts/checks/conventions.py).
function(tavri_write_target_manifest file)
  tavri_project_targets(targets ${PROJECT_SOURCE_DIR})
  set(text)
  set(imported)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    string(APPEND text "target\t${target}\t${type}\n")
    foreach(kind IN ITEMS dir rdir exclude)
      set(property ${kind})
      list(TRANSFORM property REPLACE "^dir$" TAVRI_DIRS)
      list(TRANSFORM property REPLACE "^rdir$" TAVRI_RECURSIVE_DIRS)
      list(TRANSFORM property REPLACE "^exclude$" TAVRI_EXCLUDE)
      get_target_property(folders ${target} ${property})
      if(NOT folders)
        set(folders)
      endif()
      foreach(folder IN LISTS folders)
        string(APPEND text "${kind}\t${target}\t${folder}\n")
      endforeach()
    endforeach()
    get_target_property(sourceDir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} NORMALIZE)
      cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${source} NORMALIZE inProject)
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} NORMALIZE inBuild)
      if(inProject AND NOT inBuild)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
        string(APPEND text "source\t${target}\t${source}\n")
      endif()
    endforeach()
    tavri_link_items(all ${target} LINK_LIBRARIES)
    tavri_link_items(public ${target} INTERFACE_LINK_LIBRARIES)
    get_target_property(interfaceOnly ${target} INTERFACE_LINK_LIBRARIES)
    set(items ${all} ${public})
    list(REMOVE_DUPLICATES items)
    foreach(item IN LISTS items)
      if(item IN_LIST public AND NOT "$<LINK_ONLY:${item}>" IN_LIST interfaceOnly)
        set(scope public)
      else()
        set(scope private)
      endif()
      string(APPEND text "link\t${target}\t${scope}\t${item}\n")
      if(TARGET ${item})
        list(APPEND imported ${item})
      endif()
    endforeach()
  endforeach()
  # Imported targets pass on their own links: follow them to the end.
  set(done ${targets})
  while(imported)
    list(POP_FRONT imported target)
    if(target IN_LIST done)
      continue()
    endif()
    list(APPEND done ${target})
    tavri_link_items(items ${target} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS items)
      string(APPEND text "link\t${target}\tinterface\t${item}\n")
      if(TARGET ${item})
        list(APPEND imported ${item})
      endif()
    endforeach()
  endwhile()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()

# The generated translation unit of a header in the header check <name>.
function(tavri_header_unit out name header)
  set(${out} ${CMAKE_BINARY_DIR}/header_checks/${name}/${header}.cpp PARENT_SCOPE)
endfunction()

# tavri_add_header_check(<name> ROOT <folder> HEADERS <header>... [LINKS <libs>...])
# An object library with one translation unit per header that includes it twice (the second
# inclusion checks that it guards itself). Headers are named relative to ROOT. An entry
# "<a>|<b>|..." is a chain (conventions.py plan-units): one unit includes each header of it
# twice in turn, each one after a header it includes itself.
function(tavri_add_header_check name)
  cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "ROOT" "HEADERS;LINKS" ${ARGN})
  set(units)
  foreach(chain IN LISTS ARG_HEADERS)
    string(REPLACE "|" ";" chain "${chain}")
    list(GET chain 0 first)
    tavri_header_unit(unit ${name} ${first})
    set(content)
    foreach(header IN LISTS chain)
      string(APPEND content "#include \"${header}\"\n#include \"${header}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
    list(APPEND units ${unit})
  endforeach()
  if(ARG_EXCLUDE_FROM_ALL)
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${units})
  else()
    add_library(${name} OBJECT ${units})
  endif()
  # One header per translation unit: a unity batch would hide a missing include.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${name} PRIVATE ${ARG_ROOT})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
endfunction()

# tavri_headers_proven_by_build(<out> <target>): headers of the target that its own build already
# compiles alone: the header is the first #include of a .cpp that opens a translation unit (the
# first file of a unity batch, or any file compiled outside one). Each result is
# "<header>\t<source>\t<unity file, or nothing when the source is compiled alone>";
# conventions.py proven checks every claim against the sources and the generated unity files.
function(tavri_headers_proven_by_build out target)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  get_target_property(mode ${target} UNITY_BUILD_MODE)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  get_target_property(binaryDir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(result)
  set(index 0)
  set(unityIndex 0)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${sourceDir} NORMALIZE)
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    set(unityFile)
    if(unity AND NOT skip)
      if(mode STREQUAL "GROUP" OR NOT batch)
        # Groups and unbounded batches are not predicted: their headers keep their own units.
        set(result)
        break()
      endif()
      math(EXPR position "${index} % ${batch}")
      math(EXPR index "${index} + 1")
      if(NOT position EQUAL 0)
        continue()
      endif()
      set(unityFile ${binaryDir}/CMakeFiles/${target}.dir/Unity/unity_${unityIndex}_cxx.cxx)
      math(EXPR unityIndex "${unityIndex} + 1")
    endif()
    file(STRINGS ${source} first LIMIT_COUNT 1 REGEX "^[ \t]*[^ \t/]")
    if(first MATCHES "^#include \"([^\"]+)\"$")
      list(APPEND result "${CMAKE_MATCH_1}\t${source}\t${unityFile}")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tavri_headers_proven_by_headers(<units> <proofs> HEADERS <header>... COMPILED <header>...)
# A header included right after the "#pragma once" of another header opens every translation
# unit that header opens. Of a library's HEADERS, given those COMPILED first by its own build,
# <units> gets the ones that still need a generated unit and <proofs> "<header>\t<the header
# that starts with it>\t" for the others (checked by conventions.py proven).
function(tavri_headers_proven_by_headers units proofs)
  cmake_parse_arguments(ARG "" "" "HEADERS;COMPILED" ${ARGN})
  set(firstIncluded)
  foreach(header IN LISTS ARG_HEADERS)
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines LIMIT_COUNT 2 REGEX "^[ \t]*[^ \t/]")
    list(LENGTH lines count)
    if(count EQUAL 2)
      list(GET lines 0 pragma)
      list(GET lines 1 first)
      if(pragma STREQUAL "#pragma once" AND first MATCHES "^#include \"([^\"]+)\"[ \t]*(//.*)?$")
        set(included ${CMAKE_MATCH_1})
        if(included IN_LIST ARG_HEADERS)
          set(first_${header} ${included})
          list(APPEND firstIncluded ${included})
        endif()
      endif()
    endif()
  endforeach()
  set(compiled ${ARG_COMPILED})
  set(needUnit)
  set(found)
  # Roots first (a header no other one starts with), then one unit per cycle that is left.
  foreach(pass IN ITEMS roots rest)
    foreach(header IN LISTS ARG_HEADERS)
      if(header IN_LIST compiled OR (pass STREQUAL "roots" AND header IN_LIST firstIncluded))
        continue()
      endif()
      list(APPEND needUnit ${header})
      list(APPEND compiled ${header})
    endforeach()
    set(todo ${compiled})
    while(todo)
      list(POP_FRONT todo opener)
      set(next ${first_${opener}})
      if(next AND NOT next IN_LIST compiled)
        list(APPEND compiled ${next})
        list(APPEND found "${next}\t${opener}\t")
        list(APPEND todo ${next})
      endif()
    endwhile()
  endforeach()
  set(${units} ${needUnit} PARENT_SCOPE)
  set(${proofs} ${found} PARENT_SCOPE)
endfunction()

function(tavri_add_convention_checks)
  set(manifest ${CMAKE_BINARY_DIR}/conventions/targets.txt)
  tavri_write_target_manifest(${manifest})
  set(run ${Python3_EXECUTABLE} ${TAVRI_CHECKS}/conventions.py)
  set(expectFailure ${Python3_EXECUTABLE} ${TAVRI_CHECKS}/expect_failure.py)

  # Every header of a library, compiled with what the library itself is compiled with.
  tavri_project_targets(targets ${PROJECT_SOURCE_DIR})
  set(checks)
  set(libraries)
  set(proven)
  set(unitList)
  set(needs)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dirs ${target} TAVRI_DIRS)
    get_target_property(recursiveDirs ${target} TAVRI_RECURSIVE_DIRS)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR NOT (dirs OR recursiveDirs))
      continue()
    endif()
    set(headers)
    foreach(dir IN LISTS dirs)
      file(GLOB found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
      list(APPEND headers ${found})
    endforeach()
    foreach(dir IN LISTS recursiveDirs)
      file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
      list(APPEND headers ${found})
    endforeach()
    # A header the library's build compiles first in a translation unit needs no unit of its own,
    # nor does a header that another header compiled first starts with.
    tavri_headers_proven_by_build(proofs ${target})
    set(compiled)
    foreach(proof IN LISTS proofs)
      string(REGEX MATCH "^[^\t]+" header "${proof}")
      if(header IN_LIST headers AND NOT header IN_LIST compiled)
        list(APPEND compiled ${header})
        string(APPEND proven "${target}\t${proof}\n")
      endif()
    endforeach()
    tavri_headers_proven_by_headers(headers proofs HEADERS ${headers} COMPILED ${compiled})
    set(openers)
    foreach(proof IN LISTS proofs)
      string(APPEND proven "${target}\t${proof}\n")
      string(REGEX REPLACE "^[^\t]*\t([^\t]*)\t.*$" "\\1" opener "${proof}")
      list(APPEND openers ${opener})
    endforeach()
    list(APPEND libraries ${target})
    # A header that opens another one's proof must open its own unit.
    foreach(header IN LISTS headers)
      if(header IN_LIST openers)
        string(APPEND needs "${target}\t${header}\t1\n")
      else()
        string(APPEND needs "${target}\t${header}\t0\n")
      endif()
    endforeach()
  endforeach()
  # The headers that need a unit, in chains that share one (conventions.py plan-units).
  set(needsFile ${CMAKE_BINARY_DIR}/conventions/needs.txt)
  set(planFile ${CMAKE_BINARY_DIR}/conventions/plan.txt)
  file(CONFIGURE OUTPUT ${needsFile} CONTENT "${needs}" @ONLY)
  execute_process(COMMAND ${run} plan-units --root ${PROJECT_SOURCE_DIR} --needs ${needsFile} --plan ${planFile}
    COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TAVRI_CHECKS}/conventions.py)
  file(STRINGS ${planFile} plan)
  foreach(target IN LISTS libraries)
    set(chains)
    foreach(line IN LISTS plan)
      string(REPLACE "\t" ";" line "${line}")
      list(POP_FRONT line owner)
      if(owner STREQUAL target)
        list(JOIN line "|" chain)
        list(APPEND chains ${chain})
        list(GET line 0 first)
        foreach(header IN LISTS line)
          tavri_header_unit(unit ${target}_headers ${first})
          string(APPEND unitList "${target}\t${header}\t${unit}\n")
        endforeach()
      endif()
    endforeach()
    if(chains)
      get_target_property(links ${target} LINK_LIBRARIES)
      tavri_add_header_check(${target}_headers ROOT ${PROJECT_SOURCE_DIR} HEADERS ${chains}
        LINKS ${target} ${links})
      list(APPEND checks ${target}_headers)
    endif()
  endforeach()
  set(provenManifest ${CMAKE_BINARY_DIR}/conventions/proven.txt)
  file(CONFIGURE OUTPUT ${provenManifest} CONTENT "${proven}" @ONLY)
  set(unitManifest ${CMAKE_BINARY_DIR}/conventions/units.txt)
  file(CONFIGURE OUTPUT ${unitManifest} CONTENT "${unitList}" @ONLY)
  add_custom_target(tavri_header_checks DEPENDS ${checks} ${libraries})
  # The build folder's Ninja runs one at a time: the two tests that build share a lock.
  add_test(NAME conventions.HeadersCompileAlone
    COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target tavri_header_checks)
  # The headers left out above: the claim that another translation unit compiles each one first.
  add_test(NAME conventions.HeadersProvenByBuild
    COMMAND ${run} proven --root ${PROJECT_SOURCE_DIR} --proven ${provenManifest} --units ${unitManifest})
  set(fixture ${TAVRI_CHECK_FIXTURES}/header_proof)
  add_test(NAME conventions.HeadersProvenByBuildFires
    COMMAND ${expectFailure}
      --message [[tavri/fix/Late.h: not compiled alone: tavri/fix/Late.cpp does not start with #include "tavri/fix/Late.h"]]
      --message [[tavri/fix/Moved.h: not compiled alone: Unity/unity_1_cxx.cxx does not start with tavri/fix/Moved.cpp]]
      --message [[tavri/fix/Unguarded.h: does not start with #pragma once]]
      --message [[tavri/fix/Second.h: not compiled alone: tavri/fix/Derived.h does not include it right after #pragma once]]
      --message [[tavri/fix/Inner.h: not compiled alone: tavri/fix/Outer.h is not compiled first in a translation unit]]
      --message "proven: 5 finding(s)"
      --absent "Good.h" --absent "Member.h" --absent "Base.h"
      -- ${run} proven --root ${fixture} --proven ${fixture}/proven.txt --units ${fixture}/units.txt)
  set(fixture ${TAVRI_CHECK_FIXTURES}/header_chains)
  add_test(NAME conventions.HeaderChainsFire
    COMMAND ${expectFailure}
      --message [[tavri/fix/Derived.h: not compiled alone: follows tavri/fix/Other.h in units/AfterAStranger.cpp, which it does not include]]
      --message [[tavri/fix/Base.h: not compiled alone: follows tavri/fix/Derived.h in units/Reversed.cpp, which it does not include]]
      --message [[tavri/fix/Other.h: not compiled alone: units/Short.cpp does not include it]]
      --message "proven: 3 finding(s)"
      --absent "Good.cpp"
      -- ${run} proven --root ${fixture} --proven ${fixture}/proven.txt --units ${fixture}/units.txt)
  tavri_add_header_check(tavri_header_check_fixture EXCLUDE_FROM_ALL
    ROOT ${TAVRI_CHECK_FIXTURES}/header_alone HEADERS tavri/fixture/UsesString.h)
  add_test(NAME conventions.HeadersCompileAloneFires
    COMMAND ${expectFailure} --message "UsesString.h:7:8: error: " --message "does not name a type"
            -- ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target tavri_header_check_fixture)
  set_tests_properties(conventions.HeadersCompileAlone conventions.HeadersCompileAloneFires
    PROPERTIES RESOURCE_LOCK tavri_build_folder)

  add_test(NAME conventions.IncludesFollowLinks
    COMMAND ${run} includes --root ${PROJECT_SOURCE_DIR} --targets ${manifest} --program-folder src)
  set(fixture ${TAVRI_CHECK_FIXTURES}/include_links)
  add_test(NAME conventions.IncludesFollowLinksFires
    COMMAND ${expectFailure}
      --message [[tavri/app/App.cpp:1: tavri_app includes "tavri/gui/Widget.h" of tavri_gui, but declares no link to tavri_gui]]
      --message [[tavri/app/App.h:3: tavri_app includes "tavri/base/Hidden.h" of tavri_base in a header, but links tavri_base only privately]]
      --message [[tavri/app/App.cpp:2: tavri_app includes "tavri/nowhere/Lost.h", which belongs to no target]]
      --message "includes: 3 finding(s)"
      -- ${run} includes --root ${fixture} --targets ${fixture}/targets.txt)
  # The GUI's folders: any project folder, the program's folder on top.
  set(fixture ${TAVRI_CHECK_FIXTURES}/include_folders)
  add_test(NAME conventions.IncludesOfEveryFolderFollowLinksFires
    COMMAND ${expectFailure}
      --message [[Storage/Dialog.h:3: gui_storage includes "Common/Hidden.h" of gui_common in a header, but links gui_common only privately]]
      --message [[Storage/Dialog.cpp:5: gui_storage includes "src/Model/Model.h" of gui_model, but declares no link to gui_model]]
      --message [[Storage/Dialog.cpp:5: gui_storage includes "src/Model/Model.h", a header of src/, from below it]]
      --message [[Storage/Dialog.cpp:6: gui_storage includes "Storage/Lost/Gone.h", which belongs to no target]]
      --message [[Plotter/Plot.h:3: gui_plot includes "src/Model/Model.h", a header of src/, from below it]]
      --message "includes: 5 finding(s)"
      --absent "Helper.h" --absent "boost" --absent "ui_Dialog.h" --absent "DialogFixture.h" --absent "DialogTest.cpp"
      -- ${run} includes --root ${fixture} --targets ${fixture}/targets.txt --program-folder src)

  add_test(NAME conventions.NoFolderLoops
    COMMAND ${run} loops --root ${PROJECT_SOURCE_DIR} --targets ${manifest})
  set(fixture ${TAVRI_CHECK_FIXTURES}/folder_loops)
  add_test(NAME conventions.NoFolderLoopsFires
    COMMAND ${expectFailure}
      --message [[Common/tasks/Task.h:3: includes "Progress/Callback.h": Common includes Progress (1 include(s)), which includes it back]]
      --message [[Progress/Callback.h:3: includes "Common/Base.h": Progress includes Common (1 include(s)), which includes it back]]
      --message [[src/A/Plots/Plot.cpp:1: includes "src/B/Views/Setup.h": src/A includes src/B (1 include(s)), which includes it back]]
      --message [[src/B/Views/Setup.h:3: includes "src/A/Actor.h": src/B includes src/A (2 include(s)), which includes it back]]
      --message "loops: 4 finding(s)"
      --absent "Base.cpp" --absent "tavri/" --absent "ViewTest.cpp"
      -- ${run} loops --root ${fixture} --targets ${fixture}/targets.txt)

  add_test(NAME conventions.OneLibraryPerFolder
    COMMAND ${run} folders --root ${PROJECT_SOURCE_DIR} --targets ${manifest})
  set(fixture ${TAVRI_CHECK_FIXTURES}/one_library_per_folder)
  add_test(NAME conventions.OneLibraryPerFolderFires
    COMMAND ${expectFailure}
      --message "gui_panel leaves Panel/Delegate.cpp of its folders to others"
      --message "gui_delegate takes Panel/Delegate.cpp from a folder that is not its own"
      --message "Tree/Leaf: folder of gui_leaf and gui_tree"
      --message "folders: 3 finding(s)"
      --absent "gui_good" --absent "gui_tests"
      -- ${run} folders --root ${fixture} --targets ${fixture}/targets.txt)

  add_test(NAME conventions.NoConditionalsOutsidePlatform
    COMMAND ${run} conditionals --root ${PROJECT_SOURCE_DIR} --skip tests/conventions/fixtures)
  add_test(NAME conventions.NoConditionalsOutsidePlatformFires
    COMMAND ${expectFailure}
      --message "tavri/ms/Conditional.h:6: conditional compilation outside tavri/platform: #ifdef __linux__"
      --message "conditionals: 1 finding(s)"
      --absent "PlatformOnly.h" --absent "Conditional.h:1:" --absent "Conditional.h:11:"
      -- ${run} conditionals --root ${TAVRI_CHECK_FIXTURES}/conditionals)

  add_test(NAME conventions.PromptsThroughTheService
    COMMAND ${run} prompts --root ${PROJECT_SOURCE_DIR})
  add_test(NAME conventions.PromptsThroughTheServiceFires
    COMMAND ${expectFailure}
      --message "Widgets/Asks.cpp:3: a prompt past prompts(): QMessageBox::warning("
      --message "Widgets/Asks.cpp:5: a prompt past prompts(): QFileDialog::getOpenFileName("
      --message "Widgets/Asks.cpp:7: a prompt past prompts(): .exec()"
      --message "Widgets/Asks.cpp:8: a prompt past prompts(): ->exec()"
      --message "prompts: 6 finding(s)"
      --absent "Asks.cpp:9:" --absent "Asks.cpp:10:" --absent "Asks.cpp:13:" --absent "Prompts.cpp" --absent "AsksTest.cpp"
      -- ${run} prompts --root ${TAVRI_CHECK_FIXTURES}/prompts)

  add_test(NAME conventions.CoreLinksNoGui
    COMMAND ${run} core-links --root ${PROJECT_SOURCE_DIR} --targets ${manifest})
  add_test(NAME conventions.CoreLinksNoGuiFires
    COMMAND ${expectFailure}
      --message "tavri_base is a core target but links tavri_plot -> Plotting::Widgets -> Qt5::Widgets"
      --message "core-links: 1 finding(s)"
      -- ${run} core-links --root ${TAVRI_CHECK_FIXTURES}/core_links --targets ${TAVRI_CHECK_FIXTURES}/core_links/targets.txt)
endfunction()
