# Builds the Debian packages as a distribution does, from a clean clone of the
# tree (dpkg-buildpackage -us -uc -b with debian/), and checks them: the package
# names (the libraries' by their SONAMEs), versions, Multi-Arch fields,
# dependencies (>= an upstream version, never a Debian revision), symbols files,
# -dbgsym packages, lintian with every tag shown (nothing may be reported), and
# what a user gets: the packages that the README's install line names, unpacked
# under a scratch root, serve the README's example (built as the README says) and
# both consumers; all packages unpacked serve the testing face and the program,
# and every binary shows the distribution's hardening.
# Run with: cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -DCONSUMER_DIR=... -DCXX=...
#           [-DOUTPUT_DIR=<keep the packages here>] -P CheckDebian.cmake
# The clone is of the tree's last commit: what is not committed is not built.
# A tree that is no git checkout is copied instead.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(src ${WORK_DIR}/src)
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --git-dir RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  tq_run("git clone" COMMAND git clone --quiet ${SOURCE_DIR} ${src})
else()
  # A tree that is no git checkout (a release tarball): a copy of it, without its builds.
  file(COPY ${SOURCE_DIR}/ DESTINATION ${src} PATTERN build EXCLUDE)
endif()
tq_run("version of the clone" OUTPUT version COMMAND ${CMAKE_COMMAND} -P ${src}/cmake/TqVersion.cmake)
string(STRIP "${version}" version)
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" numbers "${version}")
tq_soversion(so ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
tq_run("dpkg-architecture" OUTPUT multiarch COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH)
string(STRIP "${multiarch}" multiarch)
set(libdir lib/${multiarch})

set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
if(NOT jobs)
  set(jobs 4)
endif()
message(STATUS "building the Debian packages of ${version} (${jobs} jobs)")
execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_OPTIONS=parallel=${jobs}
                dpkg-buildpackage -us -uc -b WORKING_DIRECTORY ${src} RESULT_VARIABLE rc
                OUTPUT_FILE ${WORK_DIR}/build.log ERROR_FILE ${WORK_DIR}/build.log)
if(NOT rc EQUAL 0)
  file(READ ${WORK_DIR}/build.log log)
  string(LENGTH "${log}" length)
  if(length GREATER 20000)
    math(EXPR start "${length} - 20000")
    string(SUBSTRING "${log}" ${start} -1 log)
  endif()
  message(FATAL_ERROR "dpkg-buildpackage failed (${rc}); the end of ${WORK_DIR}/build.log:\n${log}")
endif()

# A snapshot's symbols may differ from the release's symbols files: shown, not failed.
file(STRINGS ${WORK_DIR}/build.log symbol_warnings
     REGEX "^dpkg-gensymbols: warning: |^[-+] [^ ]+@Base |^\\+#MISSING: ")
if(symbol_warnings)
  list(JOIN symbol_warnings "\n" symbol_warnings)
  message(WARNING "the libraries' symbols differ from debian/*.symbols:\n${symbol_warnings}")
endif()

# The packages: name, Multi-Arch, and whether it has a -dbgsym package.
set(packages
  "libtqhost${so} same dbgsym" "libtqfdui${so} same dbgsym" "libtqhosttesting${so} same dbgsym"
  "tqhost-field-dialog same dbgsym" "tqfields foreign dbgsym" "libtqfields-dev same -" "libtqhost-testing-dev same -"
  "tqfields-data foreign -")
file(GLOB debs RELATIVE ${WORK_DIR} ${WORK_DIR}/*.deb)
set(expected_debs)
tq_regex_escape(version_pattern "${version}")
foreach(entry ${packages})
  separate_arguments(entry)
  list(GET entry 0 name)
  list(GET entry 1 multi_arch)
  list(GET entry 2 dbgsym)
  set(deb)
  foreach(file ${debs})
    if(file MATCHES "^${name}_${version_pattern}_[a-z0-9]+\\.deb$")
      set(deb ${file})
    endif()
  endforeach()
  if(NOT deb)
    message(FATAL_ERROR "no package ${name} of version ${version} among: ${debs}")
  endif()
  list(APPEND expected_debs ${deb})
  set(deb_${name} ${WORK_DIR}/${deb})
  if(dbgsym STREQUAL "dbgsym")
    string(REPLACE "${name}_" "${name}-dbgsym_" dbgsym_deb "${deb}")
    list(APPEND expected_debs ${dbgsym_deb})
  endif()

  tq_run("dpkg-deb -f ${deb}" OUTPUT fields COMMAND dpkg-deb -f ${WORK_DIR}/${deb} Version Multi-Arch Depends)
  tq_expect("${fields}" MATCHES "Version: ${version_pattern}\n" "version of ${name}")
  tq_expect("${fields}" MATCHES "Multi-Arch: ${multi_arch}\n" "Multi-Arch of ${name}")
  # Every dependency on a package of this source: >= an upstream version, no Debian revision.
  string(REGEX MATCH "Depends: [^\n]*" depends "${fields}")
  set(deps_${name} "${depends}")
  string(REGEX MATCHALL "(libtq|tqfields|tqhost)[a-z0-9.+-]*( \\([^)]*\\))?" own "${depends}")
  foreach(dependency ${own})
    if(NOT dependency MATCHES "^[a-z0-9.+-]+ \\(>= [0-9]+\\.[0-9]+\\.[0-9]+(\\+git[0-9]+\\.[0-9a-f]+)?\\)$")
      message(FATAL_ERROR "${name} depends on '${dependency}': expected (>= <upstream version>)\n${fields}")
    endif()
  endforeach()
endforeach()
list(SORT debs)
list(SORT expected_debs)
if(NOT debs STREQUAL expected_debs)
  message(FATAL_ERROR "the packages built are\n  ${debs}\nnot\n  ${expected_debs}")
endif()

# The libraries' packages carry symbols files for their SONAMEs.
foreach(library "TqHost libtqhost${so}" "TqFdUi libtqfdui${so}" "TqHostTesting libtqhosttesting${so}")
  separate_arguments(library)
  list(GET library 0 name)
  list(GET library 1 package)
  tq_run("symbols of ${package}" OUTPUT symbols COMMAND dpkg-deb --info ${deb_${package}} symbols)
  tq_regex_escape(soname "lib${name}.so.${so} ${package} ")
  tq_expect("${symbols}" MATCHES "^${soname}" "symbols file of ${package}")
  tq_expect("${symbols}" MATCHES "\n ${name}GetVersion@Base |\n _ZN" "symbols of ${package}")
endforeach()
# The library brings its catalog, not the dialog module (nor ncurses, which only
# the dialog module uses); programs that use the library name it by its symbols.
tq_expect("${deps_libtqfdui${so}}" MATCHES "tqfields-data \\(>=" "libtqfdui${so} depends on the catalog")
if(deps_libtqfdui${so} MATCHES "ncurses|tinfo|tqhost-field-dialog")
  message(FATAL_ERROR "libtqfdui${so} depends on the dialog module or curses: ${deps_libtqfdui${so}}")
endif()
tq_expect("${deps_tqhost-field-dialog}" MATCHES "libtqfdui${so} \\(>= .*libtqhost${so} \\(>=|libtqhost${so} \\(>= .*libtqfdui${so} \\(>="
          "the dialog module's dependencies from the symbols files")
tq_run("contents of libtqfdui${so}" OUTPUT contents COMMAND dpkg-deb -c ${deb_libtqfdui${so}})
if(contents MATCHES "TqField\\.bundle")
  message(FATAL_ERROR "libtqfdui${so} holds the dialog module:\n${contents}")
endif()

# lintian, every tag shown: nothing may be reported (overrides stay silent).
find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is needed to check the packages (Debian package lintian)")
endif()
file(GLOB changes ${WORK_DIR}/*.changes)
execute_process(COMMAND ${LINTIAN} --pedantic -I -E --display-experimental --color never ${changes}
                RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report)
# lintian's note about running as root is no finding on the packages.
string(REGEX REPLACE "running with root privileges is not recommended!\n?" "" report "${report}")
string(STRIP "${report}" report)
if(NOT rc EQUAL 0 OR report)
  message(FATAL_ERROR "lintian reports on the packages (${rc}):\n${report}")
endif()

# The README's install line names the packages a user installs for the library.
file(READ ${src}/README.md readme)
string(REGEX MATCH "\n(sudo )?apt install [^\n]*" install_line "${readme}")
string(REGEX MATCHALL "build/packages/([a-z0-9.+-]+)_\\*\\.deb" named "${install_line}")
list(TRANSFORM named REPLACE "build/packages/([a-z0-9.+-]+)_\\*\\.deb" "\\1")
if(NOT named)
  message(FATAL_ERROR "no apt install line with ./build/packages/<name>_*.deb in the README")
endif()
set(readme_root ${WORK_DIR}/readme-root)
foreach(name ${named})
  if(NOT deb_${name})
    message(FATAL_ERROR "the README names the package ${name}, which is not built: ${debs}")
  endif()
  # apt installs the files named only when what they need of this source is among them.
  string(REGEX MATCHALL "(libtq|tqfields|tqhost)[a-z0-9.+-]*" own "${deps_${name}}")
  foreach(dependency ${own})
    if(NOT dependency IN_LIST named)
      message(FATAL_ERROR "the README's install line names ${name} but not ${dependency}, which it needs")
    endif()
  endforeach()
  tq_run("dpkg-deb -x ${name}" COMMAND dpkg-deb -x ${deb_${name}} ${readme_root})
endforeach()

# The README's example, built as the README says (pkg-config) against those
# packages alone: it finds the field; with no catalog it fails and says why on
# standard error.
# The README's example: its first ```cpp block.
string(FIND "${readme}" "```cpp\n" at)
set(example)
if(at GREATER -1)
  math(EXPR at "${at} + 7")
  string(SUBSTRING "${readme}" ${at} -1 example)
  string(FIND "${example}" "```" at)
endif()
if(at LESS 1)
  message(FATAL_ERROR "no ```cpp block in the README")
endif()
string(SUBSTRING "${example}" 0 ${at} example)
file(WRITE ${WORK_DIR}/example/app.cpp "${example}")
string(REGEX MATCH "c\\+\\+ -std=c\\+\\+20 app\\.cpp \\$\\(pkg-config --cflags --libs ([a-z-]+)\\)" ignored "${readme}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "no 'c++ -std=c++20 app.cpp $(pkg-config --cflags --libs ...)' in the README")
endif()
set(lib ${readme_root}/usr/${libdir})
set(pkg_env PKG_CONFIG_PATH=${lib}/pkgconfig PKG_CONFIG_LIBDIR=${lib}/pkgconfig)
tq_run("pkg-config for the README's example" OUTPUT flags ENV ${pkg_env}
       COMMAND pkg-config --define-variable=prefix=${readme_root}/usr --cflags --libs ${CMAKE_MATCH_1})
separate_arguments(flags UNIX_COMMAND "${flags}")
tq_run("the README's example: build" COMMAND ${CXX} -std=c++20 ${WORK_DIR}/example/app.cpp ${flags}
       -o ${WORK_DIR}/example/app)
# And with CMake, as the README says: tq::TqFdUi after find_package(TqFields <minor>).
string(REGEX MATCH "find_package\\(TqFields ([0-9]+\\.[0-9]+)\\)" ignored "${readme}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "no 'find_package(TqFields MAJOR.MINOR)' in the README")
endif()
file(WRITE ${WORK_DIR}/example/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(ReadmeExample LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(TqFields ${CMAKE_MATCH_1} REQUIRED)
add_executable(app-cmake app.cpp)
target_link_libraries(app-cmake PRIVATE tq::TqFdUi)
")
tq_run("the README's example: configure (find_package)" COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/example
       -B ${WORK_DIR}/example/build -G Ninja -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_PREFIX_PATH=${readme_root}/usr)
tq_run("the README's example: build (find_package)" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/example/build)
foreach(app ${WORK_DIR}/example/app ${WORK_DIR}/example/build/app-cmake)
  tq_run("the README's example: run ${app}" OUTPUT out ENV LD_LIBRARY_PATH=${lib}
         COMMAND ${app} ${readme_root}/usr/share/tqfields)
  tq_expect("${out}" MATCHES "^1001 Date\n$" "the README's example")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib} ${app} ${WORK_DIR}/nowhere
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  tq_regex_escape(nowhere "${WORK_DIR}/nowhere/Support/TqFields.fdc")
  if(rc EQUAL 0 OR NOT err MATCHES "^\\[(error|warning|message)\\] [^\n]*${nowhere}")
    message(FATAL_ERROR "the README's example without a catalog: exit ${rc}, no message on standard error:\n"
                        "${out}\n---\n${err}")
  endif()
endforeach()
tq_check_consumers(${readme_root}/usr ${libdir} ${WORK_DIR}/readme-consumers WITHOUT_DIALOG WITHOUT_PROGRAM)

# Every package unpacked: the layout, the testing face, the program.
set(root ${WORK_DIR}/root)
foreach(entry ${packages})
  separate_arguments(entry)
  list(GET entry 0 name)
  tq_run("dpkg-deb -x ${name}" COMMAND dpkg-deb -x ${deb_${name}} ${root})
endforeach()
tq_check_layout(${root}/usr ${libdir} ${numbers} ON)
tq_check_consumers(${root}/usr ${libdir} ${WORK_DIR}/consumers TESTING)
tq_run("tqfields --version" OUTPUT out ENV LD_LIBRARY_PATH=${root}/usr/${libdir}
       COMMAND ${root}/usr/bin/tqfields --version)
tq_expect("${out}" MATCHES "^tqfields ${version_pattern}\n$" "tqfields --version")

# The distribution's hardening in every binary (RELRO, BIND_NOW, stack protector,
# fortified calls).
file(GLOB_RECURSE binaries ${root}/usr/bin/* ${root}/usr/${libdir}/*.so.${numbers} ${root}/usr/${libdir}/tqfields/*)
set(fortified 0)
foreach(binary ${binaries})
  tq_run("readelf of ${binary}" OUTPUT elf COMMAND readelf -d -l -W ${binary})
  tq_expect("${elf}" MATCHES "GNU_RELRO" "RELRO of ${binary}")
  tq_expect("${elf}" MATCHES "\\(FLAGS(_1)?\\)[^\n]*(BIND_NOW|NOW)" "BIND_NOW of ${binary}")
  tq_run("nm of ${binary}" OUTPUT imports COMMAND nm -D --undefined-only ${binary})
  if(binary MATCHES "/(libTqHost|libTqFdUi)\\.so" OR binary MATCHES "/bin/tqfields$")
    tq_expect("${imports}" MATCHES "__stack_chk_fail" "stack protector in ${binary}")
  endif()
  if(imports MATCHES "__[a-z_]+_chk")
    math(EXPR fortified "${fortified} + 1")
  endif()
endforeach()
if(fortified EQUAL 0)
  message(FATAL_ERROR "no binary calls a fortified function: built without _FORTIFY_SOURCE?")
endif()

if(OUTPUT_DIR)
  file(REMOVE_RECURSE ${OUTPUT_DIR})
  file(MAKE_DIRECTORY ${OUTPUT_DIR})
  file(GLOB built ${WORK_DIR}/*.deb ${WORK_DIR}/*.changes ${WORK_DIR}/*.buildinfo)
  file(COPY ${built} DESTINATION ${OUTPUT_DIR})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the Debian packages of ${version} build from a clean clone, pass lintian and serve the README's "
               "example, both consumers, the testing face and the program")
