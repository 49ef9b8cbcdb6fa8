# The version a tree carries (cmake/TqVersion.cmake), in each state a tree can be
# in: a commit that is not tagged, a commit tagged v<version> or <version>, a
# commit tagged for another version, no git checkout at all, and a tree held in
# a folder of another project's checkout. Each is a scratch copy of the version
# script with a top CMakeLists.txt of its own.
# Run with: cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -P CheckVersion.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(git git -c user.name=Check -c user.email=check@example.org -c commit.gpgsign=false -c tag.gpgsign=false)

# tq_scratch_tree(<folder>): a tree of version 2.3.4 holding the version script.
function(tq_scratch_tree folder)
  file(MAKE_DIRECTORY ${folder}/cmake)
  file(COPY ${SOURCE_DIR}/cmake/TqVersion.cmake DESTINATION ${folder}/cmake)
  file(WRITE ${folder}/CMakeLists.txt "project(TqFields VERSION 2.3.4 LANGUAGES CXX)\n")
endfunction()

# tq_expect_version(<what> <folder> <regex>)
function(tq_expect_version what folder regex)
  tq_run("version (${what})" OUTPUT version COMMAND ${CMAKE_COMMAND} -P ${folder}/cmake/TqVersion.cmake)
  string(STRIP "${version}" version)
  if(NOT version MATCHES "^${regex}$")
    message(FATAL_ERROR "${what}: the version is '${version}', expected /^${regex}$/")
  endif()
endfunction()

set(tree ${WORK_DIR}/tree)
tq_scratch_tree(${tree})
tq_expect_version("no checkout" ${tree} "2\\.3\\.4")

tq_run("git init" DIR ${tree} COMMAND ${git} init --quiet)
tq_expect_version("a checkout without a commit" ${tree} "2\\.3\\.4")
tq_run("git add" DIR ${tree} COMMAND ${git} add -A)
tq_run("git commit" DIR ${tree} ENV GIT_COMMITTER_DATE=2027-01-04T10:00:00Z
       COMMAND ${git} commit --quiet --date=2027-01-04T10:00:00Z -m first)
tq_run("git rev-parse" DIR ${tree} OUTPUT commit COMMAND git rev-parse HEAD)
string(SUBSTRING "${commit}" 0 8 commit)
tq_expect_version("an untagged commit" ${tree} "2\\.3\\.4\\+git20270104\\.${commit}")

tq_run("git tag" DIR ${tree} COMMAND ${git} tag v2.3.3)
tq_expect_version("a commit tagged for another version" ${tree} "2\\.3\\.4\\+git20270104\\.${commit}")
tq_run("git tag" DIR ${tree} COMMAND ${git} tag v2.3.4)
tq_expect_version("a commit tagged v<version>" ${tree} "2\\.3\\.4")
tq_run("git tag" DIR ${tree} COMMAND ${git} tag -d v2.3.4)
tq_run("git tag" DIR ${tree} COMMAND ${git} tag -a 2.3.4 -m release)
tq_expect_version("a commit tagged <version> (annotated)" ${tree} "2\\.3\\.4")

tq_run("git commit" DIR ${tree} COMMAND ${git} commit --quiet --allow-empty -m second)
tq_run("git rev-parse" DIR ${tree} OUTPUT commit COMMAND git rev-parse HEAD)
string(SUBSTRING "${commit}" 0 8 commit)
tq_expect_version("a commit after the release" ${tree} "2\\.3\\.4\\+git20[0-9]+\\.${commit}")

# Held in a folder of another checkout: that checkout's commits are not this tree's.
set(outer ${WORK_DIR}/outer)
tq_scratch_tree(${outer}/vendor/tqfields)
tq_run("git init" DIR ${outer} COMMAND ${git} init --quiet)
tq_run("git add" DIR ${outer} COMMAND ${git} add -A)
tq_run("git commit" DIR ${outer} COMMAND ${git} commit --quiet -m outer)
tq_expect_version("a folder of another checkout" ${outer}/vendor/tqfields "2\\.3\\.4")

# The SONAME version: the minor's while 0.x, the major's from 1.0 on.
foreach(case "0 1 0.1" "0 12 0.12" "1 0 1" "2 5 2")
  separate_arguments(case)
  list(GET case 0 major)
  list(GET case 1 minor)
  list(GET case 2 expected)
  tq_soversion(so ${major} ${minor})
  if(NOT so STREQUAL expected)
    message(FATAL_ERROR "the SONAME version of ${major}.${minor} is ${so}, expected ${expected}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the version follows the tree: tagged, untagged, no checkout, another project's checkout")
