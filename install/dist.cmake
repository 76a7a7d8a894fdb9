# The distribution, made by the build from dist/ and the programs:
#   build/dist/                  the three diskettes in one folder (markers disk2 and disk3
#                                included), from which install runs straight through;
#   build/diskettes/disk1..3/    each diskette in a folder of its own, for an installation
#                                diskette by diskette.
# The target `dist` makes both. The file lists must agree with install/distribution.cpp.
# The rules are made once every folder of the project has declared its targets, so that the
# programs of folders added after this one are known.

# hv_dist_file(DISK SOURCE NAME [DEPENDS target]): SOURCE (a path or $<TARGET_FILE:...>) is
# copied as NAME (relative, "/"-separated) onto diskette DISK and into the one-folder dist.
function(hv_dist_file disk source name)
  set(outputs ${CMAKE_BINARY_DIR}/dist/${name} ${CMAKE_BINARY_DIR}/diskettes/disk${disk}/${name})
  foreach(output IN LISTS outputs)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
      DEPENDS ${source} ${ARGN}
      VERBATIM)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY HV_DIST_OUTPUTS ${outputs})
endfunction()

function(hv_dist_program disk target name)
  hv_dist_file(${disk} $<TARGET_FILE:${target}> ${name} ${target})
endfunction()

function(hv_dist_rules)
  set(kept_root ${PROJECT_SOURCE_DIR}/dist)
  # The files kept in dist/disk1, dist/disk2, dist/disk3: notes, placeholders for the outside
  # programs and libraries, include files, markers and demonstration programs.
  foreach(disk 1 2 3)
    file(GLOB_RECURSE kept RELATIVE ${kept_root}/disk${disk} CONFIGURE_DEPENDS
      ${kept_root}/disk${disk}/*)
    foreach(name IN LISTS kept)
      hv_dist_file(${disk} ${kept_root}/disk${disk}/${name} ${name})
    endforeach()
  endforeach()

  # The programs of this system, as built.
  hv_dist_program(1 hv_install install.exe)
  hv_dist_program(1 pcwen pcwen.exe)
  hv_dist_program(1 tiwen tiwen.exe)
  hv_dist_program(1 hv_cp cp.com)
  hv_dist_program(1 hv_rm rm.com)
  hv_dist_program(2 lexgram hvlib/lexgram.exe)
  hv_dist_program(2 faultmsg hvlib/faultmsg.exe)
  hv_dist_program(2 semantic hvlib/semantic.exe)
  hv_dist_program(1 hv_hvc hvc.com)
  hv_dist_program(1 hv_hvp hvp.com)
  hv_dist_program(1 goexec goexec.exe)
  hv_dist_program(3 reflow hvlib/reflow.exe)
  hv_dist_program(3 coder hvlib/coder.exe)
  foreach(help help help.e help.i help.l)
    hv_dist_file(1 ${PROJECT_SOURCE_DIR}/editor/help/${help} wenhelp/${help})
  endforeach()

  get_property(outputs GLOBAL PROPERTY HV_DIST_OUTPUTS)
  add_custom_target(dist ALL DEPENDS ${outputs})
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL hv_dist_rules)
