# The version a build carries, and the SONAME version it implies.
#
# A tree that is a tagged release (its commit tagged v<version> or <version>)
# or that is no git checkout of its own (a release tarball, a source package)
# carries the project's version as it stands; a git checkout of any other
# commit carries <version>+git<date of the commit>.<commit>, such as
# 0.1.0+git20270104.09c07be1, so that nobody takes a snapshot for the release.
# -DTQ_VERSION_FULL=<version> on the command line sets it outright.
#
# Included by the top CMakeLists.txt (after project()), it sets TQ_VERSION_FULL
# and TQ_SOVERSION. Run as a script, it prints the version of the tree it sits in,
# for debian/rules:
#   cmake -P cmake/TqVersion.cmake

# tq_version_of_tree(<var> <source dir> <version>): the version as described above.
function(tq_version_of_tree var source_dir version)
  set(${var} ${version} PARENT_SCOPE)
  find_program(TQ_GIT git)
  if(NOT TQ_GIT)
    return()
  endif()
  execute_process(COMMAND ${TQ_GIT} -C ${source_dir} rev-parse --show-toplevel
                  RESULT_VARIABLE rc OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # Not a checkout, or the checkout of a project that holds this tree in a folder.
  if(NOT rc EQUAL 0)
    return()
  endif()
  file(REAL_PATH ${top} top)
  file(REAL_PATH ${source_dir} source)
  if(NOT top STREQUAL source)
    return()
  endif()
  execute_process(COMMAND ${TQ_GIT} -C ${source_dir} tag --points-at HEAD
                  OUTPUT_VARIABLE tags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "\n" ";" tags "${tags}")
  list(FIND tags "v${version}" tagged)
  list(FIND tags "${version}" tagged_plain)
  if(tagged GREATER -1 OR tagged_plain GREATER -1)
    return()
  endif()
  execute_process(COMMAND ${TQ_GIT} -C ${source_dir} log -1 --format=%cd.%H --date=format:%Y%m%d
                  RESULT_VARIABLE rc OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # A checkout without a commit yet.
  if(NOT rc EQUAL 0 OR NOT stamp MATCHES "^([0-9]+)\\.([0-9a-f]+)$")
    return()
  endif()
  string(SUBSTRING ${CMAKE_MATCH_2} 0 8 commit)
  set(${var} "${version}+git${CMAKE_MATCH_1}.${commit}" PARENT_SCOPE)
endfunction()

# tq_soversion(<var> <major> <minor>): before 1.0 a minor release may change the
# interface, so the SONAME carries the minor version (libX.so.0.1); from 1.0 on,
# the major version alone (libX.so.1).
function(tq_soversion var major minor)
  if(major EQUAL 0)
    set(${var} "0.${minor}" PARENT_SCOPE)
  else()
    set(${var} "${major}" PARENT_SCOPE)
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  get_filename_component(tq_tree ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
  file(STRINGS ${tq_tree}/CMakeLists.txt tq_project REGEX "^project\\(TqFields VERSION ")
  string(REGEX MATCH "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)" tq_project "${tq_project}")
  tq_version_of_tree(tq_version ${tq_tree} ${CMAKE_MATCH_1})
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${tq_version})
  return()
endif()

# Included by another script (the packaging checks), only the functions above.
if(NOT DEFINED PROJECT_VERSION)
  return()
endif()
if(NOT TQ_VERSION_FULL)
  tq_version_of_tree(TQ_VERSION_FULL ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
endif()
if(NOT TQ_VERSION_FULL MATCHES "^${PROJECT_VERSION}([+~][0-9A-Za-z.+~]+)?$")
  message(FATAL_ERROR "TQ_VERSION_FULL '${TQ_VERSION_FULL}' is not the project's version ${PROJECT_VERSION} "
                      "with an optional +... or ~... suffix")
endif()
tq_soversion(TQ_SOVERSION ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
message(STATUS "TqFields version ${TQ_VERSION_FULL} (SONAME version ${TQ_SOVERSION})")
