# `make deps` with stand-ins for the system's package tools on a PATH that holds
# nothing else: it is silent when every package is there, says what is missing
# and fails when apt-get is not there, installs only what is missing when it
# is, and builds on when dpkg-query is not there either.
# Run with -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder>.
find_program(MAKE_PROGRAM make REQUIRED)
find_program(GREP_PROGRAM grep REQUIRED)
find_program(ID_PROGRAM id REQUIRED)
find_program(ENV_PROGRAM env REQUIRED)

set(bin ${WORK_DIR}/bin)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${bin})
file(CREATE_LINK ${GREP_PROGRAM} ${bin}/grep SYMBOLIC)
file(CREATE_LINK ${ID_PROGRAM} ${bin}/id SYMBOLIC)
file(CREATE_LINK ${ENV_PROGRAM} ${bin}/env SYMBOLIC)

# dpkg-query: every package is installed but those named in MISSING.
file(WRITE ${WORK_DIR}/dpkg-query "#!/bin/sh
for p in $MISSING; do [ \"$p\" = \"$3\" ] && exit 1; done
echo 'install ok installed'
")
# apt-get and sudo: they say what they were asked and succeed.
file(WRITE ${WORK_DIR}/apt-get "#!/bin/sh\necho \"apt-get $*\" >> ${WORK_DIR}/calls\n")
file(WRITE ${WORK_DIR}/sudo "#!/bin/sh\necho \"sudo\" >> ${WORK_DIR}/calls\nexec \"$@\"\n")
foreach(tool dpkg-query apt-get sudo)
  file(CHMOD ${WORK_DIR}/${tool} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()

# Runs `make deps` with the given tools on PATH; sets status, output and calls.
function(run_deps missing)
  file(REMOVE ${WORK_DIR}/calls)
  foreach(tool dpkg-query apt-get sudo)
    file(REMOVE ${bin}/${tool})
  endforeach()
  foreach(tool ${ARGN})
    file(CREATE_LINK ${WORK_DIR}/${tool} ${bin}/${tool} SYMBOLIC)
  endforeach()
  execute_process(COMMAND ${ENV_PROGRAM} -i PATH=${bin} MISSING=${missing} HOME=${WORK_DIR}
                          ${MAKE_PROGRAM} -s --no-print-directory -C ${SOURCE_DIR} deps
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(calls "")
  if(EXISTS ${WORK_DIR}/calls)
    file(READ ${WORK_DIR}/calls calls)
  endif()
  set(status ${result} PARENT_SCOPE)
  set(output "${out}${err}" PARENT_SCOPE)
  set(calls "${calls}" PARENT_SCOPE)
endfunction()

function(fail what)
  message(FATAL_ERROR "make deps ${what}\nstatus: ${status}\noutput:\n${output}\ncalls:\n${calls}")
endfunction()

# Everything there: nothing said, nothing run, even without apt-get.
run_deps("" dpkg-query)
if(NOT status EQUAL 0 OR NOT output STREQUAL "" OR NOT calls STREQUAL "")
  fail("must succeed, say nothing and run nothing when nothing is missing")
endif()

# Two missing, no apt-get: both named, and a failure.
run_deps("libcli11-dev nlohmann-json3-dev" dpkg-query)
string(FIND "${output}" "missing: libcli11-dev nlohmann-json3-dev" named)
string(FIND "${output}" "apt-get is not available" told)
if(status EQUAL 0 OR named EQUAL -1 OR told EQUAL -1)
  fail("must name what is missing, say that apt-get is not there, and fail")
endif()

# One missing, apt-get there: the lists are updated, then only that one is installed.
run_deps("libcli11-dev" dpkg-query apt-get sudo)
string(FIND "${calls}" "apt-get update\n" updated)
string(FIND "${calls}" "apt-get install -y libcli11-dev\n" installed)
if(NOT status EQUAL 0 OR updated EQUAL -1 OR NOT installed GREATER updated)
  fail("must update the package lists, then install only what is missing")
endif()

# No dpkg-query: it cannot tell, says so, and lets the build go on.
run_deps("" apt-get)
string(FIND "${output}" "dpkg-query is not available" noted)
if(NOT status EQUAL 0 OR noted EQUAL -1 OR NOT calls STREQUAL "")
  fail("must say that the packages cannot be checked, install nothing and let the build go on")
endif()
