# quib_add_resources(NAME RCFILE): compiles a resource script with windres
# into a .res image and makes an object library NAME that embeds it under the
# symbols quib_resource_image and quib_resource_image_end. An executable
# links exactly one such library.
function(quib_add_resources name rcfile)
  get_filename_component(rcdir ${rcfile} DIRECTORY)
  set(res ${CMAKE_CURRENT_BINARY_DIR}/${name}.res)
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${name}.S)
  file(GLOB deps CONFIGURE_DEPENDS ${rcdir}/*)
  file(GLOB headers CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/platform/include/win/*.h)
  add_custom_command(
    OUTPUT ${res}
    COMMAND ${WINDRES} --preprocessor=cpp -c 65001
            -I ${CMAKE_SOURCE_DIR}/platform/include -I ${rcdir}
            -i ${rcfile} -O res -o ${res}
    WORKING_DIRECTORY ${rcdir}
    DEPENDS ${rcfile} ${deps} ${headers}
    COMMENT "Compiling resources ${rcfile}")
  file(WRITE ${asm}.in
       "    .section .rodata\n"
       "    .balign 16\n"
       "    .global quib_resource_image\n"
       "quib_resource_image:\n"
       "    .incbin \"${res}\"\n"
       "    .global quib_resource_image_end\n"
       "quib_resource_image_end:\n"
       "    .byte 0\n"
       "    .section .note.GNU-stack,\"\",@progbits\n")
  configure_file(${asm}.in ${asm} COPYONLY)
  set_source_files_properties(${asm} PROPERTIES OBJECT_DEPENDS ${res})
  add_library(${name} OBJECT ${asm})
endfunction()
