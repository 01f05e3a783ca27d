/* The engine library's file image, built into the control as its resource
   "MP3Bytes" of type "Bytes". TUNEBRIX_ENGINE_IMAGE names the built file. */
    .section .rodata
    .balign 16
    .globl tunebrix_engine_image_begin
    .globl tunebrix_engine_image_end
tunebrix_engine_image_begin:
    .incbin TUNEBRIX_ENGINE_IMAGE
tunebrix_engine_image_end:
    .section .note.GNU-stack,"",@progbits
