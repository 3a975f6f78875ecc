# Functions shared by the project's CMakeLists.

# The texts the tests expect, one file for every language they are written in;
# tests/support/expectedtexts.h reads it where VELKARO_EXPECTED_TEXTS says.
set(VELKARO_EXPECTED_TEXTS ${PROJECT_SOURCE_DIR}/tests/support/expectedtexts.txt)

# velkaro_copy_samples(TARGET)
# Puts the sample question files beside TARGET's executable, for a program that
# lists its own folder.
function(velkaro_copy_samples target)
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
    if(NOT dir)
        get_target_property(dir ${target} BINARY_DIR)
    endif()
    foreach(sample IN LISTS VELKARO_SAMPLES)
        get_filename_component(name ${sample} NAME)
        configure_file(${sample} ${dir}/${name} COPYONLY)
    endforeach()
endfunction()

# velkaro_add_fuzzer(NAME SOURCES file... LIBS lib...)
# A libFuzzer target, added only when VELKARO_FUZZ is on. Our own libraries in
# LIBS are instrumented with it; Qt is linked as it is.
function(velkaro_add_fuzzer name)
    if(NOT VELKARO_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
    foreach(lib IN LISTS ARG_LIBS)
        get_target_property(instrumented ${lib} VELKARO_FUZZ_INSTRUMENTED)
        if(NOT instrumented)
            target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${sanitizers})
            target_link_options(${lib} INTERFACE -fsanitize=address,undefined)
            set_target_properties(${lib} PROPERTIES VELKARO_FUZZ_INSTRUMENTED ON)
        endif()
    endforeach()
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${sanitizers})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer ${sanitizers})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE VELKARO_EXPECTED_TEXTS="${VELKARO_EXPECTED_TEXTS}")
endfunction()
