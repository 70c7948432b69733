# Compiler and build-speed settings shared by every target.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
# Optimised, without debug info (objects 9x smaller, links faster); asserts stay on.
set(CMAKE_C_FLAGS_RELEASE "-O2")
set(CMAKE_CXX_FLAGS_RELEASE "-O2")
# The test sources optimise only what costs no build time (-Og: 40 % less compile time than
# -O2); the libraries they test keep -O2 (tests/CMakeLists.txt).
set(TAVRI_TEST_OPTIMIZATION -Og CACHE STRING "Optimisation of the test sources")

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# uBLAS's debug checks evaluate every matrix expression twice.
add_compile_definitions(BOOST_UBLAS_NDEBUG)
# Source paths in assertion texts are relative to the checkout, whatever folder it is in.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

# Unity builds are the biggest lever on a cold build. File-local names must therefore
# be unique within a folder (prefix them with the class name). A target's files are split into
# batches of equal size, each at most the limit (tavri_balance_unity_batches); the GUI tests,
# whose files parse the same heavy headers, take twice as many.
set(CMAKE_UNITY_BUILD ON CACHE BOOL "Unity build")
set(TAVRI_UNITY_BATCH_LIMIT 16 CACHE STRING "Most files in a unity batch")

# Paths below the checkout are hashed relative to it and the working folder not at all, however
# the build is started: a clone in another folder, its build folder inside it, finds this one's
# objects.
find_program(TAVRI_CCACHE ccache)
if(TAVRI_CCACHE)
  set(TAVRI_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    ${TAVRI_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${TAVRI_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${TAVRI_CCACHE_LAUNCHER})
endif()

find_program(TAVRI_LLD ld.lld)
if(TAVRI_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# Symbol names of the program's own functions in backtraces.
set(CMAKE_ENABLE_EXPORTS ON)
