# Makes the Debian packages of the build tree (cpack -G DEB), unpacks them into
# a scratch root (dpkg-deb -x) and checks them as installed: the layout, the
# consumer built with find_package and with pkg-config alone, the program, and
# lintian (no errors). With HARDENING, every binary also shows the
# distribution's hardening (RELRO, BIND_NOW, stack protector, fortified calls).
# Run through <build>/check-packages.cmake, which sets BUILD_DIR, CONSUMER_DIR,
# WORK_DIR, LIBDIR, VERSION, CXX and HARDENING; -DOUTPUT_DIR=<folder> keeps the packages.
include(${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

set(debs ${WORK_DIR}/debs)
set(root ${WORK_DIR}/root)
file(REMOVE_RECURSE ${WORK_DIR})
tq_run("cpack" COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${debs})
file(GLOB packages ${debs}/*.deb)
set(expected libtqhost0 libtqfdui0 libtqfields-dev tqfields libtqhost-testing-dev)
foreach(name ${expected})
  if(NOT packages MATCHES "/${name}_${VERSION}-[0-9]+_[a-z0-9]+\\.deb")
    message(FATAL_ERROR "no package ${name} among: ${packages}")
  endif()
endforeach()
foreach(package ${packages})
  tq_run("dpkg-deb -x ${package}" COMMAND dpkg-deb -x ${package} ${root})
endforeach()

tq_check_layout(${root}/usr ${LIBDIR} ${VERSION} ON)
tq_check_consumers(${root}/usr ${LIBDIR} ${WORK_DIR}/consumers ON)

find_program(LINTIAN lintian)
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is needed to check the packages (Debian package lintian)")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error --display-info ${packages}
                RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lintian finds errors in the packages:\n${report}")
endif()

if(HARDENING)
  if(report MATCHES "hardening-[^\n]*")
    message(FATAL_ERROR "lintian finds missing hardening: ${CMAKE_MATCH_0}")
  endif()
  file(GLOB_RECURSE binaries ${root}/usr/bin/* ${root}/usr/${LIBDIR}/*.so.${VERSION} ${root}/usr/${LIBDIR}/tqfields/*)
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
endif()

if(OUTPUT_DIR)
  file(MAKE_DIRECTORY ${OUTPUT_DIR})
  file(COPY ${packages} DESTINATION ${OUTPUT_DIR})
endif()
file(REMOVE_RECURSE ${WORK_DIR})
message(STATUS "the Debian packages install, serve both consumers and pass lintian")
