# Fuzz builds: a copy of a shared library built without libFuzzer's coverage instrumentation
# (AddressSanitizer and UBSan stay). Fuzz targets aimed at the driver run on the emulated
# system and devsim without counting their edges: that bookkeeping cost those targets most
# of each input's time and guided them toward code they do not aim at. The targets aimed at
# the emulation or devsim keep the instrumented libraries.
#
# A consumer with the property KX_UNINSTRUMENTED_SYSTEM set links `winapi` to the copy of the
# emulation (winapi/CMakeLists.txt); the copy of devsim has it set, so it links that copy too.
set(KX_COVERAGE_FLAGS inline-8bit-counters,indirect-calls,trace-cmp,pc-table)

# Called in the directory that defines `original`, after all its sources are added, so that
# relative sources and the directory's source file properties mean the same for the copy.
function(kx_add_uninstrumented_copy original)
  set(copy ${original}_uninstrumented)
  get_target_property(sources ${original} SOURCES)
  add_library(${copy} SHARED ${sources})
  foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES LINK_LIBRARIES LINK_OPTIONS
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_LIBRARIES
                   CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
    get_target_property(value ${original} ${property})
    if(value)
      set_property(TARGET ${copy} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(name ${original} OUTPUT_NAME)
  if(NOT name)
    set(name ${original})
  endif()
  set_target_properties(${copy} PROPERTIES OUTPUT_NAME ${name}-uninstrumented KX_UNINSTRUMENTED_SYSTEM ON)
  target_compile_options(${copy} PRIVATE -fno-sanitize-coverage=${KX_COVERAGE_FLAGS})
endfunction()
