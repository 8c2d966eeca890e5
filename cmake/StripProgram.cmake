# Release builds ship their programs without debug information: each program's is moved into
# a file of its own, <folder of the program>/.debug/<program>.debug, where gdb and the
# sanitizers' symbolizer find it through the program's .gnu_debuglink. Setting:
#
#   ORVELLE_STRIP  strip the programs that are installed (on by default for Release,
#                  RelWithDebInfo and MinSizeRel builds without the sanitizers).

set(orvelle_strip_default OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$" AND NOT ORVELLE_SANITIZE)
    set(orvelle_strip_default ON)
endif()
option(ORVELLE_STRIP "Move the programs' debug information into .debug/ beside them"
    ${orvelle_strip_default})

# orvelle_strip_program(<target>)
#
# After every link of <target>, splits its debug information off as above. Called before the
# signing step, which must see the program as it ships.
function(orvelle_strip_program target)
    if(NOT ORVELLE_STRIP)
        return()
    endif()
    set(program "$<TARGET_FILE:${target}>")
    set(debug_file "$<TARGET_FILE_DIR:${target}>/.debug/$<TARGET_FILE_NAME:${target}>.debug")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/.debug"
        COMMAND ${CMAKE_OBJCOPY} --only-keep-debug --compress-debug-sections=zlib
                "${program}" "${debug_file}"
        COMMAND ${CMAKE_OBJCOPY} --strip-debug --strip-unneeded
                --add-gnu-debuglink=${debug_file} "${program}"
        COMMENT "Moving the debug information of ${target} into .debug/"
        VERBATIM)
endfunction()
