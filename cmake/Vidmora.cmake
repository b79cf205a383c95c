# Shared build helpers.

# Sources named *_sse2.cpp / *_avx2.cpp hold one instruction set's kernels and get its flags;
# the rest of the program is built for the x86-64 baseline and picks a kernel at run time.
function(vidmora_isa_flags)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "_avx2\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx2")
    elseif(src MATCHES "_sse41\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-msse4.1")
    endif()
  endforeach()
endfunction()

# A loadable shared object named exactly NAME.so whose dynamic symbol table holds only the
# names the version script lists. In a fuzz build the sanitizer runtime lives in the program
# alone (clang links it statically), so the module leaves those symbols to the program.
function(vidmora_module target name version_script)
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".so")
  if(NOT VIDMORA_FUZZ)
    target_link_options(${target} PRIVATE "-Wl,--no-undefined")
  endif()
  target_link_options(${target} PRIVATE
    "-Wl,--version-script=${version_script}" "-Wl,--exclude-libs,ALL")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
endfunction()
